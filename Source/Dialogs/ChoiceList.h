// ChoiceList: the answers a dialog offers after its question, laid out in a framed column;
// the line under the cursor is highlighted and a click on it chooses it.
#pragma once

#include "Profile/LocationState.h"
#include "tesk/core/Color.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/TPoint.h"
#include "tesk/core/VfsFwd.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <boost/intrusive_ptr.hpp>

class InfoWindow;
class StringTable;

namespace Fendle {
class Font;
class Graphics;
}

struct ChoiceLine {
    nstd::string id;
    nstd::string text;
    int x = 0, y = 0, w = 0, h = 0;
    bool pointed = false;

    bool Contains(const Fendle::TPoint<int>& point) const
    {
        return point.x >= x && point.x < x + w && point.y >= y && point.y < y + h;
    }
};

class ChoiceList : public Ovek::GCRefable {
public:
    ChoiceList();
    ~ChoiceList() override;

    // Reads the "ChoiceList" element. storedLines are the location's remembered enable flags of
    // this dialog file: a remembered flag wins over the file, a line never seen is remembered.
    // Without a string table no line is offered. False when the list has no frame to show (no
    // enabled line, no font or no frame picture): the dialog then drops it.
    bool Load(VFS::IOArchive& ar, const StringTable* strings, const nstd::string& dialogPath,
              tesk::vector<DialogChoiceListRecord::Line>& storedLines);

    void UpdatePointed(const Fendle::TPoint<int>& point);
    // The first offered line under the point.
    bool HitTest(const Fendle::TPoint<int>& point, nstd::string& id) const;
    void Draw(Fendle::Graphics& graphics);

    const tesk::vector<ChoiceLine>& Lines() const { return mLines; }
    Fendle::TPoint<int> Pos() const { return mPos; }
    int Width() const { return mWidth; }
    InfoWindow* Frame() const { return mFrame.get(); }

    // For tests: lays the lines out in this font instead of "FONT_DIALOG".
    void SetFont(Fendle::Font* font) { mFont = font; }

private:
    void Layout();

    boost::intrusive_ptr<InfoWindow> mFrame;
    Fendle::TPoint<int> mPos{512, 384};
    int mWidth = 824;
    tesk::vector<ChoiceLine> mLines;
    Fendle::Font* mFont = nullptr;
    Ovek::Color mColor;
    Ovek::Color mPointedColor;
};

using ChoiceListPtr = boost::intrusive_ptr<ChoiceList>;
