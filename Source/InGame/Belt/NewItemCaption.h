// NewItemCaption: the name of a new item shown where it appears, fading in and out.
#pragma once

#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxVisibility.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/nstd_string.h"

class NewItemCaption {
public:
    // Texts of the scene become their "STR_COMMON" texts when that table exists.
    void Init(Ovek::SGxNode* scene, float fadeIn, float fadeOut);
    // The text goes to the first text below the child "item_name".
    void Show(TVector2<float> point, const nstd::string& text);
    void Hide();
    void Update(float seconds);

    // The belt is busy while the caption shows or fades.
    bool IsActive() const { return mShowing || mTime != 0.0f; }
    bool IsShowing() const { return mShowing; }
    float GetTime() const { return mTime; }
    Ovek::SGxVisibility* GetNode() const { return mNode.get(); }

private:
    boost::intrusive_ptr<Ovek::SGxVisibility> mNode;
    boost::intrusive_ptr<Ovek::SGxPosition> mPosition;
    bool mShowing = false;
    float mTime = 0.0f;
    float mFadeIn = 0.3f;
    float mFadeOut = 0.3f;
};
