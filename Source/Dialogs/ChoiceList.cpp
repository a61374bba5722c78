// The answer list of a dialog: reading, remembered enable flags, layout, pointing and drawing.
#include "Dialogs/ChoiceList.h"

#include "Events/ChildElements.h"
#include "Events/ContentError.h"
#include "Gui/DeveloperView.h"
#include "Gui/InfoWindow.h"
#include "Settings/GameStructure.h"
#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/core/Debug.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/misc/AppProps.h"

#include <algorithm>

namespace {

// Both defaults serve only as fallbacks in ChoiceColor, when the matching property is missing or
// fails its alpha test.
constexpr uint32_t kDefaultColor = 0xFFFFFFFFu;
constexpr uint32_t kDefaultPointedColor = 0xFF0000FFu;
// Outline of each line's rectangle in the developer overlay.
constexpr uint32_t kDebugOutline = 0xFFFF0000u;

// A colour property given as a rectangle of R, G, B, A; used only when present with some alpha.
Ovek::Color ChoiceColor(const char* key, uint32_t fallback)
{
    const tesk::AppProps* props = tesk::AppProps::Instance();
    const Fendle::TRect<int>* rect = props ? props->GetIf<Fendle::TRect<int>>(key) : nullptr;
    // The rectangle's mHeight carries the alpha, so 255, 200, 0, 0 counts as unset and yields the
    // fallback.
    if (rect && rect->mHeight > 0)
        return Ovek::Color(rect->mX, rect->mY, rect->mWidth, rect->mHeight);
    return Ovek::Color(fallback);
}

} // namespace

ChoiceList::ChoiceList()
    : mColor(ChoiceColor("DialogChoiceListColor", kDefaultColor)),
      mPointedColor(ChoiceColor("DialogChoiceListColor_Pointed", kDefaultPointedColor))
{
    if (Fendle::ResourceManager* resources = Fendle::ResourceManager::Get())
        mFont = resources->GetFontIfLoaded("FONT_DIALOG");
}

ChoiceList::~ChoiceList() = default;

// Returns true only once a frame box exists, which takes at least one enabled line, a font and a
// successful SetBox. storedLines is read and also extended in place.
bool ChoiceList::Load(VFS::IOArchive& ar, const StringTable* strings, const nstd::string& dialogPath,
                      tesk::vector<DialogChoiceListRecord::Line>& storedLines)
{
    Fendle::TPoint<int> pos{512, 384};
    VFS::TryReadPointAttr(ar, "pos", pos);
    mPos = pos;
    int width = 824;
    VFS::TryReadIntAttr(ar, "width", width);
    mWidth = width;
    mLines.clear();

    ForEachChildElement(ar, [&](VFS::IOArchive& child) {
        if (!child.isTag("Line"))
            return;
        nstd::string id;
        VFS::ReadNameAttr(child, "id", tesk::names::kStringId, id);
        bool enable = true;
        VFS::TryReadBoolAttr(child, "enable", enable);
        // A remembered flag overrides the file's enable attribute. An id met for the first time is
        // appended with the file's flag, so later loads follow the record; push_back may
        // invalidate the iterator, which is not used afterwards.
        auto stored = std::find_if(storedLines.begin(), storedLines.end(),
                                   [&](const DialogChoiceListRecord::Line& line) { return line.id == id; });
        if (stored != storedLines.end())
            enable = stored->enable;
        else
            storedLines.push_back({id, enable});
        if (id.empty()) {
            if (tesk::gDeveloperMode)
                ReportContentError("Dialog: " + WrittenPath(dialogPath) + ".\nLine " + id);
            return;
        }
        // Disabled answers never enter mLines, so they take no row and cannot be hit. A flag
        // changed after loading shows only when the list is loaded again.
        if (strings && enable) {
            ChoiceLine line;
            line.id = id;
            line.text = strings->Get(id);
            mLines.push_back(line);
        }
    });

    // The frame is kept only if its box was set, and must exist before Layout, which sizes it to
    // the lines.
    if (!mLines.empty() && mFont) {
        boost::intrusive_ptr<InfoWindow> frame(new InfoWindow);
        if (frame->SetBox(kBoxIds("DIALOG_CHOICE")))
            mFrame = frame;
    }
    if (!mLines.empty() && mFont)
        Layout();
    return mFrame != nullptr;
}

// Centres the block of lines on mPos and needs a non-null mFont. With height 20, spacing 4, three
// lines and a widest text of 200 at 512, 384: lineHeight is 24, total 72, top 348 and left 412,
// giving rows at 348, 372 and 396.
void ChoiceList::Layout()
{
    int widest = 0;
    for (const ChoiceLine& line : mLines)
        widest = std::max(widest, mFont->StringWidth(line.text));
    mWidth = widest;
    const int lineHeight = mFont->mHeight + mFont->mLineSpacing;
    const int total = lineHeight * static_cast<int>(mLines.size());
    const int top = mPos.y - total / 2;
    const int left = mPos.x - widest / 2;
    for (size_t i = 0; i < mLines.size(); ++i) {
        // Each rectangle gets the widest text's width, so a short answer can also be hit to the
        // right of its text.
        ChoiceLine& line = mLines[i];
        line.x = left;
        line.y = top + static_cast<int>(i) * lineHeight;
        line.w = widest;
        line.h = lineHeight;
    }
    if (mFrame)
        mFrame->SetContentSize(widest, total, false);
}

// Rewrites the flag of each line, so a point outside the rectangles clears the highlight.
void ChoiceList::UpdatePointed(const Fendle::TPoint<int>& point)
{
    for (ChoiceLine& line : mLines)
        line.pointed = line.Contains(point);
}

// Tests the given point rather than the pointed flags, so a press counts without an earlier
// UpdatePointed. On a miss, id stays untouched.
bool ChoiceList::HitTest(const Fendle::TPoint<int>& point, nstd::string& id) const
{
    for (const ChoiceLine& line : mLines) {
        if (line.Contains(point)) {
            id = line.id;
            return true;
        }
    }
    return false;
}

void ChoiceList::Draw(Fendle::Graphics& graphics)
{
    // Drawn before the lines so that the texts lie on top of it.
    if (mFrame)
        mFrame->DrawAt(graphics, mPos.x, mPos.y);
    // The caller's font and colour are kept here and put back after the loop.
    Fendle::Font* previousFont = graphics.GetFont();
    const Ovek::Color previousColor = graphics.GetColor();
    graphics.SetFont(mFont);
    const bool outlines = tesk::gDeveloperMode && GetHideObjectsMode() == 1;
    for (const ChoiceLine& line : mLines) {
        const Ovek::Color& color = line.pointed ? mPointedColor : mColor;
        // Set anew for each line, because the outline of the line before leaves its own colour
        // behind.
        graphics.SetColor(color);
        // Left-aligned, centred vertically on the middle of the line's rectangle.
        graphics.DrawColoredString(line.text.c_str(), -1, line.x, line.y + line.h / 2, color, 1);
        if (outlines) {
            graphics.SetColor(Ovek::Color(kDebugOutline));
            graphics.DrawRect(line.x, line.y, line.w, line.h);
        }
    }
    graphics.SetFont(previousFont);
    graphics.SetColor(previousColor);
}
