// The dialog files that content names (a hint state's dialogs, a level's dialog actions): the
// lookup of a name resolver (tesk/core/ContentNames.h) that tells one the game cannot play
// before the player meets it.
#pragma once

#include "tesk/core/ContentNames.h"

// A dialog file at the use's scope followed by its name, as the dialog bar opens it: kFound
// when it is there with its root "Dialog"; kMissing when it is not there or has another root
// (where says which); kUnsound when it does not parse (its reader told that) or its name would
// leave the content.
tesk::NameFound FindDialogFile(const tesk::NameUse& use, std::string& where);
