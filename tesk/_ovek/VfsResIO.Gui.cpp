// Prototype and property-set resources of content files, and their two factories.
#include "tesk/_ovek/VfsResIO.Gui.h"

#include "tesk/core/ContainedJoin.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/MP.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsIOArchive.h"

namespace VFS {

namespace {

constexpr uint32_t kReadFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;

// These register as static objects under the element names "Props" and "Widget", during static
// initialisation.
TResFactory<GuiPropsRes> sPropsFactory("Props");
TResFactory<GuiProtoRes> sProtoFactory("Widget");

} // namespace

bool GuiProtoRes::Linked()
{
    return true;
}

bool GuiProtoRes::Read(IOArchive& ar)
{
    BaseRes::Read(ar);
    // An element without content leaves mProto null, which is what sends Load to the file at the
    // path.
    if (!ar.atSectionEnd()) {
        mProto = new Ovek::Gui::Proto;
        mProto->LoadAttributes(ar);
    }
    return true;
}

bool GuiProtoRes::Load(const ResScope& scope)
{
    if (mLoaded)
        return mProto != nullptr;
    // Set before the work, so a failed read is not tried again: the next call finds mProto still
    // null and returns false without opening the file.
    mLoaded = true;
    if (!mProto && !mPath.empty()) {
        nstd::string file = mPath;
        if (!tesk::HasExtension(file, "xml"))
            file += nstd::string(".xml");
        tesk::vfs::Path path;
        if (!tesk::vfs::ContainedJoin(scope.folder, file, path))
            return false;
        std::shared_ptr<std::istream> stream = tesk::vfs::Open(path, kReadFlags);
        if (!stream)
            return false;
        bool malformed = false;
        // One that does not parse has been told by its reader.
        if (!Ovek::Gui::LoadProtoFile(*stream, path, mProto, scope.map, &malformed) && !mProto && !malformed)
            tesk::ReportContentError(tesk::ContentErrorIn(path.c_str(), "the GUI prototype holds no Widget element").c_str());
    }
    // An inline prototype skips the file and comes straight here; with neither prototype nor path
    // the result is false.
    return mProto && mProto->Bind(scope);
}

bool GuiPropsRes::Read(IOArchive& ar)
{
    BaseRes::Read(ar);
    if (!ar.atSectionEnd()) {
        mProps = new Ovek::Gui::Props;
        mProps->Load(ar);
    }
    return true;
}

bool GuiPropsRes::Load(const ResScope& scope)
{
    if (mLoaded)
        return mProps != nullptr;
    mLoaded = true;
    // There is no file to fall back on: an element without content left mProps null, and loading
    // it fails.
    return mProps && mProps->Bind(scope);
}

} // namespace VFS
