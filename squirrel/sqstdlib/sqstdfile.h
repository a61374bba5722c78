// A stream over a host file handle (SQFILE), and loading scripts from any stream.
#ifndef SQSTDFILE_H
#define SQSTDFILE_H

#include "sqstdio.h"
#include "sqstdstream.h"

class SQFile : public SQStream {
public:
    SQFile(SQFILE handle, bool owns) : handle_(handle), owns_(owns) {}
    ~SQFile() override { Close(); }
    SQFile(const SQFile &) = delete;
    SQFile &operator=(const SQFile &) = delete;

    bool Open(const SQChar *path, const SQChar *mode);
    // The owned handle is one of the open files counted for the state of `account`
    // (sq_takeopenfile, already taken); closing it gives it back.
    void CountIn(HSQMEMORYACCOUNT account) { account_ = account; }
    // Closes the handle when this stream owns it; a borrowed handle (a standard stream)
    // stays open and usable.
    void Close();
    SQFILE Handle() const { return handle_; }

    SQInteger Read(void *buffer, SQInteger size) override;
    SQInteger Write(void *buffer, SQInteger size) override;
    SQInteger Flush() override;
    SQInteger Tell() override;
    SQInteger Len() override;
    SQInteger Seek(SQInteger offset, SQInteger origin) override;
    bool IsValid() override { return handle_ != nullptr; }
    bool EOS() override;
    SQInteger TakeHostCalls() override {
        SQInteger n = hostCalls_;
        hostCalls_ = 0;
        return n;
    }

private:
    enum class LastOp { None, Read, Write };
    // C streams need a positioning call between a write and a following read, or the reverse.
    void switchTo(LastOp op);

    SQFILE handle_;
    bool owns_;
    HSQMEMORYACCOUNT account_ = nullptr;
    LastOp last_ = LastOp::None;
    SQInteger hostCalls_ = 0;
};

namespace sqstd {

// Compiles the script text, or reads the compiled closure, that the stream holds and
// pushes the closure. A leading UTF-8 byte order mark is skipped.
SQRESULT LoadStream(HSQUIRRELVM v, SQStream &stream, const SQChar *sourceName, SQBool printerror);

}  // namespace sqstd

#endif
