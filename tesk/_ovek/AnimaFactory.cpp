// Making animations by type name: the key-framed kinds and the frame animations.
#include "tesk/_ovek/AnimaFactory.h"

#include "tesk/_ovek/AnimaKeyFramed.h"
#include "tesk/_ovek/PlayableActionAnima.h"
#include "tesk/_ovek/TInterpolator.h"
#include "tesk/core/AsciiCase.h"

namespace Ovek {

namespace {

template <class T, class U, class Policy>
boost::intrusive_ptr<AbstractAnima> MakeKeyFramed()
{
    return new AnimaKeyFramed<T, U>(new TInterpolator<T, U, Policy>);
}

AnimaFactoryFn gPreviousFactory = nullptr;

} // namespace

AnimaFactoryFn AnimaFactory = CreateKeyFramedAnima;

boost::intrusive_ptr<AbstractAnima> CreateKeyFramedAnima(const char* typeName)
{
    if (tesk::EqualsNoCase(typeName, kAnimaTypes("Float.KeyFramed")))
        return MakeKeyFramed<float, float, CubicInterpolator>();
    if (tesk::EqualsNoCase(typeName, kAnimaTypes("RGBA.KeyFramed")))
        return MakeKeyFramed<Color, Color, CubicInterpolator>();
    if (tesk::EqualsNoCase(typeName, kAnimaTypes("Vec2.KeyFramed")))
        return MakeKeyFramed<TVector2<float>, TVector2<float>, CubicInterpolator>();
    if (tesk::EqualsNoCase(typeName, kAnimaTypes("Vec3.KeyFramed")))
        return MakeKeyFramed<Vector3, Vector3, CubicInterpolator>();
    if (tesk::EqualsNoCase(typeName, kAnimaTypes("AnimaPlayable.KeyFramed")))
        return MakeKeyFramed<PlayableActionId, PlayableActionId, InterpolatorBase>();
    if (tesk::EqualsNoCase(typeName, kAnimaTypes("AnimaPlayable")))
        return new PlayableActionAnima;
    return nullptr;
}

boost::intrusive_ptr<AbstractAnima> CreateFrameKeyFramedAnima(const char* typeName)
{
    if (tesk::EqualsNoCase(typeName, kAnimaTypes("IntIntFloat.KeyFramed")))
        return MakeKeyFramed<FrameToFrame, int, CubicInterpolator>();
    return gPreviousFactory ? gPreviousFactory(typeName) : nullptr;
}

void InstallFrameKeyFramedAnima()
{
    if (AnimaFactory == CreateFrameKeyFramedAnima)
        return;
    gPreviousFactory = AnimaFactory;
    AnimaFactory = CreateFrameKeyFramedAnima;
}

namespace {

// Frame animations are known from the start: this file is part of every program that
// reads animations, so its static set-up runs before any container is read.
const bool gFrameFactoryInstalled = (InstallFrameKeyFramedAnima(), true);

} // namespace

} // namespace Ovek
