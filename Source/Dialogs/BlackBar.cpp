// A dialog on screen: reading the dialog file, passing texts and answers, drawing, and voices.
#include "Dialogs/BlackBar.h"

#include "Dialogs/BlackBarManager.h"
#include "Events/ChildElements.h"
#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/Screen.h"
#include "Gui/InfoWindow.h"
#include "Settings/GameStructure.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/StringTable.h"
#include "tesk/_ovek/DrawSortVisitor.h"
#include "tesk/_ovek/SGxContext.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/core/ContainedJoin.h"
#include "tesk/core/FileNames.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsIOArchive.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/render/Render.h"
#include "tesk/sound/SoundInstance.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t kContentOpenFlags = tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries;
// Texts centred on their point, as the dialog box lays them out.
constexpr int kCentredText = 2;

void ReportTextFinished(const nstd::string& id)
{
    Ovek::GenerateEvent(GameEvent_OnDlgTxtFinish{id});
}

// "R,G,B,A" as four integers; anything else leaves the colour as it is and is false.
bool ReadColorText(const nstd::string& text, Ovek::Color& color)
{
    int channels[4] = {0, 0, 0, 0};
    const char* at = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(at, &end, 10);
        // Each an int (a number beyond the range is no colour), separated by commas.
        if (end == at || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
            return false;
        channels[i] = int(value);
        at = end;
        while (std::isspace(static_cast<unsigned char>(*at)))
            ++at;
        if (i < 3 && *at++ != ',')
            return false;
    }
    if (*at != '\0')
        return false;
    color = Ovek::Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

// A content path (the dialog records carry them with "\" or "/" and sometimes a leading "./").
bool ContentPath(const nstd::string& text, tesk::vfs::Path& out)
{
    return tesk::vfs::ContainedJoin(tesk::vfs::Path(), text, out);
}

} // namespace

// ---- BlackBarTextSound ----

BlackBarTextSound::BlackBarTextSound(const nstd::string& name, float volume, float pan, float pitch)
    : mVolume(volume), mPan(pan), mPitch(pitch)
{
    tesk::vfs::Path base;
    if (tesk::vfs::ContainedJoin(tesk::vfs::Path("sounds"), name, base)) {
        const nstd::string stem(base.c_str());
        if (tesk::vfs::Resolve((stem + ".ogg").c_str(), kContentOpenFlags) ||
            tesk::vfs::Resolve((stem + ".wav").c_str(), kContentOpenFlags))
            mSound = tesk::sound::Sound::Get(stem, tesk::sound::kEffect);
    }
}

BlackBarTextSound::~BlackBarTextSound()
{
    if (!mInstance)
        return;
    const bool playing = tesk::sound::IsHandlePlaying(mInstance);
    tesk::sound::StopAndReleaseHandle(mInstance);
    if (playing)
        NotifyStopped();
}

void BlackBarTextSound::Update()
{
    if (!mStarted) {
        mStarted = true;
        tesk::sound::SoundInstance* instance = mSound ? mSound->NewInstance() : nullptr;
        if (!instance)
            return;
        instance->mVolume = mVolume;
        instance->mPan = mPan;
        instance->SetPitch(mPitch);
        instance->Play(0.0f, false);
        mInstance = instance->Handle();
        tesk::mem::SharedHandle::AddWeak(mInstance);
        tesk::sound::ReleaseInstanceRef(instance);
        return;
    }
    if (mInstance && !mStopNotified && !tesk::sound::IsHandlePlaying(mInstance))
        NotifyStopped();
}

void BlackBarTextSound::NotifyStopped()
{
    if (mStopNotified)
        return;
    mStopNotified = true;
    ReportTextFinished("Dialog_Sound_Stopped");
}

// ---- BlackBar ----

