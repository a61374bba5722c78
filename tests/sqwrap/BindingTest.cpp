// Native functions, classes, overloads, member variables and instances seen from scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "ScriptTestVM.h"
#include "core/AssertHook.h"
#include "sqwrap/ClassDef.h"
#include "sqwrap/Function.h"
#include "sqwrap/VM.h"
#include <sqworkmeter.h>

using namespace Sqwrap;
using sqwrap_test::ScriptTestVM;

namespace {

// Binds small C++ types and free functions into a script machine and checks how they look from
// scripts: conversions, overload choice, inheritance, ownership and errors. BindAll fills the root
// table before each BindingTest case, and the cases then evaluate script text through ScriptTestVM
// and compare results or collected error messages. Point2 counts its live objects, which shows
// whether script values own or borrow them. That count, the text call counter and the shared point
// are static and outlive a single test.
struct Point2
{
    int x = 0;
    int y = 0;
    int id = 7;
    // Counts the live Point2 objects, including the Point2 part of each Point3. Every constructor
    // has to raise it, since the destructor lowers it for every object.
    static inline int alive = 0;
    Point2() { ++alive; }
    Point2(int ax, int ay) : x(ax), y(ay) { ++alive; }
    // Written out because a defaulted copy would not raise alive, and the count would then drop by
    // one too many when the copy dies.
    Point2(const Point2& other) : x(other.x), y(other.y), id(other.id) { ++alive; }
    Point2& operator=(const Point2&) = default;
    ~Point2() { --alive; }
    int Sum() const { return x + y; }
    void Move(int dx, int dy) { x += dx; y += dy; }
};

// A base in front of Point2, so that the upcast to Point2 moves the pointer.
struct Tag
{
    virtual ~Tag() = default;
    int tag = 99;
};

struct Point3 : Tag, Point2
{
    int z = 0;
};

struct Other
{
    int v = 0;
};

// Builds the point in memory supplied by the caller and allocates nothing. Scripts pass only x and
// y; the storage argument comes from the binding.
void MakePoint(int x, int y, void* storage) { new (storage) Point2(x, y); }
int AddInts(int a, int b) { return a + b; }
float Half(float f) { return f / 2; }
int CLength(const char* text) { return int(std::strlen(text)); }
nstd::string Bracket(nstd::string text)
{
    nstd::string result("<");
    result += text;
    result += nstd::string(">");
    return result;
}
// Natives that take a long text and count their calls.
int gTextCalls = 0;
// The counter goes up before the size is returned, so it shows whether the native was entered at
// all.
int TextSize(nstd::string text) { return ++gTextCalls, int(text.size()); }
int CTextSize(const char* text) { return ++gTextCalls, int(std::strlen(text)); }
bool IsNullPoint(Point2* point) { return point == nullptr; }
// A null pointer gives -1.
int PointSum(Point2* point) { return point != nullptr ? point->x + point->y : -1; }
Point2 MakeCopy(int v) { return Point2(v, v); }
Point2* SharedPoint()
{
    // Built on the first call and kept until the program ends, so that first call raises
    // Point2::alive by one for good.
    static Point2 shared(5, 6);
    return &shared;
}
// The receiver comes first, which lets a free function serve as a method. Scale1 and Scale2 are
// told apart by the number of script arguments, one or two.
int Scale1(Point2* self, int f) { return self->x * f; }
int Scale2(Point2* self, int f, int g) { return self->x * f + g; }
// Two overloads that differ only by the class of their instance argument.
int JoinOther(Point2* self, Other* other) { return self->x * 100 + (other != nullptr ? other->v : -1); }
// The factors 10 here and 100 in JoinOther make the result show which overload ran: with x = 3, a
// Point2 of x = 4 gives 34 and an Other of v = 0 gives 300.
int JoinPoint(Point2* self, Point2* other) { return self->x * 10 + (other != nullptr ? other->x : -1); }

void BindAll(VM& vm)
{
    Object root = vm.GetRootTable();
    ClassDef<Point2> point(root, "Point2");
    // The trailing true on id makes that member read-only for scripts. Overloads are added one by
    // one under a shared name and together form one set.
    point.Constructor(&MakePoint)
        .Method("sum", &Point2::Sum)
        .Method("move", &Point2::Move)
        .Member("x", &Point2::x)
        .Member("y", &Point2::y)
        .Member("id", &Point2::id, true)
        .Overload("scale", NewReceiverFunInvoker(&Scale1))
        .Overload("scale", NewReceiverFunInvoker(&Scale2))
        .Overload("join", NewReceiverFunInvoker(&JoinOther))
        .Overload("join", NewReceiverFunInvoker(&JoinPoint));
    point.Commit();
    // Point2 is named as the base class, and it has been committed by this point.
    ClassDef<Point3, Point2> point3(root, "Point3");
    point3.Member("z", &Point3::z).Member("x", &Point3::x);
    point3.Commit();
    ClassDef<Other> other(root, "Other");
    other.Commit();
    root.RegisterInvoker("AddInts", NewFunInvoker(&AddInts));
    root.RegisterInvoker("Half", NewFunInvoker(&Half));
    root.RegisterInvoker("CLength", NewFunInvoker(&CLength));
    root.RegisterInvoker("Bracket", NewFunInvoker(&Bracket));
    root.RegisterInvoker("TextSize", NewFunInvoker(&TextSize));
    root.RegisterInvoker("CTextSize", NewFunInvoker(&CTextSize));
    root.RegisterInvoker("IsNullPoint", NewFunInvoker(&IsNullPoint));
    root.RegisterInvoker("PointSum", NewFunInvoker(&PointSum));
    root.RegisterInvoker("MakeCopy", NewFunInvoker(&MakeCopy));
    root.RegisterInvoker("SharedPoint", NewFunInvoker(&SharedPoint));
}

class BindingTest : public ::testing::Test
{
protected:
    void SetUp() override { BindAll(script.vm()); }
    // The test framework creates a new fixture for each test, so every test gets its own machine
    // and its own bindings.
    ScriptTestVM script;
};

} // namespace

