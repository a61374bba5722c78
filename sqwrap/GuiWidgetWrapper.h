// Ovek::Gui::WidgetWrapper: the group widget of GUI prototypes: a decorated container whose
// prototype may name a script class; the script instance then hears mouse presses,
// updates, commands from the children and text changes.
#pragma once

#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "sqwrap/Object.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/core/Color.h"
#include "tesk/core/nstd_string.h"

namespace Fendle {
class Font;
class Image;
}

namespace Ovek::Gui {

class Proto;

class WidgetWrapper : public Fendle::Widget
{
public:
    // Decoration, common attributes and children from the prototype, then the script class
    // named by "class.path", called with this widget and the prototype.
    explicit WidgetWrapper(Proto& proto);
    ~WidgetWrapper() override;

    void AddedToManager(Fendle::WidgetManager* manager) override;
    void UpdateF(float hundredths) override;
    void Draw(Fendle::Graphics& graphics) override;
    bool SetText(const nstd::string& text, int part) override;
    void MouseDown(int x, int y, int button, int count) override;
    bool Command(const char* text, Fendle::Widget* sender) override;
    bool Notify(Fendle::Widget* sender, int kind, int detail, void* data) override;
    using Fendle::Widget::MouseDown;

    boost::intrusive_ptr<Fendle::Font> mFont;
    nstd::string mText;
    Sqwrap::Object mScriptObject;
    Color mBackColor{0, 0, 0, 0};
    Color mFrameColor{0, 0, 0, 0};
    Color mTextColor{255, 255, 255, 255};
    boost::intrusive_ptr<Fendle::Image> mBackImage;
    // Non-zero: the image is stretched over the widget; 0: drawn at its size, centred.
    uint32_t mBackFlags = 255;
    // Text flags of the label: top, centred.
    uint32_t mAlignFlags = 4;

private:
    void ReadDecoration(const Proto& proto);
    void AddChildren(Proto& proto);
    void AttachScript(Proto& proto);
    // Text from a script's "onSetText", else the built-in handling.
    bool SetOwnText(const nstd::string& text, int part);
    void ShowImage(const nstd::string& path);
};

} // namespace Ovek::Gui
