// gamelib::CursorMode: a level's cursor motion path. While enabled, the level pulls the
// system mouse pointer along a closed path (ellipse, figure eight or a chain of cubic
// Bezier curves) that repeats with a fixed period and drifts by a random offset at every
// repetition; the player's own mouse movement adds to it.
#pragma once

#include "gamelib/GameUpdate.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/TRect.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <boost/intrusive_ptr.hpp>

namespace VFS {
class IOArchive;
}

namespace gamelib {

// One cubic Bezier curve of a path.
struct BezierCurve {
    TVector2<float> p0, p1, p2, p3;
};

class CursorMode : public Ovek::GCRefable, public Ovek::Subscriber<event::GameUpdate> {
public:
    enum Shape { kEllipse = 0, kEight = 1, kBezier = 2 };

    // Subscribes to the global game update.
    CursorMode();
    ~CursorMode() override;
    CursorMode(const CursorMode&) = delete;
    CursorMode& operator=(const CursorMode&) = delete;

    // Reads a "CursorMode" element; the name falls back to defaultName.
    void Load(VFS::IOArchive& ar, const nstd::string& defaultName);
    // "ellipse", "eight" or "bezier"; other texts change nothing.
    void SetShape(const nstd::string& text);

    // Advances the path's clock while enabled.
    void OnGameUpdate(float dt);
    void OnEvent(event::GameUpdate& payload) override { OnGameUpdate(payload.dt); }

    // Moves point by the change of the path offset since the last step. False, with
    // nothing changed, for a Bezier path whose current curve does not exist.
    bool StepPath(Fendle::TPoint<int>& point);
    // The pointer lies within the area the path acts in.
    bool Contains(int x, int y) const;

    const nstd::string& GetName() const { return mName; }
    int GetShape() const { return mShape; }
    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    const Fendle::TRect<int>& GetRect() const { return mRect; }
    void SetRect(const Fendle::TRect<int>& rect) { mRect = rect; }
    void SetAxes(float x, float y) { mAxes = TVector2<float>(x, y); }
    void SetRandomRange(float x, float y) { mRandomRange = TVector2<float>(x, y); }
    float GetPeriod() const { return mPeriod; }
    void SetPeriod(float seconds) { mPeriod = seconds; }
    float GetElapsed() const { return mElapsed; }
    int GetDirection() const { return mDirection; }
    unsigned GetCurveIndex() const { return mCurveIndex; }
    tesk::vector<BezierCurve>& Curves() { return mCurves; }
    Fendle::TPoint<int> GetLastOffset() const { return mLastOffset; }

private:
    // Progress through the current repetition, 0..1 (0 for a period of 0 or less).
    float Progress() const;
    void EndRepetition();

    nstd::string mName;
    int mShape = kEllipse;
    tesk::vector<BezierCurve> mCurves;
    Fendle::TRect<int> mRect{0, 0, 1024, 768};
    TVector2<float> mAxes{10.0f, 10.0f};
    TVector2<float> mRandomRange{0.0f, 0.0f};
    TVector2<float> mRandomOffset{0.0f, 0.0f};
    Fendle::TPoint<int> mLastOffset{0, 0};
    float mPeriod = 0.0f;
    float mElapsed = 0.0f;
    int mDirection = 0;
    unsigned mCurveIndex = 0;
    bool mEnabled = false;
};

using CursorModePtr = boost::intrusive_ptr<CursorMode>;

} // namespace gamelib
