// Host files: the SQFILE functions over C stdio, the SQFile stream, and loading scripts from streams.
#include "sqstdfile.h"

#include <cstdio>
#include <cstring>

extern "C" {

// A folder opens like a file on this host and reads as empty (loading one runs an empty script).
SQFILE sqstd_fopen(const SQChar *path, const SQChar *mode) { return std::fopen(path, mode); }

SQInteger sqstd_fread(SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file) {
    return static_cast<SQInteger>(std::fread(buffer, static_cast<size_t>(size), static_cast<size_t>(count), static_cast<FILE *>(file)));
}

SQInteger sqstd_fwrite(const SQUserPointer buffer, SQInteger size, SQInteger count, SQFILE file) {
    return static_cast<SQInteger>(std::fwrite(buffer, static_cast<size_t>(size), static_cast<size_t>(count), static_cast<FILE *>(file)));
}

SQInteger sqstd_fseek(SQFILE file, SQInteger offset, SQInteger origin) {
    int whence;
    switch (origin) {
    case SQ_SEEK_CUR: whence = SEEK_CUR; break;
    case SQ_SEEK_END: whence = SEEK_END; break;
    case SQ_SEEK_SET: whence = SEEK_SET; break;
    default: return -1;
    }
    return std::fseek(static_cast<FILE *>(file), static_cast<long>(offset), whence);
}

SQInteger sqstd_ftell(SQFILE file) { return std::ftell(static_cast<FILE *>(file)); }
SQInteger sqstd_fflush(SQFILE file) { return std::fflush(static_cast<FILE *>(file)); }
SQInteger sqstd_fclose(SQFILE file) { return std::fclose(static_cast<FILE *>(file)); }
SQInteger sqstd_feof(SQFILE file) { return std::feof(static_cast<FILE *>(file)); }

}  // extern "C"

bool SQFile::Open(const SQChar *path, const SQChar *mode) {
    Close();
    ++hostCalls_;
    handle_ = sqstd_fopen(path, mode);
    owns_ = handle_ != nullptr;
    last_ = LastOp::None;
    return handle_ != nullptr;
}

void SQFile::Close() {
    if (handle_ && owns_) {
        ++hostCalls_;
        sqstd_fclose(handle_);
        handle_ = nullptr;
        owns_ = false;
    }
    if (account_) {
        sq_giveopenfile(account_);
        account_ = nullptr;
    }
}

void SQFile::switchTo(LastOp op) {
    if (last_ != LastOp::None && last_ != op) {
        ++hostCalls_;
        sqstd_fseek(handle_, 0, SQ_SEEK_CUR);
    }
    last_ = op;
}

SQInteger SQFile::Read(void *buffer, SQInteger size) {
    switchTo(LastOp::Read);
    return sqstd_fread(buffer, 1, size, handle_);
}

SQInteger SQFile::Write(void *buffer, SQInteger size) {
    switchTo(LastOp::Write);
    return sqstd_fwrite(const_cast<void *>(buffer), 1, size, handle_);
}

SQInteger SQFile::Flush() {
    ++hostCalls_;
    return sqstd_fflush(handle_);
}

SQInteger SQFile::Tell() {
    ++hostCalls_;
    return sqstd_ftell(handle_);
}

SQInteger SQFile::Len() {
    SQInteger here = Tell();
    hostCalls_ += 2;
    if (here < 0 || sqstd_fseek(handle_, 0, SQ_SEEK_END) != 0) return -1;
    SQInteger len = Tell();
    sqstd_fseek(handle_, here, SQ_SEEK_SET);
    last_ = LastOp::None;
    return len;
}

SQInteger SQFile::Seek(SQInteger offset, SQInteger origin) {
    last_ = LastOp::None;
    ++hostCalls_;
    return sqstd_fseek(handle_, offset, origin) == 0 ? 0 : -1;
}

// At the end when the pointer is at the length; a stream without a length (a pipe or a
// terminal) is at the end once a read has run into it.
bool SQFile::EOS() {
    SQInteger len = Len();
    if (len < 0) return sqstd_feof(handle_) != 0;
    return Tell() >= len;
}

namespace sqstd {
namespace {

constexpr size_t kSourceBuffer = 4096;
constexpr unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

// Buffered bytes of a stream; the first bytes can be looked at before anyone consumes them.
class SourceReader {
public:
    explicit SourceReader(SQStream &stream) : stream_(stream) {}

    // Makes at least n bytes visible unless the stream ends first; returns how many are.
    size_t peek(size_t n) {
        while (len_ - pos_ < n) {
            if (pos_ > 0) {
                std::memmove(buf_, buf_ + pos_, len_ - pos_);
                len_ -= pos_;
                pos_ = 0;
            }
            SQInteger got = stream_.Read(buf_ + len_, static_cast<SQInteger>(sizeof buf_ - len_));
            if (got <= 0) break;
            len_ += static_cast<size_t>(got);
        }
        return len_ - pos_;
    }
    const unsigned char *data() const { return buf_ + pos_; }
    void skip(size_t n) { pos_ += n; }

    size_t read(void *dest, size_t size) {
        unsigned char *out = static_cast<unsigned char *>(dest);
        size_t done = 0;
        while (done < size) {
            if (pos_ == len_ && peek(1) == 0) break;
            size_t n = len_ - pos_ < size - done ? len_ - pos_ : size - done;
            std::memcpy(out + done, buf_ + pos_, n);
            pos_ += n;
            done += n;
        }
        return done;
    }

    static SQInteger lexFeed(SQUserPointer up) {
        SourceReader *r = static_cast<SourceReader *>(up);
        unsigned char c;
        return r->read(&c, 1) == 1 ? c : 0;
    }

    static SQInteger closureFeed(SQUserPointer up, SQUserPointer dest, SQInteger size) {
        if (size <= 0) return 0;
        size_t n = static_cast<SourceReader *>(up)->read(dest, static_cast<size_t>(size));
        return n > 0 ? static_cast<SQInteger>(n) : -1;
    }

private:
    SQStream &stream_;
    unsigned char buf_[kSourceBuffer];
    size_t pos_ = 0;
    size_t len_ = 0;
};

}  // namespace

SQRESULT LoadStream(HSQUIRRELVM v, SQStream &stream, const SQChar *sourceName, SQBool printerror) {
    SourceReader reader(stream);
    size_t visible = reader.peek(3);
    // Byte code and source alike are charged to the running script as they are read.
    if (visible >= 2 && reader.data()[0] == (SQ_BYTECODE_STREAM_TAG & 0xFF) &&
        reader.data()[1] == (SQ_BYTECODE_STREAM_TAG >> 8))
        return sq_readclosure(v, SourceReader::closureFeed, &reader);
    if (visible >= 3 && std::memcmp(reader.data(), kUtf8Mark, 3) == 0) reader.skip(3);
    // The compiler charges the source as it reads it (its reading included).
    return sq_compile(v, SourceReader::lexFeed, &reader, sourceName, printerror);
}

}  // namespace sqstd
