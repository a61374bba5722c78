// For the fuzz targets that run a level board: a location that answers what a level asks of
// its owner, and a level read and finished as the location builds it.
#pragma once

#include "GAME/LevelBoardOwner.h"
#include "GAME/Level_Board.h"
#include "GAME/LocationLoadProgress.h"

namespace fuzzinput {

class FuzzLocation : public LevelBoardOwner {
public:
    FuzzLocation(const char* name, const char* folder) : mName(name), mFolder(folder) {}

    const nstd::string& GetLocationName() const override { return mName; }
    const nstd::string& GetLocationFolder() const override { return mFolder; }
    Level_Board* GetCurrentLevel() const override { return current; }

    Level_Board* current = nullptr;

private:
    nstd::string mName;
    nstd::string mFolder;
};

// The level of `desc` read from the location's folder and finished; it becomes the
// location's current level.
inline Level_BoardPtr FinishedLevel(FuzzLocation& location, const LevelDesc& desc)
{
    Level_BoardPtr level(new Level_Board(&location, desc));
    LocationLoadProgress progress;
    progress.stop = false;
    level->FinishLoading(progress);
    location.current = level.get();
    return level;
}

} // namespace fuzzinput
