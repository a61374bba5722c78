// Ovek::AnimaFactory: animations made by the type names of animation container files.
#pragma once

#include "tesk/_ovek/AbstractAnima.h"
#include "tesk/core/ContentNames.h"

#include <boost/intrusive_ptr.hpp>

namespace Ovek {

// The type names of the animations the factories make (a container file's "TypeId").
inline constexpr tesk::Words kAnimaTypes{"animation type",
                                         "Float.KeyFramed, RGBA.KeyFramed, Vec2.KeyFramed, Vec3.KeyFramed, "
                                         "AnimaPlayable.KeyFramed, AnimaPlayable, IntIntFloat.KeyFramed",
                                         tesk::Words::kAnyCase};

// A new animation of the named type, or none.
using AnimaFactoryFn = boost::intrusive_ptr<AbstractAnima> (*)(const char* typeName);

// The factory container files are read with. The frame factory is installed in it when
// the program starts, and hands the names it does not know to the one it replaced.
extern AnimaFactoryFn AnimaFactory;

// "Float.KeyFramed", "RGBA.KeyFramed", "Vec2.KeyFramed", "Vec3.KeyFramed",
// "AnimaPlayable.KeyFramed" and "AnimaPlayable", letter case ignored.
boost::intrusive_ptr<AbstractAnima> CreateKeyFramedAnima(const char* typeName);
// "IntIntFloat.KeyFramed" (frame animations); other names go to the previous factory.
boost::intrusive_ptr<AbstractAnima> CreateFrameKeyFramedAnima(const char* typeName);
// Puts CreateFrameKeyFramedAnima in AnimaFactory, keeping the previous factory for it.
void InstallFrameKeyFramedAnima();

} // namespace Ovek