TEST_F(BindingTest, FindPathSplitsDottedPaths)
{
    script.Run("Gui <- { Widget = 1 }; a <- { b = 2 };");
    Object root = script.vm().GetRootTable();
    Object gui = root.GetMember("Gui");

    PathRef widget = script.vm().FindPath("Gui.Widget");
    // Comparing table pointers checks that the path led to the very same table, not merely to one
    // with equal contents.
    EXPECT_EQ(widget.object.Handle()._unVal.pTable, gui.Handle()._unVal.pTable);
    EXPECT_STREQ(widget.name, "Widget");

    // Empty parts between dots are skipped, so ".a..b" is read as a, then b.
    PathRef skipped = script.vm().FindPath(".a..b");
    EXPECT_EQ(skipped.object.Handle()._unVal.pTable, root.GetMember("a").Handle()._unVal.pTable);
    EXPECT_STREQ(skipped.name, "b");

    // A name without dots belongs to the root table. The last part need not exist: nothing named c
    // has been defined.
    PathRef plain = script.vm().FindPath("c");
    EXPECT_EQ(plain.object.Handle()._unVal.pTable, root.Handle()._unVal.pTable);
    EXPECT_STREQ(plain.name, "c");

    // A missing table on the way gives a null object, which callers can test for.
    EXPECT_TRUE(script.vm().FindPath("missing.x").object.IsNull());
}

TEST_F(BindingTest, ConstructorsPickTheFittingOverloadOrDefault)
{
    EXPECT_EQ(script.Int("Point2(3, 4).sum()"), 7);
    EXPECT_EQ(script.Int("Point2().sum()"), 0);
    // Arguments that fit no overload give a default object, without error.
    EXPECT_EQ(script.Int("Point2(\"a\", 1, 2).sum()"), 0);
    EXPECT_TRUE(sqwrap_test::Collected::errors.empty());
}

