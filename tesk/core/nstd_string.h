// nstd::basic_string: the engine's copy-on-write string of 8-bit characters (UTF-8 text).
#pragma once

#include "tesk/core/CowStringStorage.h"
#include "tesk/core/allocator.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace nstd {

// Compares n bytes as unsigned values (memcmp semantics); returns -1, 0 or 1. Equal
// 4-byte words are skipped a word at a time.
inline int CompareBytes(const void* a, const void* b, std::size_t n)
{
    const unsigned char* p = static_cast<const unsigned char*>(a);
    const unsigned char* q = static_cast<const unsigned char*>(b);
    for (; n >= 4; n -= 4, p += 4, q += 4) {
        uint32_t x;
        uint32_t y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, q, 4);
        if (x != y)
            break;
    }
    for (; n != 0; --n, ++p, ++q) {
        if (*p != *q)
            return *p < *q ? -1 : 1;
    }
    return 0;
}

template <class Char, class Traits = std::char_traits<Char>, class Alloc = tesk::allocator<Char>,
          class Storage = CowStringStorage<Char, Alloc>>
class basic_string {
    static_assert(sizeof(Char) == 1, "the engine string holds 8-bit characters");

public:
    using value_type = Char;
    using traits_type = Traits;
    using size_type = std::size_t;
    using const_iterator = const Char*;
    using iterator = const_iterator;
    using view_type = std::basic_string_view<Char, Traits>;

    // "Not found": the all-ones size value.
    static constexpr size_type npos = static_cast<size_type>(-1);

    basic_string() noexcept = default;
    // length <= capacity; capacity 0 gives the empty representation.
    basic_string(size_type length, size_type capacity, const Char* source)
        : mStorage(Storage::Allocate(length, capacity, source))
    {
    }
    basic_string(const Char* text) : basic_string(text, Traits::length(text)) {}
    basic_string(const Char* chars, size_type n) : basic_string(n, n, chars) {}
    explicit basic_string(view_type text) : basic_string(text.data(), text.size()) {}
    explicit basic_string(const std::basic_string<Char, Traits>& text)
        : basic_string(text.data(), text.size())
    {
    }
    basic_string(const basic_string&) noexcept = default;
    basic_string(basic_string&& other) noexcept { mStorage.Swap(other.mStorage); }
    ~basic_string() = default;

    basic_string& operator=(const basic_string& other) noexcept = default;
    basic_string& operator=(basic_string&& other) noexcept
    {
        basic_string moved(std::move(other));
        mStorage.Swap(moved.mStorage);
        return *this;
    }
    basic_string& operator=(const Char* text) { return Assign(text); }

    // --- Size and access ---
    size_type size() const noexcept { return Rep()->Length(); }
    size_type length() const noexcept { return size(); }
    size_type capacity() const noexcept { return Rep()->Capacity(); }
    bool empty() const noexcept { return size() == 0; }
    const Char* c_str() const noexcept { return Rep()->Text(); }
    const Char* data() const noexcept { return Rep()->Text(); }
    const_iterator begin() const noexcept { return Rep()->Text(); }
    const_iterator end() const noexcept { return Rep()->dataEnd; }
    Char operator[](size_type i) const noexcept { return Rep()->Text()[i]; }
    Char front() const noexcept { return *begin(); }
    Char back() const noexcept { return end()[-1]; }
    view_type view() const noexcept { return view_type(data(), size()); }
    std::basic_string<Char, Traits> str() const { return std::basic_string<Char, Traits>(data(), size()); }
    // True when both strings hold the same representation (a copy that nobody wrote to).
    bool SharesWith(const basic_string& other) const noexcept { return Rep() == other.Rep(); }

    // Makes the representation private and returns a writable pointer to byte i.
    Char* At(size_type i)
    {
        mStorage.MakeUnique();
        return Rep()->Text() + i;
    }

    // --- Assignment ---
    basic_string& Assign(const Char* chars, size_type n)
    {
        mStorage.MakeUnique();
        size_type length = size();
        if (n > length) {
            std::memmove(Rep()->Text(), chars, length);
            return Append(chars + length, chars + n);
        }
        if (n != 0)
            std::memmove(Rep()->Text(), chars, n);
        Resize(n);
        return *this;
    }
    basic_string& Assign(const Char* text) { return Assign(text, Traits::length(text)); }

