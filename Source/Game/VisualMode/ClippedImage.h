// ClippedImage: a front image laid over a level (the darkness of a dark level) with a lens, a
// mask-shaped window that follows the light and shows the scene through it; it fades in and out.
#pragma once

#include "gamelib/GameUpdate.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_ovek/SGxUserNode.h"
#include "tesk/core/Subscriber.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/Vector3.h"
#include "tesk/core/nstd_string.h"

#include <boost/intrusive_ptr.hpp>

class ClippedImage : public Ovek::SGxUserNode, public Ovek::Subscriber<gamelib::event::GameUpdate> {
public:
    enum Blend : int { kBlendNone = 0, kBlendAdd = 1, kBlendMul = 3 };
    // Draw modes of the renderer: additive, and multiplicative with the colour added.
    static constexpr int kDrawModeAdd = 1;
    static constexpr int kDrawModeMulColorAdd = 11;

    ClippedImage(const nstd::string& frontPath, const nstd::string& maskPath, const Vector3& position, int blend);
    ~ClippedImage() override;

    // The front image (32-bit) from its path; the mask (in its own format) and the lens image
    // only while no mask is loaded yet.
    void LoadImages();
    // Releases the images and moves the lens off screen.
    void ReleaseImages();
    void SetShown(bool on);
    void SetLensPosition(TVector2<float> point);
    void SetFrontPath(const nstd::string& path);

    void OnGameUpdate(float seconds);
    void OnEvent(gamelib::event::GameUpdate& update) override { OnGameUpdate(update.dt); }
    void getOffset(Vector3& offset) override { offset = GetPosition(); }
    Vector3 GetPosition() const { return Vector3(float(mPosition.x), float(mPosition.y), mDepth); }
    void render(tesk::Render& renderer, const Ovek::SGxContext& context) override;

    // Written by the orb mode and the level transition.
    bool lensShown = false;
    float hideTime = 0.0f;
    float showTime = 0.0f;
    bool imageChanged = false;
    bool rebuildAlways = false;

    float Depth() const { return mDepth; }
    void SetDepth(float depth) { mDepth = depth; }
    const nstd::string& FrontPath() const { return mFrontPath; }
    int GetBlend() const { return mBlend; }
    bool IsShown() const { return mShown; }
    bool IsHiding() const { return mHiding; }
    bool IsShowing() const { return mShowing; }
    float Fade() const { return mFade; }
    TVector2<float> Lens() const { return mLens; }
    TVector2<float> LensTarget() const { return mLensTarget; }
    Fendle::MemoryImage* Front() const { return mFront.get(); }
    Fendle::MemoryImage* Mask() const { return mMask.get(); }
    Fendle::MemoryImage* LensImage() const { return mLensImage.get(); }
    // Tests place the front on screen without a scene walk.
    void SetDrawPos(const Vector3& position) { mDrawPos = position; }
    // Builds the lens image from front and mask where they overlap (the "mul" blend).
    void BuildLensImage();

private:
    void FollowLens();
    void RebuildIfDue();
    uint8_t MaskByte(int row, int column) const;

    boost::intrusive_ptr<Fendle::MemoryImage> mFront;
    boost::intrusive_ptr<Fendle::MemoryImage> mMask;
    boost::intrusive_ptr<Fendle::MemoryImage> mLensImage;
    nstd::string mFrontPath;
    nstd::string mMaskPath;
    bool mDirty = false;
    TVector2<float> mLens{512.0f, 384.0f};
    float mDepth;
    TVector2<float> mLensTarget{512.0f, 384.0f};
    Vector3 mDrawPos;
    Fendle::TPoint<int> mPosition;
    Fendle::TPoint<int> mFrontSize{0, 0};
    Fendle::TPoint<int> mMaskSize{0, 0};
    int mBlend;
    bool mShown = false;
    float mFade = 0.0f;
    float mFadeTime = 0.0f;
    bool mHiding = false;
    bool mShowing = false;
};

using ClippedImagePtr = boost::intrusive_ptr<ClippedImage>;
