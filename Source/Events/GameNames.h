// The kinds of names the game's content gives (tesk/core/ContentNames.h; the engine's kinds are
// in tesk/core/NameKinds.h). Each is looked up by the reader's caller once the file and what it
// points into are read: a level's names when the level has loaded, a location's hints and tasks
// with the location.
#pragma once

#include "tesk/core/NameKinds.h"

namespace game_names {

inline constexpr tesk::NameKind kLevel{"level", "among the levels of the location"};
inline constexpr tesk::NameKind kLocation{"location", "among the locations of the game"};
inline constexpr tesk::NameKind kObject{"object", "in the level"};
inline constexpr tesk::NameKind kObjectState{"state", "among the states of the object"};
inline constexpr tesk::NameKind kHintState{"hint state", "among the location's hints"};
inline constexpr tesk::NameKind kTaskEvent{"task", "in the location's task list"};
inline constexpr tesk::NameKind kBeltItem{"belt item", "among the belt's items"};
inline constexpr tesk::NameKind kDialogFile{"dialog", "in the location's dialogs"};
inline constexpr tesk::NameKind kPopup{"popup", "among the levels of the location"};
inline constexpr tesk::NameKind kDiaryPage{"diary page", "among the diary's pages"};
inline constexpr tesk::NameKind kContainer{"container", "in the level"};
inline constexpr tesk::NameKind kChoiceList{"choice list", "among the dialog's choices"};
inline constexpr tesk::NameKind kCursorMode{"cursor mode", "among the cursor modes"};
inline constexpr tesk::NameKind kPhoto{"photo", "among the photos of the level"};
inline constexpr tesk::NameKind kVisualMode{"visual mode", "among the levels' visual modes"};
inline constexpr tesk::NameKind kObjectAnimation{"animation", "among the object's animations"};
inline constexpr tesk::NameKind kLevelItem{"object", "among the objects, animations and scene items of the level"};
inline constexpr tesk::NameKind kCutScene{"cut-scene", "among the cut-scenes"};
inline constexpr tesk::NameKind kAmbientList{"ambient list", "among the file's AmbientLists"};
inline constexpr tesk::NameKind kRaisedTask{"task id", "among the task ids the location's levels raise"};

} // namespace game_names