    // min(n, length - pos) bytes starting at pos; pos past the end gives an empty string.
    basic_string SubString(size_type pos, size_type n = npos) const
    {
        size_type length = size();
        if (pos > length)
            pos = length;
        n = std::min(n, length - pos);
        if (n == length)
            return *this;
        return basic_string(n, n, data() + pos);
    }

    // --- Appending and editing; each makes the representation private first ---
    basic_string& Append(const Char* first, const Char* last)
    {
        if (first == last)
            return *this;
        size_type count = static_cast<size_type>(last - first);
        size_type offset = OffsetInside(first);
        mStorage.Reserve(size() + count);
        if (offset != npos)
            first = Rep()->Text() + offset;
        typename Storage::Rep* rep = Rep();
        std::memmove(rep->dataEnd, first, count);
        rep->dataEnd += count;
        *rep->dataEnd = Char();
        return *this;
    }
    basic_string& Append(const Char* text) { return Append(text, text + Traits::length(text)); }
    basic_string& Append(const Char* chars, size_type n) { return Append(chars, chars + n); }
    basic_string& Append(const basic_string& other) { return Append(other.begin(), other.end()); }
    basic_string& Append(view_type text) { return Append(text.data(), text.data() + text.size()); }

    // Appends one byte; a full representation first grows to twice its capacity (an empty
    // string starts at 2).
    void PushBack(Char c)
    {
        size_type length = size();
        if (mStorage.IsShared() || length == capacity())
            mStorage.Reserve(std::max<size_type>(2 * length, 1));
        typename Storage::Rep* rep = Rep();
        *rep->dataEnd++ = c;
        *rep->dataEnd = Char();
    }

    basic_string& operator+=(const basic_string& other) { return Append(other); }
    basic_string& operator+=(const Char* text) { return Append(text); }
    basic_string& operator+=(Char c)
    {
        PushBack(c);
        return *this;
    }

    basic_string& Insert(size_type pos, const Char* chars, size_type n) { return Replace(pos, 0, chars, n); }
    basic_string& Insert(size_type pos, const basic_string& other) { return Insert(pos, other.data(), other.size()); }

    // Builds the result in a new string, so chars may point into this string.
    basic_string& Replace(size_type pos, size_type count, const Char* chars, size_type n)
    {
        size_type length = size();
        pos = std::min(pos, length);
        count = std::min(count, length - pos);
        basic_string result;
        result.Reserve(length + n - count);
        result.Append(data(), data() + pos);
        result.Append(chars, chars + n);
        result.Append(data() + pos + count, data() + length);
        mStorage.Swap(result.mStorage);
        return *this;
    }

    // Removes n bytes at pos (n clipped to the end); nothing happens at or past the end.
    basic_string& Erase(size_type pos, size_type n = npos)
    {
        size_type length = size();
        if (pos >= length)
            return *this;
        return EraseRange(pos, pos + std::min(n, length - pos));
    }

    // Removes the bytes [first, last). Erasing everything keeps the capacity.
    basic_string& EraseRange(size_type first, size_type last)
    {
        size_type length = size();
        last = std::min(last, length);
        if (first >= last)
            return *this;
        size_type tail = length - last;
        if (first == 0 && tail == 0) {
            mStorage.MakeUnique();
            typename Storage::Rep* rep = Rep();
            rep->dataEnd = rep->Text();
            *rep->dataEnd = Char();
            return *this;
        }
        if (tail != 0) {
            mStorage.MakeUnique();
            Char* text = Rep()->Text();
            std::memmove(text + first, text + last, tail);
        }
        Resize(first + tail);
        return *this;
    }

    // Returns where the removed range began, in the possibly new representation.
    const_iterator Erase(const_iterator first, const_iterator last)
    {
        size_type offset = static_cast<size_type>(first - begin());
        EraseRange(offset, static_cast<size_type>(last - begin()));
        return begin() + offset;
    }

