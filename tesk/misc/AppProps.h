// tesk::AppProps: the application's property bag, read from the properties file and the
// command line, and the developer toggles that work on it.
#pragma once

#include "tesk/core/Color.h"
#include "tesk/core/TRect.h"
#include "tesk/misc/AnyProperties.h"

namespace tesk {

// Exists once: the constructor makes it the instance, the destructor withdraws it.
class AppProps : public Ovek::AnyProperties {
public:
    AppProps();
    ~AppProps() override;

    // The one instance, or null before start-up created it.
    static AppProps* Instance();

    // Enters the root section "App.Properties" and reads it; nothing without that root.
    void Load(VFS::IOArchive& archive) override;
    // Reads the children of one "App.Properties" section: "Props", "Bindings" and
    // "Localize", each with an optional included file named by "path".
    void LoadSection(VFS::IOArchive& archive);
    // Start-up: "-l10n:", then "properties\!properties.xml" or else
    // "properties\properties.xml", then "-nosound" and "-nomouse". False when neither
    // file could be read (missing or damaged): a content error in the log. A file read
    // without the root "App.Properties" gives nothing: it is told, and counts as damaged.
    bool Init(int argc, const char* const* argv);
    // Lays the folders listed for the language of "Localize" over the file system.
    void ApplyLocalization();

private:
    bool mRootRead = false;
    bool mRootTold = false;
};

// Opens "properties\<fileName>" through the file system and loads it into the bag;
// true when the file opened and parsed.
bool LoadProps(Ovek::AnyProperties& properties, const char* fileName);

// The four ints of a stored "rect" value as red, green, blue and alpha, or the default.
Ovek::Color GetAppPropColor(const char* key, const Ovek::Color& defaultColor);

// The statistics overlay: mode 0 off, 1 and 2 its two contents; its box on the screen.
struct DebugOverlayState {
    int mode = 0;
    // 52 x 10 until the overlay is sized for its font.
    Fendle::TRect<int> box{0, 0, 52, 10};
    // Called whenever the overlay must be laid out again; set by the overlay itself.
    void (*layout)() = nullptr;
};
DebugOverlayState& DebugOverlay();

void ToggleDeveloperMode();
void CycleDrawFpsMode();
// Next screen corner: top-left, bottom-left, top-right, bottom-right, top-left again.
void MoveDebugOverlay();
// False when "NoMouseNeeded" was true when the application started.
bool IsMouseAllowed();

} // namespace tesk
