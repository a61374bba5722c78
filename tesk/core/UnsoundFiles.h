// One fault, one report: the content files told not sound in this run, and the names that
// point into them or that they give past their fault, which are not told again.
//
// A file is marked when it is told not sound: every fault its XML parser reports (the words of
// tesk/core/XmlFaults.h, from the fault's line on), a file the game needs that is missing, one
// without the element its reader needs. A NameResolver then answers kUnsound, untold, for a
// name that such a file gives at or after its fault; and a lookup made with PointingInto does
// the same for the names that point into the file (the hint states a level names point into
// its location's hint file, its tasks into the task list, its levels into the description).
#pragma once

#include "tesk/core/ContentNames.h"

#include <string>
#include <string_view>

namespace tesk {

// Marks the file told not sound from the line on (0: the whole file). Any thread. Paths count
// as the same whichever way the content or the engine writes them ("./", "//", "\" for "/",
// letter case). A path ending in "/" marks a folder told missing: every file below it.
void MarkFileUnsound(std::string_view file, int line = 0);
// Whether the file was marked at or before the line (0 or less: anywhere in it), or lies below
// a folder marked.
bool FileToldUnsound(std::string_view file, int line = 0);
// Marks that a name the file gives was told naming nothing, so that what it describes was not
// all made (a level whose folder is missing): any name pointing into the file that finds
// nothing may have meant what was not made, and is not told again (PointingInto). The file's
// own names are still told.
void MarkFileIncomplete(std::string_view file);
bool FileToldIncomplete(std::string_view file);
// Forgets the marks (ForgetNamesTold calls it, for tests that read the same file again).
void ForgetUnsoundFiles();

// The lookup of names that point into the file: kUnsound while the file is told not sound or
// incomplete, else the lookup's answer.
NameResolver::Lookup PointingInto(std::string file, NameResolver::Lookup lookup);

} // namespace tesk
