// A C++ host that uses the parts of the public headers a C host cannot: the stream interface that
// blobs and files implement, reached through the stream class's type tag, and a stream class of
// the host's own. It also uses the configuration's print formats and raw object value.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <squirrel.h>
#include <sqstdaux.h>
#include <sqstdblob.h>
#include <sqstdio.h>
#include <sqstdstring.h>

namespace {

// A fixed buffer that counts what is written to it.
class CountingStream : public SQStream {
 public:
    SQInteger Read(void *buffer, SQInteger size) override {
        SQInteger n = size < len_ - pos_ ? size : len_ - pos_;
        std::memcpy(buffer, data_ + pos_, static_cast<size_t>(n));
        pos_ += n;
        return n;
    }
    SQInteger Write(void *buffer, SQInteger size) override {
        SQInteger n = size < static_cast<SQInteger>(sizeof(data_)) - pos_ ? size : static_cast<SQInteger>(sizeof(data_)) - pos_;
        std::memcpy(data_ + pos_, buffer, static_cast<size_t>(n));
        pos_ += n;
        if (pos_ > len_) len_ = pos_;
        written_ += n;
        return n;
    }
    SQInteger Flush() override { return 0; }
    SQInteger Tell() override { return pos_; }
    SQInteger Len() override { return len_; }
    SQInteger Seek(SQInteger offset, SQInteger origin) override {
        SQInteger to = origin == SQ_SEEK_SET ? offset : origin == SQ_SEEK_CUR ? pos_ + offset : len_ + offset;
        if (to < 0 || to > len_) return -1;
        pos_ = to;
        return 0;
    }
    bool IsValid() override { return true; }
    bool EOS() override { return pos_ >= len_; }
    SQInteger written() const { return written_; }

 private:
    char data_[64] = {};
    SQInteger pos_ = 0, len_ = 0, written_ = 0;
};

void Print(HSQUIRRELVM SQ_UNUSED_ARG(v), const SQChar *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    scvprintf(stdout, fmt, args);
    va_end(args);
}

SQInteger Fail(HSQUIRRELVM v) { return sqstd_throwerrorf(v, _SC("failed with %d and %s"), 7, _SC("text")); }

}  // namespace

int main() {
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, Print, Print);
    sq_pushroottable(v);
    sqstd_register_bloblib(v);

    // A blob's stream, written by the host and read by a script.
    SQUserPointer data = sqstd_createblob(v, 0);
    SQUserPointer up = nullptr;
    if (!data || SQ_FAILED(sq_getinstanceup(v, -1, &up, reinterpret_cast<SQUserPointer>(SQSTD_STREAM_TYPE_TAG), SQFalse))) {
        std::printf("no stream\n");
        return 1;
    }
    SQStream *stream = static_cast<SQStream *>(up);
    char hello[] = "hello";
    stream->Write(hello, 5);
    std::printf("blob stream: len " _PRINT_INT_FMT " tell " _PRINT_INT_FMT " eos %d\n", stream->Len(), stream->Tell(),
                stream->EOS() ? 1 : 0);
    sq_pushstring(v, _SC("b"), -1);
    sq_push(v, -2);
    sq_newslot(v, 1, SQFalse);
    sq_pop(v, 1);

    // A host stream of its own, used through the interface.
    CountingStream own;
    SQStream *base = &own;
    char abc[] = "abc";
    base->Write(abc, 3);
    base->Seek(0, SQ_SEEK_SET);
    char back[4] = {};
    base->Read(back, 3);
    std::printf("own stream: %s written " _PRINT_INT_FMT "\n", back, own.written());

    sqstd_seterrorhandlers(v);
    sq_pushstring(v, _SC("fail"), -1);
    sq_newclosure(v, Fail, 0);
    sq_newslot(v, 1, SQFalse);
    const SQChar *src = _SC("b.seek(0); local s = \"\"; while (!b.eos()) s += b.readn('c').tochar();\n"
                            "print(s + \" \" + b.len() + \"\\n\"); try { fail(); } catch (e) { print(e + \"\\n\"); }");
    if (SQ_SUCCEEDED(sq_compilebuffer(v, src, static_cast<SQInteger>(std::strlen(src)), _SC("host"), SQTrue))) {
        sq_pushroottable(v);
        sq_call(v, 1, SQFalse, SQTrue);
        sq_pop(v, 1);
    }

    SQObject raw;
    raw._type = OT_INTEGER;
    raw._unVal.raw = static_cast<SQRawObjectVal>(0);
    raw._unVal.nInteger = 42;
    std::printf("raw %" _PRINT_INT_PREC "d\n", raw._unVal.nInteger);
    sq_pop(v, 1);
    sq_close(v);
    return 0;
}
