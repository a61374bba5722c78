// Reading a level's description: scenery, close-ups, hints, photo and dialog points,
// triggers and the jigsaw settings.
#include "GAME/LevelContent.h"

#include "Events/DialogTextScope.h"

#include "Events/ChildElements.h"
#include "Events/ContentError.h"
#include "Events/GameNames.h"
#include "Events/QualifyName.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsSerialize.h"

namespace {

// The order must match the Trigger enum, because Load casts an index of this table to a Trigger.
// Extending the enum without adding a name here would leave a null pointer in the table.
const char* const kTriggerNames[LevelContent::kTriggerCount] = {
    "SkipPoint", "MouseEnter", "MouseLeave", "Enter", "Leave", "OrbOn", "OrbOff", "TutorialOn", "TutorialOff",
    "JigsawPuzzleDone",
};

} // namespace

const char* LevelContent::TriggerName(Trigger trigger)
{
    return trigger >= 0 && trigger < kTriggerCount ? kTriggerNames[trigger] : "";
}

// Built from the current levelName and levelFolder at each call, so both must be set before
// anything is loaded.
ActionContext LevelContent::TriggerContext() const
{
    return ActionContext{levelName, levelName, levelFolder};
}

// Handles one element per call, chosen by its tag. False means that nothing was read from it,
// which leaves the caller free to treat the element in another way.
bool LevelContent::Load(VFS::IOArchive& ar)
{
    if (ar.isTag("Hint")) {
        LoadHint(ar);
        return true;
    }
    if (ar.isTag("Photos")) {
        LoadPhotos(ar);
        return true;
    }
    for (int i = 0; i < kTriggerCount; ++i) {
        if (ar.isTag(kTriggerNames[i])) {
            LoadTrigger(ar, static_cast<Trigger>(i));
            return true;
        }
    }
    if (ar.isTag("JigsawPuzzleMode")) {
        // A second "JigsawPuzzleMode" element replaces the settings of the first instead of adding
        // to them.
        jigsaw = new JigsawPuzzleInfo;
        jigsaw->Load(ar, levelName);
        return true;
    }
    return false;
}

bool LevelContent::LoadItems(VFS::IOArchive& ar)
{
    if (ar.isTag("DialogPoint"))
        LoadDialogPoint(ar);
    else if (ar.isTag("Anima"))
        LoadAnima(ar, nstd::string());
    else if (ar.isTag("PSystem"))
        LoadParticleItem(ar, nstd::string());
    else if (ar.isTag("SGxObject"))
        LoadSceneItem(ar, nstd::string());
    else if (ar.isTag("Container")) {
        ContainerInfoPtr container(new ContainerInfo);
        container->Load(ar, levelName, levelFolder);
        containers.push_back(container);
    } else
        return false;
    return true;
}

void LevelContent::LoadAnima(VFS::IOArchive& ar, const nstd::string& forcedName)
{
    // The entry is appended first and filled in place; the reference holds only until animations
    // grows again.
    AnimaInfo& anima = animations.emplace_back();
    anima.Load(ar, levelFolder);
    // A forced name is stored exactly as passed, without the level name being added, so the caller
    // must give it in its full form. The parent is qualified in either case.
    if (!forcedName.empty())
        anima.name = forcedName;
    else
        QualifyName(anima.name, levelName);
    QualifyName(anima.parent, levelName);
}

void LevelContent::PlaceItem(ToSGxObj* item, VFS::IOArchive& ar, const nstd::string& forcedName)
{
    // Takes over the raw pointer before anything is read, so callers pass a newly allocated item
    // and don't delete it. Plain scene items and particle items both end up in sceneItems, in the
    // order they were loaded.
    ToSGxObjPtr held(item);
    held->Load(ar);
    QualifyName(held->parent, levelName);
    if (!forcedName.empty())
        held->name = forcedName;
    else
        QualifyName(held->name, levelName);
    sceneItems.push_back(held);
}