    // Sets the length to n; bytes gained by growing are not initialised.
    void Resize(size_type n)
    {
        if (mStorage.IsShared() || n > capacity())
            mStorage.Reserve(n);
        typename Storage::Rep* rep = Rep();
        if (rep->IsEmptyRep())
            return;
        rep->dataEnd = rep->Text() + n;
        *rep->dataEnd = Char();
    }

    // Guarantees a private representation with capacity >= n.
    void Reserve(size_type n) { mStorage.Reserve(n); }

    // Length 0; keeps a private representation's capacity.
    void clear() { EraseRange(0, size()); }

    void swap(basic_string& other) noexcept { mStorage.Swap(other.mStorage); }

    // --- Searching; positions are byte indices, npos when not found ---
    size_type find(const Char* chars, size_type pos, size_type n) const
    {
        size_type length = size();
        if (n == 0)
            return pos <= length ? pos : npos;
        const Char* text = data();
        for (size_type start = pos; start <= length && n <= length - start; ++start) {
            if (std::memcmp(text + start, chars, n) == 0)
                return start;
        }
        return npos;
    }
    size_type find(const Char* text, size_type pos = 0) const { return find(text, pos, Traits::length(text)); }
    size_type find(const basic_string& other, size_type pos = 0) const { return find(other.data(), pos, other.size()); }
    size_type find(Char c, size_type pos = 0) const { return find(&c, pos, 1); }

    size_type RFind(const Char* chars, size_type pos, size_type n) const
    {
        size_type length = size();
        if (n > length)
            return npos;
        if (n == 0)
            return std::min(pos, length);
        const Char* text = data();
        for (size_type start = std::min(pos, length - n) + 1; start-- > 0;) {
            if (text[start] == chars[0] && std::memcmp(text + start + 1, chars + 1, n - 1) == 0)
                return start;
        }
        return npos;
    }
    size_type RFind(const Char* text, size_type pos = npos) const { return RFind(text, pos, Traits::length(text)); }
    size_type RFind(const basic_string& other, size_type pos = npos) const { return RFind(other.data(), pos, other.size()); }
    size_type RFind(Char c, size_type pos = npos) const { return RFind(&c, pos, 1); }

    size_type FindFirstOf(const Char* chars, size_type pos, size_type n) const
    {
        size_type length = size();
        if (pos > length || n == 0)
            return npos;
        const Char* text = data();
        for (size_type i = pos; i < length; ++i) {
            if (std::memchr(chars, text[i], n) != nullptr)
                return i;
        }
        return npos;
    }
    size_type FindFirstOf(const Char* text, size_type pos = 0) const { return FindFirstOf(text, pos, Traits::length(text)); }

    bool StartsWith(view_type prefix) const noexcept { return view().substr(0, prefix.size()) == prefix; }
    bool EndsWith(view_type suffix) const noexcept
    {
        return size() >= suffix.size() && view().substr(size() - suffix.size()) == suffix;
    }

    // --- Comparison: unsigned bytes over the common prefix, then the shorter is less ---
    int Compare(const Char* text) const { return CompareSpans(data(), size(), text, Traits::length(text)); }
    int Compare(size_type pos, size_type n, const basic_string& other) const
    {
        size_type length = size();
        pos = std::min(pos, length);
        return CompareSpans(data() + pos, std::min(n, length - pos), other.data(), other.size());
    }
    int Compare(const basic_string& other) const { return Compare(0, size(), other); }

    friend bool operator==(const basic_string& a, const basic_string& b)
    {
        return a.SharesWith(b) || a.Compare(0, a.size(), b) == 0;
    }
    friend bool operator==(const basic_string& a, const Char* b) { return a.Compare(b) == 0; }
    friend bool operator<(const basic_string& a, const basic_string& b) { return a.Compare(0, a.size(), b) < 0; }
    friend bool operator>(const basic_string& a, const basic_string& b) { return b < a; }
    friend bool operator<=(const basic_string& a, const basic_string& b) { return !(b < a); }
    friend bool operator>=(const basic_string& a, const basic_string& b) { return !(a < b); }

