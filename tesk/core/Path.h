// The path value of the virtual file system: normalised text with '\' separators, a
// native flag, a flag for a leading "./" and a count of unresolved leading "../".
#pragma once

#include <cstdint>
#include <memory>

#include "tesk/core/nstd_string.h"

namespace tesk::vfs {

class PathBuilder;
class PathExpr;

class Path
{
public:
    // The longest path text; longer texts give an empty Path.
    static constexpr size_t kMaxLength = 2047;
    // The up-count is kept in 6 bits; more unresolved "../" saturate here.
    static constexpr int kMaxUpCount = 63;

    Path() : mNative(0), mDot(0), mUp(0) {}
    Path(const char* text, bool native = false);
    Path(const nstd::string& text, bool native = false);
    Path(const PathExpr& expression);

    const nstd::string& Text() const { return mText; }
    const char* c_str() const { return mText.c_str(); }
    bool empty() const { return mText.empty(); }
    bool IsNative() const { return mNative != 0; }
    bool HasDotPrefix() const { return mDot != 0; }
    int UpCount() const { return mUp; }

    // The containing folder: the text before the last separator. A path without a
    // folder part gives an empty Path; the flags and the up-count stay.
    Path Folder() const;

private:
    friend class PathBuilder;

    nstd::string mText;
    unsigned char mNative : 1;
    unsigned char mDot : 1;
    unsigned char mUp : 6;
};

// A path expression, evaluated left to right as it is written: a / b appends b after
// one separator, a + b appends b directly ("objs" + ".xml" is "objs.xml"). Leading
// "./" and "../" of each piece are interpreted; "." and ".." further inside are kept.
class PathExpr
{
public:
    explicit PathExpr(const Path& first);
    PathExpr(PathExpr&&) noexcept;
    PathExpr& operator=(PathExpr&&) noexcept;
    ~PathExpr();

    PathExpr& Join(const char* text);
    PathExpr& Join(const nstd::string& text);
    PathExpr& Join(const Path& path);
    PathExpr& Concat(const char* text);
    PathExpr& Concat(const nstd::string& text);
    PathExpr& Concat(const Path& path);

    Path Evaluate() const;

private:
    std::unique_ptr<PathBuilder> mBuilder;
};

PathExpr operator/(const Path& a, const char* b);
PathExpr operator/(const Path& a, const nstd::string& b);
PathExpr operator/(const Path& a, const Path& b);
PathExpr operator/(PathExpr&& a, const char* b);
PathExpr operator/(PathExpr&& a, const nstd::string& b);
PathExpr operator/(PathExpr&& a, const Path& b);
PathExpr operator+(const Path& a, const char* b);
PathExpr operator+(const Path& a, const nstd::string& b);
PathExpr operator+(PathExpr&& a, const char* b);
PathExpr operator+(PathExpr&& a, const nstd::string& b);

} // namespace tesk::vfs
