// The game as a whole: the story and extra lists of locations and cut-scenes from
// "GameStructure.xml", the settings and the frame boxes panels draw.
#pragma once

#include <map>
#include <set>
#include <string>

#include "Settings/LocationDesc.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/Path.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

// One entry of a list, in play order.
struct StructureEntry {
    enum Kind : int { kLocation = 0, kParallax = 1 };
    int kind = kLocation;
    // A location's folder name below the root, or a cut-scene's name.
    nstd::string name;
};

// A nine-slice style frame image and how it is drawn.
struct GuiBox {
    nstd::string imageId;
    int x = -1;
    int y = -1;
    int width = -1;
    int height = -1;
    bool drawFromEdge = false;
    bool scale = false;
};

// The boxes the game draws its frames with (`GameStructure::GetBox`): each user names its box
// through this set, and the list of boxes gives no other id.
inline constexpr tesk::Words kBoxIds{"box id", "GUI, DIALOG, POPUP, CONTAINER, DIALOG_CHOICE"};

class GameStructure {
public:
    // The folder that holds "Settings.xml", "GameStructure.xml" and the location folders.
    static constexpr const char* kRoot = "./locations/";
    static constexpr const char* kBoxesFile = "images/gui/boxes/boxes.xml";
    // The cut-scenes' folder: a cut-scene named "X" is the file "X.xml" there.
    static constexpr const char* kCutSceneFolder = "pxs";

    GameStructure();

    // Empties the lists, then reads the boxes, the settings and the structure. True when
    // the story list or the extra list has an entry and no name was given twice.
    bool Load(const tesk::vfs::Path& root);
    // "Settings.xml" of the root folder into the global settings.
    void LoadSettings(const tesk::vfs::Path& root);
    // "GameStructure.xml" of the root folder. Two entries of one name stop the reading
    // with a report and a quit request; false then (the entries before stay).
    bool LoadGameStructure(const tesk::vfs::Path& root);
    // A box by id; an unknown id gives an empty image id, the rectangle -1 and no flags.
    GuiBox GetBox(const nstd::string& id) const;
    // Empties both lists (the boxes stay).
    void Clear();

    const tesk::vector<StructureEntry>& StoryList() const { return mNormal; }
    const tesk::vector<StructureEntry>& ExtraList() const { return mExtra; }
    // The number of "Location" elements read, across both lists: the next location's index.
    int LocationCount() const { return mLocationCount; }
    // The descriptions of the locations whose "Location.xml" could be read, in file order.
    const tesk::vector<LocationDesc>& LocationDescs() const { return mLocationDescs; }
    // The description of that name, or null.
    const LocationDesc* FindLocation(const nstd::string& name) const;
    // The position of that name among the descriptions, or -1.
    int FindLocationIndex(const nstd::string& name) const;
    // Whether the structure lists a location of that name whose description could not be
    // used: the author was told when the structure was read, so a later lookup is not.
    bool DescriptionTold(const nstd::string& name) const { return mUndescribed.count(name.str()) != 0; }
    // The strategy guide's path; nothing in the files sets it.
    const nstd::string& GuidePath() const { return mGuidePath; }

private:
    void LoadBoxes();
    // Looks up the names the structure gave once it is read.
    void ResolveNames(const tesk::NameUses& uses) const;

    tesk::vector<StructureEntry> mNormal;
    tesk::vector<StructureEntry> mExtra;
    tesk::vector<LocationDesc> mLocationDescs;
    std::set<std::string> mUndescribed;
    std::map<std::string, GuiBox> mBoxes;
    nstd::string mGuidePath;
    int mLocationCount = 0;
};