    // --- Concatenation: reserves the summed length once, then appends both parts ---
    friend basic_string operator+(const basic_string& a, const basic_string& b)
    {
        return Concat(a.data(), a.size(), b.data(), b.size());
    }
    friend basic_string operator+(const basic_string& a, const Char* b)
    {
        return Concat(a.data(), a.size(), b, Traits::length(b));
    }
    friend basic_string operator+(const Char* a, const basic_string& b)
    {
        return Concat(a, Traits::length(a), b.data(), b.size());
    }
    friend basic_string operator+(const basic_string& a, Char c)
    {
        basic_string result(a);
        result.PushBack(c);
        return result;
    }

private:
    typename Storage::Rep* Rep() const noexcept { return mStorage.Get(); }

    // Offset of p when it points into this string's text, else npos.
    size_type OffsetInside(const Char* p) const noexcept
    {
        std::less_equal<const Char*> notAfter;
        if (notAfter(begin(), p) && notAfter(p, end()))
            return static_cast<size_type>(p - begin());
        return npos;
    }

    static int CompareSpans(const Char* a, size_type n, const Char* b, size_type m)
    {
        int result = CompareBytes(a, b, std::min(n, m));
        if (result != 0)
            return result;
        return n < m ? -1 : (n > m ? 1 : 0);
    }

    static basic_string Concat(const Char* a, size_type n, const Char* b, size_type m)
    {
        basic_string result;
        result.Reserve(n + m);
        result.Append(a, a + n);
        result.Append(b, b + m);
        return result;
    }

    Storage mStorage;
};

using string = basic_string<char>;
static_assert(sizeof(string) == sizeof(void*), "a string is one pointer: a copy costs one atomic increment");

// Same length and same bytes.
template <class C, class T, class A, class S>
bool EqualsCStr(const basic_string<C, T, A, S>& s, const C* text)
{
    return s.Compare(text) == 0;
}

template <class C, class T, class A, class S>
bool NotEqualsCStr(const basic_string<C, T, A, S>& s, const C* text)
{
    return s.Compare(text) != 0;
}

// A new string of s followed by c; a full capacity doubles as with PushBack.
template <class C, class T, class A, class S>
basic_string<C, T, A, S> ConcatChar(const basic_string<C, T, A, S>& s, C c)
{
    return s + c;
}

// The bytes before the first c; the whole of s (shared) when c does not occur.
template <class C, class T, class A, class S>
basic_string<C, T, A, S> StrBeforeChar(const basic_string<C, T, A, S>& s, C c)
{
    auto pos = s.find(c);
    return pos == s.npos ? s : s.SubString(0, pos);
}

// The bytes after the first c; the whole of s when c does not occur.
template <class C, class T, class A, class S>
basic_string<C, T, A, S> StrAfterChar(const basic_string<C, T, A, S>& s, C c)
{
    auto pos = s.find(c);
    return pos == s.npos ? s : s.SubString(pos + 1);
}

// A copy of s in which each backslash + 'n' pair becomes one newline byte. A replaced
// newline can never start a new pair, so one left-to-right pass finds them all.
template <class C, class T, class A, class S>
basic_string<C, T, A, S> ReplaceEscapedNewlines(const basic_string<C, T, A, S>& s)
{
    static constexpr C kPair[2] = {C('\\'), C('n')};
    auto pos = s.find(kPair, 0, 2);
    if (pos == s.npos)
        return s;
    basic_string<C, T, A, S> result;
    result.Reserve(s.size());
    typename basic_string<C, T, A, S>::size_type from = 0;
    for (; pos != s.npos; pos = s.find(kPair, from, 2)) {
        result.Append(s.data() + from, s.data() + pos);
        result.PushBack(C('\n'));
        from = pos + 2;
    }
    result.Append(s.data() + from, s.data() + s.size());
    return result;
}

// Writes the text to a standard output stream (log and assertion messages).
std::ostream& WriteToStream(std::ostream& stream, const string& s);
std::ostream& operator<<(std::ostream& stream, const string& s);

extern template class basic_string<char>;

} // namespace nstd

template <class C, class T, class A, class S>
struct std::hash<nstd::basic_string<C, T, A, S>> {
    std::size_t operator()(const nstd::basic_string<C, T, A, S>& s) const noexcept
    {
        return std::hash<std::basic_string_view<C, T>>()(s.view());
    }
};