BlackBar::BlackBar(const GameEvent_Dialog& record, BlackBarManager* manager) : mRecord(record), mManager(manager)
{
    ReadFile();
    if (mChoice && mTexts.size() >= 2)
        mTexts.erase(mTexts.begin() + 1, mTexts.end());  // the question before the answers
    const size_t skipped = mRecord.miss_the_text > 0 ? static_cast<size_t>(mRecord.miss_the_text) : 0;
    // Leading texts already passed before a save; their voices never started.
    mTexts.erase(mTexts.begin(), mTexts.begin() + static_cast<ptrdiff_t>(std::min(skipped, mTexts.size())));
}

BlackBar::~BlackBar() = default;

void BlackBar::ReadFile()
{
    const StringTable* strings = nullptr;
    if (mRecord.common_dialog) {
        if (Fendle::ResourceManager* resources = Fendle::ResourceManager::Get())
            strings = resources->GetLoadedStringTable("STR_COMMON");
    } else if (mManager) {
        strings = &mManager->LocationStrings();
    }
    tesk::vfs::Path path;
    if (!ContentPath(mRecord.path, path))
        return;
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(path, kContentOpenFlags);
    if (!stream)
        return;
    VFS::LoaderXml ar(*stream, path);
    // A file that does not parse has been reported by the reader.
    if (ar.HasError())
        return;
    // The texts' ids (and the answers') are looked up in the table once the file is read.
    tesk::NameUses names;
    tesk::CollectNames collect(names);
    if (ar.enterSection("Dialog")) {
        ForEachChildElement(ar, [&](VFS::IOArchive& child) {
            if (child.isTag("Text")) {
                ReadText(child, strings);
            } else if (child.isTag("ChoiceList")) {
                mChoice = nullptr;
                ChoiceListPtr choice(new ChoiceList);
                tesk::vector<DialogChoiceListRecord::Line> scratch;
                auto& stored = mManager ? mManager->ChoiceRecord(mRecord.path).Lines : scratch;
                if (choice->Load(child, strings, mRecord.path, stored))
                    mChoice = choice;
            }
        });
    }
    ar.leaveSection();
    tesk::NameResolver resolver;
    resolver.Define(tesk::names::kStringId, [strings](const tesk::NameUse& use, std::string& where) {
        // Without its table the dialog shows no texts at all: that table was told.
        return strings ? strings->LookUp(use.name.c_str(), where) : tesk::NameFound::kUnsound;
    });
    // A text's scene (its portrait): a file from the data root, named without its ".xml".
    resolver.Define(tesk::names::kScene, [](const tesk::NameUse& use, std::string& where) {
        return tesk::FindNamedFile(use, ".xml", where);
    });
    resolver.Resolve(names);
}

void BlackBar::ReadText(VFS::IOArchive& ar, const StringTable* strings)
{
    DialogTextEntry entry;
    VFS::ReadNameAttr(ar, "id", tesk::names::kStringId, entry.id);
    Fendle::TPoint<int> textPos{0, 0};
    VFS::TryReadPointAttr(ar, "text_pos", textPos);
    int textWidth = 0;
    VFS::TryReadIntAttr(ar, "text_width", textWidth);
    nstd::string colorText, scene, sound;
    Ovek::Color color = Ovek::kOpaqueWhite;
    // A colour it cannot read is told at the text's line; the text shows in white.
    if (VFS::ReadNameAttr(ar, "color", tesk::kNumber, colorText) && !ReadColorText(colorText, color))
        tesk::ReportNotANumber(ar.File().c_str(), ar.Line(), colorText.c_str(),
                               std::string("attribute \"color\" of \"") + ar.tagName() + "\"", "colour (R,G,B,A)");
    // The text's scene (its portrait), from the data root, is looked up with the dialog's names;
    // the voice is told where the text is made.
    VFS::ReadNameAttr(ar, "SGxObj", tesk::names::kScene, scene);
    VFS::ReadLoadedNameAttr(ar, "sound", tesk::names::kSound, sound);

    const nstd::string text = strings ? strings->Get(entry.id) : nstd::string();
    if (!scene.empty()) {
        tesk::vfs::Path scenePath;
        if (ContentPath(scene + ".xml", scenePath) && tesk::vfs::Resolve(scenePath, kContentOpenFlags))
            entry.node = LoadSceneTelling(scenePath, "dialog text's scene");
    }
    entry.window = new InfoTextWindow;
    entry.window->Init(text, kBoxIds("DIALOG"), "FONT_DIALOG", color, static_cast<float>(textWidth), kCentredText);
    entry.window->SetCenter(textPos);
    if (!sound.empty()) {
        float volume = 1.0f, pan = 0.0f, pitch = 0.0f;
        VFS::ReadFloatAttr(ar, "volume", volume, 1.0f);
        VFS::ReadFloatAttr(ar, "pan", pan, 0.0f);
        VFS::ReadFloatAttr(ar, "pitch", pitch, 0.0f);
        boost::intrusive_ptr<BlackBarTextSound> voice(new BlackBarTextSound(sound, volume, pan, pitch));
        if (voice->HasSound())
            entry.voice = voice;
        else  // told where it is named, once; the text shows without a voice
            tesk::ReportNamesNothing(ar.File().c_str(), ar.Line(), "dialog voice", sound.c_str(),
                                     "(no sounds/<name>.ogg or .wav)");
    }
    mTexts.push_back(std::move(entry));
}

