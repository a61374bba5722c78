// Reading a content XML file a start tag at a time.
#include "Events/ContentXml.h"

#include "Events/ContentError.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/UnsoundFiles.h"
#include "tesk/core/MP.h"
#include "tesk/core/TeskCommon.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/VfsLoaderXml.h"

// Reports no missing file itself, unlike OpenTelling: the caller has only the false answer.
bool ContentXmlReader::Open(const tesk::vfs::Path& file)
{
    return mParser.OpenFile(file);
}

bool ContentXmlReader::OpenTelling(const tesk::vfs::Path& file, const char* what)
{
    return OpenParserTelling(mParser, file, what);
}

// Moves to the next start tag the rules take and leaves it in mElement for Attribute, Word and the
// others. A refused element is noted in mUnread and passed over with everything inside it, so its
// descendants are not noted separately.
bool ContentXmlReader::NextStartTag()
{
    // The element handed out last is about to be overwritten, so the parser keeps what was not
    // asked of it first.
    if (mHolding)
        mParser.KeepUnasked(mElement);
    mHolding = false;
    while (mParser.NextElement(mElement)) {
        if (mElement.GetType() != Fendle::XMLElement::kStartTag)
            continue;
        // Without rules every start tag is handed out, and mHolding stays false, so KeepUnasked is
        // not called.
        if (mRules.Empty())
            return true;
        const std::string_view section(mElement.GetSection().c_str(), mElement.GetSection().size());
        // mPassing is the path of the refused element. With "Level/Box", the sections "Level/Box"
        // and "Level/Box/Item" lie inside it; "Level/Boxes" does not, which the test for '/' sees
        // to.
        if (!mPassing.empty()) {
            if (section.substr(0, mPassing.size()) == mPassing &&
                (section.size() == mPassing.size() || section[mPassing.size()] == '/'))
                continue;
            mPassing.clear();
        }
        const std::string_view name(mElement.GetValue().c_str(), mElement.GetValue().size());
        const size_t slash = section.rfind('/');
        const std::string_view parent = slash == std::string_view::npos ? section : section.substr(slash + 1);
        if (mRules.Takes(parent, name)) {
            mHolding = true;
            return true;
        }
        // Told when the reading ends; the most a file may hold keeps them bounded.
        if (mUnread.size() < tesk::kMostUnreadKept)
            mUnread.push_back({Line(), std::string(name), std::string(parent)});
        mTopUnread = mTopUnread || section.empty();
        mPassing.assign(section);
        if (!mPassing.empty())
            mPassing += '/';
        mPassing += name;
    }
    TellUnread();
    return false;
}

// Covers a reader dropped before the end of its file; after a full reading mUnread is already
// empty.
ContentXmlReader::~ContentXmlReader() { TellUnread(); }

void ContentXmlReader::TellUnread()
{
    if (mHolding)
        mParser.KeepUnasked(mElement);
    mHolding = false;
    // A file told not sound (a start tag swallowed or an end tag out of place may move any
    // element) tells nothing more.
    if (!mParser.HasFaults())
        for (const Unread& unread : mUnread)
            tesk::ReportElementNotRead(mParser.GetFileName().c_str(), unread.line, unread.name, unread.parent,
                                       mRules.In(unread.parent));
    mParser.TellUnasked();
    mUnread.clear();
}

nstd::string ContentXmlReader::Attribute(const char* name, const tesk::NameKind& kind, std::string_view scope) const
{
    nstd::string value;
    {
        tesk::DeclareRead declare(kind);
        value = mElement.GetAttribute(name);
    }
    // The kind is recognised by its address, so only tesk::kNumber itself, not a copy of it, gets
    // the number check. A number is not recorded as a name.
    if (&kind == &tesk::kNumber) {
        TellNotNumbers(name, value);
        return value;
    }
    tesk::RecordName(kind, std::string_view(value.c_str(), value.size()), mParser.GetFileName().c_str(), Line(), scope);
    return value;
}

