// Reading a level's jigsaw settings.
#include "GameObjects/JigsawPuzzleInfo.h"

#include "Events/ContentError.h"
#include "Events/GameHost.h"
#include "Events/GameNames.h"
#include "Events/QualifyName.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

namespace {

// A jigsaw setting the puzzle cannot do without: told to the player's reporter (unless the
// archive told its value's text already, as a number it could not make of it), and the game
// is asked to end.
void JigsawError(const VFS::IOArchive& ar, const nstd::string& levelName, const char* what)
{
    if (!ar.ValueTold())
        ReportContentError(levelName + ": JigsawPuzzleMode -> " + what + " is wrong");
    if (GameHost* app = GetGameHost())
        app->RequestQuit();
}

} // namespace

bool JigsawPuzzleInfo::Load(VFS::IOArchive& ar, const nstd::string& levelName)
{
    if (!VFS::TryReadIntAttr(ar, "delta", delta) || delta <= 0)
        JigsawError(ar, levelName, "delta");
    if (!VFS::TryReadIntAttr(ar, "speed", speed) || speed <= 0)
        JigsawError(ar, levelName, "speed");
    if (VFS::ReadNameAttr(ar, "auto_solve_obj_name", game_names::kObject, auto_solve_obj_name))
        QualifyName(auto_solve_obj_name, levelName);
    nstd::string type;
    // The one puzzle type the pieces know: any other is told and plays as the plain puzzle.
    static constexpr tesk::Words kPuzzleTypes{"puzzle type", "rotation"};
    VFS::ReadWordAttr(ar, "type", kPuzzleTypes, type);
    rotation = type == kPuzzleTypes("rotation");
    if (tesk::DeclareRead declare(tesk::kNumber); !ar.enterAttrib("auto_solve_obj_pos") ||
        !VFS::SerializeFloatTriple(ar.values(), auto_solve_obj_pos.x, auto_solve_obj_pos.y, auto_solve_obj_pos.z))
        JigsawError(ar, levelName, "auto_solve_obj_pos");
    if (!VFS::TryReadRectAttr(ar, "rect", rect))
        JigsawError(ar, levelName, "rect");
    rect.mX -= rect.mWidth / 2;
    rect.mY -= rect.mHeight / 2;
    return true;
}
