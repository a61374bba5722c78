// The dialog files that content names (a hint state's dialogs, a level's dialog actions): the
// lookup of a name resolver (tesk/core/ContentNames.h) that tells one the game cannot play
// before the player meets it.
#pragma once

#include "Events/DialogTextScope.h"
#include "tesk/core/ContentNames.h"

// A dialog file at the use's scope followed by its name, as the dialog bar opens it: kFound
// when it is there with its root "Dialog"; kMissing when it is not there or has another root
// (where says which); kUnsound when it does not parse (its reader told that) or its name would
// leave the content.
tesk::NameFound FindDialogFile(const tesk::NameUse& use, std::string& where);

// The lookup of the string ids of kDialogTextScope (Events/DialogTextScope.h) for the location:
// texts of its dialog table, as the dialog bar reads it (read once, when first asked); the id
// the dialog bar raises when a voice stops is no text and is found.
tesk::NameResolver::Lookup DialogTextLookup(const std::string& locationName);
