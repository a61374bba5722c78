// Building normalised paths: leading "./" and "../" handling, joins and concatenation.
#include "tesk/core/Path.h"

#include <cstring>

#include "tesk/core/PathUtils.h"

namespace tesk::vfs {

// Collects the pieces of a path. A first piece that is already an engine string in
// normal form is shared instead of copied.
class PathBuilder
{
public:
    void AppendText(const char* text, size_t length, const nstd::string* owner);
    void AppendPath(const Path& path);
    void SetGlue() { mGlue = true; }
    Path Finish(bool nativeIfNoPath) const;

private:
    bool Empty() const { return mHasShared ? mShared.empty() : mLength == 0; }
    void Materialize();
    void RemoveComponents(int count);
    void CopyText(const char* text, size_t length);
    void Put(char c);

    // The text is in mShared while mHasShared is set and in mBuffer otherwise. mLength stays 0
    // while the text is shared, so code that reads mLength has to call Materialize first.
    char mBuffer[Path::kMaxLength + 1];
    size_t mLength = 0;
    nstd::string mShared;
    bool mHasShared = false;
    bool mNative = false;
    bool mNativeSet = false;
    bool mDot = false;
    bool mGlue = false;
    bool mOverflow = false;
    int mUp = 0;
};

namespace {

bool StartsWithStep(const char* text, size_t length, const char* step, size_t stepLength)
{
    // The extra byte is the separator after the step, so a bare ".." at the end of a text is not a
    // step and stays as text.
    return length >= stepLength + 1 && std::memcmp(text, step, stepLength) == 0 &&
           IsPathSeparator(text[stepLength]);
}

} // namespace

void PathBuilder::Put(char c)
{
    // Once set, mOverflow is not cleared, so Finish gives an empty text rather than a cut one,
    // even if later steps shorten the buffer.
    if (mLength >= Path::kMaxLength) {
        mOverflow = true;
        return;
    }
    mBuffer[mLength++] = c;
}

void PathBuilder::Materialize()
{
    if (!mHasShared)
        return;
    mHasShared = false;
    mLength = 0;
    for (char c : mShared)
        Put(c);
    mShared = nstd::string();
}

void PathBuilder::RemoveComponents(int count)
{
    for (int i = 0; i < count; ++i) {
        // Steps that find nothing left to remove are counted instead: "a" followed by "../../b"
        // removes "a", adds 2 - 1 = 1 to mUp, and ends as the text "b" with up-count 1.
        if (Empty()) {
            mUp += count - i;
            return;
        }
        Materialize();
        while (mLength > 0 && mBuffer[mLength - 1] != '\\')
            --mLength;
        if (mLength > 0)
            --mLength;
    }
}

void PathBuilder::CopyText(const char* text, size_t length)
{
    // The glue flag covers this piece only: ".xml" glued to "objs" gives "objs.xml", while a plain
    // join puts one '\' between them.
    bool glue = mGlue;
    mGlue = false;
    Materialize();
    if (length > 0 && mLength > 0 && IsPathSeparator(text[0])) {
        ++text;
        --length;
    }
    if (!glue && mLength > 0 && mBuffer[mLength - 1] != '\\')
        Put('\\');
    for (size_t i = 0; i < length; ++i)
        Put(IsPathSeparator(text[i]) ? '\\' : text[i]);
    // A trailing separator is dropped, which also takes back the one put above when the piece is
    // empty.
    if (mLength > 0 && mBuffer[mLength - 1] == '\\')
        --mLength;
}

void PathBuilder::AppendText(const char* text, size_t length, const nstd::string* owner)
{
    if (length == 0)
        return;
    bool skipped = false;
    if (StartsWithStep(text, length, ".", 1)) {
        text += 2;
        length -= 2;
        mDot = skipped = true;
    }
    int ups = 0;
    while (StartsWithStep(text, length, "..", 2)) {
        text += 3;
        length -= 3;
        ++ups;
        skipped = true;
    }
    RemoveComponents(ups);
    // The owner can be shared only when nothing precedes it, no step was skipped from it, it has
    // no '/' to convert and it keeps to the length limit of the buffer.
    if (owner != nullptr && !skipped && Empty() && owner->size() <= Path::kMaxLength &&
        owner->find('/') == nstd::string::npos) {
        mShared = *owner;
        mHasShared = true;
        mGlue = false;
        return;
    }
    CopyText(text, length);
}

void PathBuilder::AppendPath(const Path& path)
{
    RemoveComponents(path.UpCount());
    // The first Path appended decides the native flag; plain text pieces leave it open.
    if (!mNativeSet) {
        mNative = path.IsNative();
        mNativeSet = true;
    }
    if (Empty()) {
        mShared = path.Text();
        mHasShared = true;
        mGlue = false;
        return;
    }
    CopyText(path.Text().data(), path.Text().size());
}

Path PathBuilder::Finish(bool nativeIfNoPath) const
{
    Path result;
    if (!mOverflow)
        result.mText = mHasShared ? mShared : nstd::string(mBuffer, mLength);
    result.mNative = (mNativeSet ? mNative : nativeIfNoPath) ? 1 : 0;
    result.mDot = mDot ? 1 : 0;
    // Clamped before the store because mUp has 6 bits: 64 would be kept as 0.
    result.mUp = static_cast<unsigned char>(mUp > Path::kMaxUpCount ? Path::kMaxUpCount : mUp);
    return result;
}

Path::Path(const char* text, bool native) : Path()
{
    PathBuilder builder;
    // A null text gives an empty Path that still takes the native flag.
    if (text != nullptr)
        builder.AppendText(text, std::strlen(text), nullptr);
    *this = builder.Finish(native);
}

Path::Path(const nstd::string& text, bool native) : Path()
{
    PathBuilder builder;
    builder.AppendText(text.data(), text.size(), &text);
    *this = builder.Finish(native);
}

Path::Path(const PathExpr& expression) : Path(expression.Evaluate()) {}

Path Path::Folder() const
{
    // The loop stops just past the last separator: for "a\b\c" sep is 4 and the folder text is
    // "a\b". 0 means there is no separator.
    size_t sep = mText.size();
    while (sep > 0 && !IsPathSeparator(mText[sep - 1]))
        --sep;
    if (sep == 1)
        return *this;  // only a leading separator: the path is its own folder
    Path folder(*this);
    folder.mText = sep == 0 ? nstd::string() : mText.SubString(0, sep - 1);
    return folder;
}

PathExpr::PathExpr(const Path& first) : mBuilder(std::make_unique<PathBuilder>())
{
    mBuilder->AppendPath(first);
}

// Defaulted here because unique_ptr needs the complete PathBuilder to destroy it, and the header
// only declares that class. A moved-from expression has no builder and must not be joined or
// evaluated.
PathExpr::PathExpr(PathExpr&&) noexcept = default;
PathExpr& PathExpr::operator=(PathExpr&&) noexcept = default;
PathExpr::~PathExpr() = default;

PathExpr& PathExpr::Join(const char* text)
{
    mBuilder->AppendText(text, std::strlen(text), nullptr);
    return *this;
}

PathExpr& PathExpr::Join(const nstd::string& text)
{
    mBuilder->AppendText(text.data(), text.size(), &text);
    return *this;
}

PathExpr& PathExpr::Join(const Path& path)
{
    mBuilder->AppendPath(path);
    return *this;
}

PathExpr& PathExpr::Concat(const char* text)
{
    mBuilder->SetGlue();
    return Join(text);
}

PathExpr& PathExpr::Concat(const nstd::string& text)
{
    mBuilder->SetGlue();
    return Join(text);
}

PathExpr& PathExpr::Concat(const Path& path)
{
    mBuilder->SetGlue();
    return Join(path);
}

Path PathExpr::Evaluate() const
{
    return mBuilder->Finish(false);
}

// Join returns an lvalue reference and PathExpr cannot be copied, so std::move is needed to return
// the result. The PathExpr&& overloads pass one builder along a chain such as a / b / c instead of
// making a new one for each step.
PathExpr operator/(const Path& a, const char* b) { return std::move(PathExpr(a).Join(b)); }
PathExpr operator/(const Path& a, const nstd::string& b) { return std::move(PathExpr(a).Join(b)); }
PathExpr operator/(const Path& a, const Path& b) { return std::move(PathExpr(a).Join(b)); }
PathExpr operator/(PathExpr&& a, const char* b) { return std::move(a.Join(b)); }
PathExpr operator/(PathExpr&& a, const nstd::string& b) { return std::move(a.Join(b)); }
PathExpr operator/(PathExpr&& a, const Path& b) { return std::move(a.Join(b)); }
PathExpr operator+(const Path& a, const char* b) { return std::move(PathExpr(a).Concat(b)); }
PathExpr operator+(const Path& a, const nstd::string& b) { return std::move(PathExpr(a).Concat(b)); }
PathExpr operator+(PathExpr&& a, const char* b) { return std::move(a.Concat(b)); }
PathExpr operator+(PathExpr&& a, const nstd::string& b) { return std::move(a.Concat(b)); }

} // namespace tesk::vfs