void LevelContent::LoadSceneItem(VFS::IOArchive& ar, const nstd::string& forcedName)
{
    PlaceItem(new ToSGxObj, ar, forcedName);
}

void LevelContent::LoadParticleItem(VFS::IOArchive& ar, const nstd::string& forcedName)
{
    PlaceItem(new PSysToSGxObj, ar, forcedName);
}

void LevelContent::LoadHint(VFS::IOArchive& ar)
{
    ForEachChildElement(ar, [&](VFS::IOArchive& child) {
        if (!child.isTag("HiddensObject"))
            return;
        nstd::string name;
        VFS::ReadNameAttr(child, "name", game_names::kObject, name);
        // Tested before qualifying, so that the check sees the name as the content gives it. The
        // return leaves only the lambda, and the remaining children are still read.
        if (name.empty()) {
            ReportContentError(levelName + ": Hint-> HiddensObject -> 'name' is empty");
            return;
        }
        QualifyName(name, levelName);
        // The set keeps a name once, however many times the hint lists it.
        hiddenObjects.insert(name);
    });
}

void LevelContent::LoadPhotos(VFS::IOArchive& ar)
{
    const ActionContext context = TriggerContext();
    ForEachChildElement(ar, [&](VFS::IOArchive& child) {
        if (!child.isTag("Photo"))
            return;
        PhotoPoint photo;
        VFS::ReadNameAttr(child, "name", tesk::kText, photo.name);
        nstd::string written;
        VFS::ReadNameAttr(child, "path", tesk::names::kFile, written);
        // JoinContentPath runs only when both texts are non-empty, and it fills photo.path. If it
        // fails, the photo is dropped with the same message as for an empty attribute.
        if (photo.name.empty() || written.empty() || !JoinContentPath(nstd::string(), written, photo.path)) {
            ReportContentError(levelName + ": Photo -> 'name' or 'path' is empty");
            return;
        }
        QualifyName(photo.name, levelName);
        GameEventsPtr bundle(new GameEvents);
        // A photo without actions is still a photo point; only its bundle stays null.
        if (bundle->LoadActions(child, context))
            photo.bundle = bundle;
        photoPoints.push_back(photo);
    });
}

void LevelContent::LoadTrigger(VFS::IOArchive& ar, Trigger trigger)
{
    GameEventsPtr bundle(new GameEvents);
    // The slot is overwritten each time, so the last element of a trigger wins, and one without
    // actions clears what an earlier one had set.
    triggers[trigger] = bundle->LoadActions(ar, TriggerContext()) ? bundle : nullptr;
}

void LevelContent::LoadDialogPoint(VFS::IOArchive& ar)
{
    DialogPointBundle point;
    // A text of the location's dialogs whose end the point waits for.
    VFS::ReadNameAttr(ar, "text_id", tesk::names::kStringId, point.text_id, kDialogTextScope);
    // Unlike a photo, a dialog point without actions is not kept, since running its bundle is all
    // it is for.
    if (point.events.LoadActions(ar, TriggerContext()))
        dialogPoints.push_back(point);
}

void LevelContent::RunTrigger(Trigger trigger) const
{
    // The range test must come first, as kTriggerCount itself would index past the end of
    // triggers. A trigger the level doesn't define is silently skipped.
    if (trigger >= 0 && trigger < kTriggerCount && triggers[trigger])
        triggers[trigger]->Execute();
}

void LevelContent::RunDialogPoints(const nstd::string& textId) const
{
    // The loop goes on after a match because several points may wait for the same text.
    for (const DialogPointBundle& point : dialogPoints) {
        if (point.text_id == textId)
            point.events.Execute();
    }
}

// Names are stored qualified, so the argument must be too, and the first match wins. Null means
// either an unknown photo or one without actions. The pointer is not an owning one: the photo
// point's bundle keeps the object alive.
const GameEvents* LevelContent::PhotoBundle(const nstd::string& name) const
{
    for (const PhotoPoint& photo : photoPoints) {
        if (photo.name == name)
            return photo.bundle.get();
    }
    return nullptr;
}
