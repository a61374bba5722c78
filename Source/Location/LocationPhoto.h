// LocationPhoto: the location's photo as its location board drives it: the update and
// drawing of the frame, the photo button's two starts, the question whether a prepared
// picture was taken, and the save. The in-game screen makes it (its Photo) for the board.
#pragma once

#include "tesk/core/nstd_string.h"

class OrbMode;
namespace Fendle {
class Graphics;
}
namespace Ovek {
class SGxNode;
}

class LocationPhoto {
public:
    virtual ~LocationPhoto() = default;

    virtual void Update(float seconds) = 0;
    virtual void Draw(Fendle::Graphics& graphics) = 0;
    // Idle: neither flashing nor on the screen nor in flight.
    virtual bool IsIdle() const = 0;
    // A capture of the scene seen through the level's visual mode.
    virtual void StartCapture(Ovek::SGxNode* sceneRoot, OrbMode* orbMode) = 0;
    // A prepared picture of a photo task.
    virtual void StartFromFile(const nstd::string& id) = 0;
    virtual bool HasPhoto(const nstd::string& id) const = 0;
    virtual void Save(const nstd::string& locationName) = 0;
};
