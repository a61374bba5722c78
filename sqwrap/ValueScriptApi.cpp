// "Rect", "Vec2", "Vec3" and "Color": engine values that scripts make, read and pass by value.
#include "sqwrap/ValueScriptApi.h"

#include <cmath>
#include <new>

#include "sqwrap/ClassDef.h"
#include "tesk/core/Color.h"
#include "tesk/core/TRect.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/Vector3.h"

namespace Sqwrap {

namespace {

using Rect = Fendle::TRect<int>;
using Vec2 = TVector2<float>;

// Each Make function builds its value in place in storage the caller supplies, so it allocates
// nothing; the storage must be large enough and aligned for the type.
void MakeRect(int x, int y, int width, int height, void* storage) { new (storage) Rect(x, y, width, height); }
void MakeVec2(float x, float y, void* storage) { new (storage) Vec2(x, y); }
void MakeVec3(float x, float y, float z, void* storage) { new (storage) Vector3(x, y, z); }

// A colour made without channels is opaque black; the channels are kept unclamped.
constexpr int kOpaque = 255;
void MakeBlack(void* storage) { new (storage) Ovek::Color(0, 0, 0, kOpaque); }
void MakeColor3(int r, int g, int b, void* storage) { new (storage) Ovek::Color(r, g, b, kOpaque); }
void MakeColor4(int r, int g, int b, int a, void* storage) { new (storage) Ovek::Color(r, g, b, a); }

// Takes its receiver as a plain pointer, which is why it is bound with Function and not Method;
// null gives 0. For (2, 3, 6) the squares add up to 49 and the result is 7.
float Vec3Length(Vector3* v)
{
    return v != nullptr ? std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z) : 0.0f;
}

} // namespace

// Each class is described on a local ClassDef and then committed, after its last constructor and
// member is added.
void RegisterValueClasses(const Object& root)
{
    ClassDef<Rect> rect(root, "Rect");
    rect.Constructor(&MakeRect)
        .Member("mX", &Rect::mX)
        .Member("mY", &Rect::mY)
        .Member("mWidth", &Rect::mWidth)
        .Member("mHeight", &Rect::mHeight);
    rect.Commit();

    ClassDef<Vec2> vec2(root, "Vec2");
    vec2.Constructor(&MakeVec2).Member("x", &Vec2::x).Member("y", &Vec2::y).Method("length", &Vec2::Length);
    vec2.Commit();

    ClassDef<Vector3> vec3(root, "Vec3");
    vec3.Constructor(&MakeVec3)
        .Member("x", &Vector3::x)
        .Member("y", &Vector3::y)
        .Member("z", &Vector3::z)
        .Function("length", &Vec3Length);
    vec3.Commit();

    // MakeBlack goes to the ClassDef itself, not to Constructor; the other three classes pass no
    // such function.
    ClassDef<Ovek::Color> color(root, "Color", &MakeBlack);
    // The two constructors differ in argument count: (10, 20, 30) gets alpha 255, while (10, 20,
    // 30, 40) keeps 40.
    color.Constructor(&MakeColor3)
        .Constructor(&MakeColor4)
        .Member("r", &Ovek::Color::r)
        .Member("g", &Ovek::Color::g)
        .Member("b", &Ovek::Color::b)
        .Member("a", &Ovek::Color::a);
    color.Commit();
}

} // namespace Sqwrap
