// Which held keys make the desktop back end treat keys as commands rather than typing.
#include <gtest/gtest.h>

#include <SDL.h>

#include "tesk/_platform/SdlBackend.h"

// AltGr (the right Alt) types "@", "{" and the like on European layouts: it is no command
// modifier. The left Alt and either Ctrl are.
TEST(SdlCommandModifiers, AltGrTypesTextTheLeftAltAndCtrlDoNot)
{
    struct Case {
        int key;
        bool typesWhileHeld;
    };
    const Case cases[] = {
        {SDLK_RALT, true}, {SDLK_MODE, true}, {SDLK_LALT, false}, {SDLK_LCTRL, false}, {SDLK_RCTRL, false},
        {SDLK_LSHIFT, true},
    };
    for (const Case& c : cases) {
        Fendle::SdlCommandModifiers modifiers;
        modifiers.Track(c.key, true);
        EXPECT_EQ(modifiers.TypesText(), c.typesWhileHeld) << SDL_GetKeyName(c.key);
        modifiers.Track(c.key, false);
        EXPECT_TRUE(modifiers.TypesText()) << SDL_GetKeyName(c.key);
    }
}