TEST_F(BindingTest, ParametersConvertByTheirDeclaredType)
{
    // Floats are cut toward zero: 2.9 becomes 2, and 2 + 1 is 3. The next line shows -2.9 becoming
    // -2, not -3.
    EXPECT_EQ(script.Int("AddInts(2.9, 1)"), 3);
    EXPECT_EQ(script.Int("AddInts(-2.9, 0)"), -2);
    EXPECT_FLOAT_EQ(script.Float("Half(3)"), 1.5f);
    // An engine string parameter accepts other kinds of values and takes their text form, unlike
    // the character pointer below.
    EXPECT_EQ(script.String("Bracket(5)"), "<5>");
    EXPECT_EQ(script.String("Bracket(true)"), "<true>");
    EXPECT_EQ(script.String("Bracket(null)"), "<null>");
    EXPECT_EQ(script.Int("CLength(\"abc\")"), 3);
    // A character pointer takes only strings; an int takes no string.
    script.Error("CLength(5);");
    script.Error("AddInts(\"1\", 2);");
}

// A text argument is copied (an engine string) or handed on (a character pointer) with its bytes
// charged a part at a time: a budget smaller than a long text stops the call within a part of
// it, before the native runs.
TEST_F(BindingTest, ALongTextArgumentIsChargedInParts)
{
    // Doubling a single byte 23 times reaches exactly 8 << 20, that is 8388608 bytes. The text
    // stays in the root table for all the calls below.
    script.Run("::s <- \"x\"; while (::s.len() < (8 << 20)) ::s += ::s;");
    const HSQUIRRELVM vm = script.handle();
    constexpr SQInteger kBudget = 20000;
    // The furthest the call may run past its budget: the ticks of one part, plus 1024 for the rest
    // of the call.
    constexpr SQInteger kMost = sqwork::Meter::kPartTicks + 1024;
    for (const char* call : {"TextSize(::s);", "CTextSize(::s);"}) {
        SCOPED_TRACE(call);
        // Both the counter and the errors are cleared for each call, so the checks below see only
        // what this call did.
        gTextCalls = 0;
        sqwrap_test::Collected::errors.clear();
        // Called straight on the machine, whose budget is then read.
        const SQInteger top = sq_gettop(vm);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm, call, SQInteger(std::strlen(call)), "call", SQTrue)));
        // The root table is the closure's receiver and the one argument counted in sq_call.
        sq_pushroottable(vm);
        // Set after compiling, so that only the call itself draws on the budget.
        sq_setcallbudget(vm, kBudget);
        EXPECT_TRUE(SQ_FAILED(sq_call(vm, 1, SQFalse, SQTrue)));
        sq_settop(vm, top);
        const std::string error = sqwrap_test::Collected::errors.empty() ? "" : sqwrap_test::Collected::errors.back();
        // Read before the budget is set back to 0 below.
        const SQInteger left = sq_getcallbudgetleft(vm);
        // Fresh memory pages have a charge of their own. It is added back to what is left, so that
        // only the text's share is measured: with -5000 left and 1000 ticks of pages, the text
        // went 4000 ticks over.
        const SQInteger pages = sq_getfreshpages(vm) * SQ_WORK_TICKS_PER_FRESH_PAGE;
        sq_setcallbudget(vm, 0);
        EXPECT_NE(error.find("budget"), std::string::npos) << error;
        EXPECT_EQ(gTextCalls, 0) << "the native ran on a text its budget did not pay for";
        EXPECT_LE(left, 0);
        EXPECT_GE(left + pages, -kMost) << "the text took " << -(left + pages) << " ticks past the budget at once";
    }
    // With the small budget lifted, the same text goes through whole, so the failures above came
    // from the budget and not from the length.
    EXPECT_EQ(script.Int("TextSize(::s)"), 8 << 20);
    EXPECT_EQ(script.Int("CTextSize(::s)"), 8 << 20);
}

TEST_F(BindingTest, WrongArgumentCountsRaiseErrors)
{
    for (const char* call : {"AddInts(1);", "AddInts(1, 2, 3);", "Point2(1, 2).move(1, 2, 3);",
                             "Point2(1, 2).sum(1);"})
        script.Error(call);
    // A correct call still works after the errors, so they left the machine usable.
    EXPECT_EQ(script.Int("AddInts(1, 2)"), 3);
}

