// Level_Cursor: the widget that shows the carried object at the mouse, owns the holder of
// the carried object and carries out delayed selects ("SetSelect").
#pragma once

#include "Events/GameEventRecords.h"
#include "GameObjects/GameObj_SelectionManager.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/_ovek/SGxWidget.h"
#include "tesk/core/Subscriber.h"

#include <functional>

class Level_Cursor : public Ovek::SGxWidget<Fendle::Widget>, public Ovek::Subscriber<GameEvent_SetSelected> {
public:
    // What the hand shows.
    enum HandKind { kEmpty = 0, kAccepted = 1, kCarried = 2 };

    // Takes the delayed selects from the location's saved state and subscribes.
    explicit Level_Cursor(const nstd::string& locationName);
    ~Level_Cursor() override;

    Selected_Obj* GetSelectedObj() { return mSelected.get(); }
    // Writes the delayed selects into the location's saved state.
    void SaveState();
    void OnSetSelected(const GameEvent_SetSelected& record);
    void OnEvent(GameEvent_SetSelected& record) override { OnSetSelected(record); }
    // Selects an item of the inventory belt by its id; the in-game board sets it.
    void SetBeltSelect(std::function<bool(const nstd::string& itemId)> select) { mBeltSelect = std::move(select); }

    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& g) override;
    bool IsPointVisible(int x, int y) override;

    // The alpha of the carried visual: a pulse while the object under the mouse would take it.
    int32_t HandAlpha() const;
    int32_t GetHandKind() const { return mHandKind; }
    TVector2<float> GetMousePos() const { return mMouse; }
    const tesk::vector<GameEvent_SetSelected>& DelayedSelects() const { return mDelayed; }

private:
    nstd::string mLocationName;
    tesk::vector<GameEvent_SetSelected> mDelayed;
    boost::intrusive_ptr<Selected_Obj> mSelected;
    TVector2<float> mMouse{0.0f, 0.0f};
    int32_t mHandKind = kEmpty;
    int32_t mPreviousHandKind = kEmpty;
    float mHandTimer = 0.0f;
    std::function<bool(const nstd::string&)> mBeltSelect;
};
