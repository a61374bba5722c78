// The application-wide record and the error list file.
#include "AppGlobals.h"

#include <fstream>

#include "tesk/core/ContentErrors.h"
#include "tesk/sound/AmbientTrackList.h"

// Keeps a bounded list of distinct content errors in memory and mirrors it to a text file. A new
// text is appended to the file at once, while a repeat only raises a count, and the file is
// rewritten when that count reaches a shown step or the record is destroyed. One mutex guards the
// list, its index and the file, so RewriteErrorList must be called with it held.
AppGlobals::AmbientTrackListHolder::~AmbientTrackListHolder()
{
    Ovek::AmbientTrackList::Destroy();
}

namespace {

// The last line of a full list.
constexpr const char* kErrorListFull = "... (the error list is full: later errors are in the log only)";
// Room kept on each line for its count.
constexpr std::size_t kCountBytes = 24;

std::string WithCount(const std::string& text, unsigned count)
{
    return count > 1 ? text + " (" + std::to_string(count) + " times)" : text;
}

// 2 to 10, 20, 30 ... 100, 200 ...: the file follows a count that grows every frame a
// number of times that grows with the logarithm of the count.
bool CountIsShown(unsigned count)
{
    // step ends as the largest power of ten not above count: for 250 it is 100, and 250 % 100
    // leaves 50, so 250 is not shown but 300 is.
    unsigned step = 1;
    while (count / step >= 10)
        step *= 10;
    return count % step == 0;
}

} // namespace

AppGlobals::~AppGlobals()
{
    std::lock_guard<std::mutex> lock(mErrorListMutex);
    if (mCountsPending)
        RewriteErrorList();
}

std::size_t AppGlobals::LineBytes(const std::string& text)
{
    return text.size() + 1 + kCountBytes;
}

AppGlobals::Listed AppGlobals::WriteErrorList(const char* text)
{
    std::lock_guard<std::mutex> lock(mErrorListMutex);
    std::string line = tesk::CutErrorText(text);
    // Looked up before the full check, so texts already listed go on counting after the list has
    // filled.
    if (auto found = mErrorLineAt.find(line); found != mErrorLineAt.end()) {
        const unsigned count = ++mErrorLines[found->second].count;
        mCountsPending = true;
        if (CountIsShown(count))
            RewriteErrorList();
        return Listed::kAgain;
    }
    if (mErrorListFull)
        return Listed::kFull;
    // Room for the closing line is held back from the start, so that line still fits once an
    // ordinary one does not.
    const bool full = mErrorListBytes + LineBytes(line) > kMaxErrorListBytes - LineBytes(kErrorListFull);
    if (full) {
        mErrorListFull = true;
        line = kErrorListFull;
    } else {
        mErrorListBytes += LineBytes(line);
        // Must come before push_back: size() is still the new line's own index here.
        mErrorLineAt.emplace(line, mErrorLines.size());
        mErrorLines.push_back({line, 1});
    }
    if (errorListFirstWrite) {
        errorListFirstWrite = false;
        std::ofstream(kErrorListFile, std::ios::binary | std::ios::trunc) << line;
    } else {
        std::ofstream(kErrorListFile, std::ios::binary | std::ios::app) << '\n' << line;
    }
    return full ? Listed::kFull : Listed::kNew;
}

void AppGlobals::CountErrorRecurrence(const char* text, unsigned count)
{
    std::lock_guard<std::mutex> lock(mErrorListMutex);
    auto found = mErrorLineAt.find(tesk::CutErrorText(text));
    // A total that is not higher is ignored, so reports arriving out of order cannot lower a
    // count.
    if (found == mErrorLineAt.end() || mErrorLines[found->second].count >= count)
        return;
    mErrorLines[found->second].count = count;
    mCountsPending = true;
    if (CountIsShown(count))
        RewriteErrorList();
}

void AppGlobals::RewriteErrorList()
{
    mCountsPending = false;
    std::ofstream file(kErrorListFile, std::ios::binary | std::ios::trunc);
    for (std::size_t i = 0; i < mErrorLines.size(); ++i)
        file << (i ? "\n" : "") << WithCount(mErrorLines[i].text, mErrorLines[i].count);
    if (mErrorListFull)
        file << (mErrorLines.empty() ? "" : "\n") << kErrorListFull;
}
