// slot: the small labelled button of the developer object inspector; SlotInterface: its
// owner, told of clicks.
#pragma once

#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Widget.h"

class slot;

class SlotInterface {
public:
    virtual ~SlotInterface() = default;
    virtual void OnSlotClicked(slot* clicked) = 0;
};

class slot : public Fendle::Widget {
public:
    // Fill alphas: the current entry, the others.
    static constexpr int32_t kActiveAlpha = 220;
    static constexpr int32_t kIdleAlpha = 100;

    slot(const nstd::string& caption, int32_t r, int32_t g, int32_t b, int32_t a, SlotInterface* listener,
         Fendle::Font* font);

    void Draw(Fendle::Graphics& g) override;
    void MouseEnter() override { mHover = true; }
    void MouseLeave() override { mHover = false; }
    void MouseDown(int x, int y, int button, int count) override;

    const nstd::string& Caption() const { return mCaption; }
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    bool IsHovered() const { return mHover; }

private:
    nstd::string mCaption;
    Ovek::Color mColour;
    SlotInterface* mListener;
    boost::intrusive_ptr<Fendle::Font> mFont;
    bool mActive = false;
    bool mHover = false;
};