TEST_F(BindingTest, MethodsAndOverloadSets)
{
    // (1, 2) moved by (10, 20) becomes (11, 22), whose sum is 33.
    EXPECT_EQ(script.Int("(function() { local p = Point2(1, 2); p.move(10, 20); return p.sum(); })()"), 33);
    EXPECT_EQ(script.Int("Point2(3, 0).scale(2)"), 6);
    EXPECT_EQ(script.Int("Point2(3, 0).scale(2, 1)"), 7);
    script.Error("Point2(3, 0).scale();");
    // Overloads told apart only by the class of an instance: each call takes the one of its
    // argument's class, a derived class that of its base; a number fits neither.
    EXPECT_EQ(script.Int("Point2(3, 0).join(Other())"), 300);
    EXPECT_EQ(script.Int("Point2(3, 0).join(Point2(4, 0))"), 34);
    // A Point3 is accepted where a Point2 is expected, so JoinPoint runs and gives 3 * 10 + 5.
    EXPECT_EQ(script.Int("(function() { local p = Point3(); p.x = 5; return Point2(3, 0).join(p); })()"), 35);
    script.Error("Point2(3, 0).join(5);");
    // A method called on an instance without native object touches nothing. (pcall: call
    // would report the error once inside and once more where it was made.)
    script.Error("Point2.sum.pcall(Other());");
}

TEST_F(BindingTest, InstancesAreCheckedAndUpcast)
{
    EXPECT_TRUE(sq_objtobool(&script.Eval("IsNullPoint(null)").Handle()));
    EXPECT_EQ(script.Int("PointSum(Point2(1, 2))"), 3);
    // A Point3 is a Point2: the native pointer is moved to its Point2 part.
    EXPECT_EQ(script.Int("(function() { local p = Point3(); p.x = 4; return PointSum(p); })()"), 4);
    script.Error("PointSum(Other());");
    script.Error("PointSum(5);");
}

TEST_F(BindingTest, MemberVariables)
{
    // The int member cuts 2.7 down to 2 on assignment.
    EXPECT_EQ(script.Int("(function() { local p = Point2(1, 2); p.x = 2.7; return p.x; })()"), 2);
    // A text that is no number leaves an int member unchanged, without error.
    EXPECT_EQ(script.Int("(function() { local p = Point2(1, 2); p.y = \"abc\"; return p.y; })()"), 2);
    EXPECT_TRUE(sqwrap_test::Collected::errors.empty());
    EXPECT_EQ(script.Int("Point2().id"), 7);
    // Error returns the message, so the text can be checked too. Reading and writing an unknown
    // member fail with the same words.
    EXPECT_NE(script.Error("Point2().nothing;").find("Member Variable not found"), std::string::npos);
    EXPECT_NE(script.Error("Point2().nothing = 1;").find("Member Variable not found"), std::string::npos);
    EXPECT_NE(script.Error("Point2().id = 1;").find("Member Variable is readonly"), std::string::npos);
}

TEST_F(BindingTest, ValuesTravelAsOwnedCopiesAndPointersAsBorrowed)
{
    // Called first so that the static point is already part of the count taken next; otherwise its
    // creation would look like a leaked object.
    SharedPoint();
    int before = Point2::alive;
    EXPECT_EQ(script.Int("MakeCopy(4).sum()"), 8);
    // Collects what the script no longer uses. The count then returns to before only if the copy
    // handed to the script has been destroyed.
    sq_collectgarbage(script.handle());
    EXPECT_EQ(Point2::alive, before);

    // The script works on the C++ object itself, so its write is visible through SharedPoint()
    // below.
    script.Run("SharedPoint().x = 50;");
    EXPECT_EQ(SharedPoint()->x, 50);
    // Puts the old value back, because the static point outlives this test.
    SharedPoint()->x = 5;
    sq_collectgarbage(script.handle());
    // Dropping the script's instance must not destroy the point it only borrowed, so the count
    // stays the same.
    EXPECT_EQ(Point2::alive, before);
}

TEST_F(BindingTest, RebindingReusesTheClass)
{
    ClassInfo* first = FindClassInfo(&script.vm(), TypeHeadOf<Point2>());
    SQInteger tag = reinterpret_cast<SQInteger>(first->TypeTag());
    // The tag is derived from the class index: index 2 would give 0x1236.
    EXPECT_EQ(tag, first->mIndex + 0x1234);
    Object before = script.vm().GetRootTable().GetMember("Point2");
    ClassDef<Point2> again(script.vm().GetRootTable(), "Point2");
    EXPECT_EQ(again.Info(), first);
    again.Commit();
    // BindAll registers three classes, so the slot three past Point2 stays empty unless binding
    // Point2 again has added an entry.
    EXPECT_EQ(script.vm().GetClassInfo(first->mIndex + 3), nullptr);
    Object after = script.vm().GetRootTable().GetMember("Point2");
    // The script class must be the same object as before, not a new one under the old name.
    EXPECT_EQ(before.Handle()._unVal.pClass, after.Handle()._unVal.pClass);
}