void BlackBar::Advance(std::optional<Fendle::TPoint<int>> press)
{
    // The bar stays alive while the events it raises run their reactions.
    BlackBarPtr self(this);
    if (mChoice) {
        const Fendle::TPoint<int> at =
            press ? *press : (mManager ? mManager->CursorPos() : Fendle::TPoint<int>{-1, -1});
        nstd::string answer;
        if (!mChoice->HitTest(at, answer)) {
            TESK_LOG << "Dialog: no answer at (" << at.x << ", " << at.y << ") in " << mRecord.path.c_str()
                     << "; the question passes\n";
        } else {
            tesk::vector<DialogTextEntry> passed;
            passed.swap(mTexts);
            passed.clear();  // stops any voice still speaking
            ReportTextFinished(answer);
        }
    }
    if (!mTexts.empty())
        PassFirstText();
}

void BlackBar::PassFirstText()
{
    DialogTextEntry passed = std::move(mTexts.front());
    mTexts.erase(mTexts.begin());
    mRecord.miss_the_text += 1;
    passed.voice = nullptr;  // a voice cut short reports its end first
    if (!mRecord.common_dialog)
        ReportTextFinished(passed.id);
}

void BlackBar::AdvanceAll()
{
    BlackBarPtr self(this);
    while (!mTexts.empty())
        Advance();
}

void BlackBar::render(tesk::Render& renderer, const Ovek::SGxContext&)
{
    const int transformTop = renderer.TransformTop();
    // The voice may report its end, and the reaction may pass this very text.
    BlackBarPtr self(this);
    if (!mTexts.empty()) {
        boost::intrusive_ptr<BlackBarTextSound> voice = mTexts.front().voice;
        if (voice)
            voice->Update();
    }
    if (!mTexts.empty()) {
        DialogTextEntry& entry = mTexts.front();
        if (entry.node) {
            Ovek::DrawSortVisitor visitor;
            const float seconds = mManager ? mManager->FrameSeconds() : 0.0f;
            visitor.begin(seconds, Ovek::SGxContext(Fendle::TRect<int>(0, 0, kScreenWidth, kScreenHeight), nullptr, Vector3(),
                                                    Ovek::kOpaqueWhite));
            entry.node->accept(visitor);
            visitor.sort();
            visitor.draw(renderer);
            visitor.reset();
        }
        Fendle::Graphics graphics(&renderer);
        entry.window->Draw(graphics);
    }
    if (mChoice) {
        if (mManager)
            mChoice->UpdatePointed(mManager->CursorPos());
        Fendle::Graphics graphics(&renderer);
        mChoice->Draw(graphics);
    }
    while (renderer.TransformTop() > transformTop)
        renderer.PopTransform();
}