// Null means there is no such attribute; a value that is not numbers is reported yet still
// returned.
const nstd::string* ContentXmlReader::FindNumbers(const char* name) const
{
    const nstd::string* value = nullptr;
    {
        tesk::DeclareRead declare(tesk::kNumber);
        value = mElement.FindAttribute(name);
    }
    if (value != nullptr)
        TellNotNumbers(name, *value);
    return value;
}

void ContentXmlReader::TellNotNumbers(const char* name, const nstd::string& value) const
{
    if (value.empty() || NumberListIsSound(value, false))
        return;
    const std::string where = std::string("attribute \"") + name + "\" of \"" + mElement.GetValue().c_str() + "\"";
    tesk::ReportNotANumber(mParser.GetFileName().c_str(), Line(), std::string_view(value.c_str(), value.size()), where);
}

nstd::string ContentXmlReader::Word(const char* name, const tesk::Words& words) const
{
    nstd::string value;
    {
        tesk::DeclareRead declare(words.Kind());
        value = mElement.GetAttribute(name);
    }
    tesk::CheckWord(words, std::string_view(value.c_str(), value.size()), mParser.GetFileName().c_str(), Line());
    return value;
}

bool ContentXmlReader::Flag(const char* name, bool fallback) const
{
    // Absent, empty and unknown words all give fallback, so with fallback true a mistyped word
    // counts as true.
    const nstd::string word = Word(name, tesk::kFlagWords);
    if (word.empty() || !tesk::kFlagWords.Has(std::string_view(word.c_str(), word.size())))
        return fallback;
    return word == tesk::kFlagWords("true");
}

void ContentXmlReader::TellLacking(const char* what, const char* needed)
{
    // Told before the fault below, because TellUnread says nothing of unread elements once the
    // parser has faults.
    TellUnread();
    // A top element not read was told: it stands for what the file lacks.
    if (mTopUnread)
        return;
    // The parser tells one fault per opening: a fault it told already stands for this one.
    mParser.ReportFault(StrFormat("the %s holds no %s", what, needed));
}

std::shared_ptr<std::istream> OpenContentTelling(const tesk::vfs::Path& file, uint32_t flags, const char* what)
{
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(file, flags);
    // One told missing already, or lying in a folder told missing, is not told again.
    if (!stream && !tesk::FileToldUnsound(file.c_str())) {
        // The mark keeps a second try at the same file silent; the caller still gets the null
        // stream and must test for it.
        tesk::MarkFileUnsound(file.c_str());
        ReportContentErrorIn(file.c_str(), StrFormat("the %s is missing", what));
    }
    return stream;
}

bool OpenParserTelling(Fendle::XMLParser& parser, const tesk::vfs::Path& file, const char* what)
{
    // False covers both a missing file and one the parser could not open properly; only the first
    // is reported here, told apart by a line count not above 0.
    if (parser.OpenFile(file))
        return true;
    // The parser counts lines from the moment the file is there.
    if (parser.GetCurrentLineNum() <= 0 && !tesk::FileToldUnsound(file.c_str())) {
        tesk::MarkFileUnsound(file.c_str());
        ReportContentErrorIn(file.c_str(), StrFormat("the %s is missing", what));
    }
    return false;
}

Ovek::SGxNodePtr LoadSceneTelling(const tesk::vfs::Path& file, const char* what)
{
    Ovek::SGxNodePtr scene;
    std::shared_ptr<std::istream> stream =
        OpenContentTelling(file, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries, what);
    if (!stream)
        return scene;
    // A failed load is reported below only when the archive has no error and told nothing itself,
    // so the same failure is not told twice. With an archive error the load is not even tried.
    VFS::LoaderXml archive(*stream, file);
    if (!archive.HasError() && !Ovek::LoadSceneGraph(archive, scene, Fendle::ResourceManager::Get()) &&
        !archive.Told())
        ReportContentErrorIn(file.c_str(), StrFormat("the %s holds no scene", what));
    return scene;
}