TEST_F(BindingTest, FunctionHandlesCallScriptClosures)
{
    script.Run("function Sum4(a, b, c, d) { return a + b + c + d; } function Bad(a, b, c, d) { throw \"no\"; }");
    Function sum(script.vm().FindPath("Sum4"));
    EXPECT_EQ(sq_objtointeger(&CallWith4(sum, 1, 2, 3, 4).Handle()), 10);
    Function bad(script.vm().FindPath("Bad"));
    // A throw inside the script function comes back as a null object, and exactly one error is
    // collected for it.
    EXPECT_TRUE(CallWith4(bad, 1, 2, 3, 4).IsNull());
    EXPECT_EQ(sqwrap_test::Collected::errors.size(), 1u);
    Function missing(script.vm().FindPath("Nothing"));
    // PushCall refuses a handle whose function was not found. The stack check after it makes sure
    // that neither this nor the earlier calls left anything behind.
    EXPECT_FALSE(missing.PushCall());
    EXPECT_EQ(sq_gettop(script.handle()), 0);
}

namespace {

// Returns the data registered with the function, which the machine pushes as a free variable on
// top of the stack. Small data arrives as a user pointer holding the value itself, larger data as
// a userdata block.
SQInteger ReadFreeValue(HSQUIRRELVM vm)
{
    if (sq_gettype(vm, -1) == OT_USERPOINTER) {
        SQUserPointer value = nullptr;
        sq_getuserpointer(vm, -1, &value);
        sq_pushinteger(vm, SQInteger(reinterpret_cast<intptr_t>(value)));
        return 1;
    }
    SQUserPointer data = nullptr;
    sq_getuserdata(vm, -1, &data, nullptr);
    // Reads the third int of the block, so {1, 2, 3, 4} gives 3. The block must hold at least
    // three ints.
    sq_pushinteger(vm, static_cast<const int*>(data)[2]);
    return 1;
}

} // namespace

TEST_F(BindingTest, RegisteredFunctionsCarryTheirData)
{
    Object root = script.vm().GetRootTable();
    void* small = reinterpret_cast<void*>(intptr_t(42));
    // Data the size of a pointer is kept as the pointer value itself, so there is no copy whose
    // address could be returned.
    EXPECT_EQ(root.RegisterFunction("Small", &ReadFreeValue, &small, sizeof small), nullptr);
    const int big[4] = {1, 2, 3, 4};
    // Larger data is copied, and the address of that copy is returned. It has the same bytes as
    // the array passed in.
    void* copy = root.RegisterFunction("Big", &ReadFreeValue, big, sizeof big);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy, big, sizeof big), 0);
    EXPECT_EQ(script.Int("Small()"), 42);
    EXPECT_EQ(script.Int("Big()"), 3);
}

TEST_F(BindingTest, TypesWithoutConversionAreReported)
{
    // Has to exist before the conversions below, so that it captures the report each of them
    // raises.
    CapturedBoxes boxes(tesk::kIdIgnore);
    double value = 1.5;
    EXPECT_FALSE(StackCvs<double>::Push(script.handle(), value));
    EXPECT_FALSE(StackCvs<double>::Get(script.handle(), 1, &value));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    // The boxes come in call order, Push first and then Get. The expected line numbers are
    // positions in sqwrap_stackcvs.cpp, so moving the reporting lines there means changing them
    // here as well.
    for (const auto& [box, line] : {std::pair{boxes.Boxes()[0], "Line: 8"}, std::pair{boxes.Boxes()[1], "Line: 13"}}) {
        EXPECT_NE(box.text.find("RTNEVER"), std::string::npos);
        EXPECT_NE(box.text.find("sqwrap_stackcvs.cpp"), std::string::npos);
        EXPECT_NE(box.text.find(line), std::string::npos) << box.text;
    }
}
