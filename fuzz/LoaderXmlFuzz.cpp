// libFuzzer target: the XML reader archive and its text value syntax on arbitrary documents.
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/core/VfsTheEnumInfo.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

// Deeper sections are walked no further; the archive refuses beyond its cursor stack anyway.
constexpr int kWalkDepth = 40;

const VFS::TheEnumInfo kNames(0, 3, "none\0one\0two\0three");

// Reads the current value in every form a record can ask for.
void ReadValues(VFS::IOArchive& ar)
{
    VFS::ValueIOStream& s = ar.values();
    nstd::string text;
    VFS::SerializeValue(s, text);
    int quad[4];
    VFS::SerializeIntQuad(s, quad[0], quad[1], quad[2], quad[3]);
    float x = 0, y = 0, z = 0;
    VFS::SerializeFloatTriple(s, x, y, z);
    bool flag = false;
    VFS::SerializeValue(s, flag);
    int named = 0;
    VFS::SerializeEnum(s, kNames, named);
    tesk::vector<int> ints;
    VFS::SerializeValue(s, ints);
    tesk::vector<nstd::string> words;
    VFS::SerializeValue(s, words);
    tesk::vector<char> flags;
    VFS::SerializeValue(s, flags);
}

void Walk(VFS::LoaderXml& ar, int depth)
{
    for (;;) {
        const bool found = ar.enterNextSection();
        if (found) {
            for (const char* name : {"size", "id", "x"}) {
                if (ar.enterAttrib(name))
                    ReadValues(ar);
            }
            VFS::CountSections(ar, "item");
            if (ar.enterTag())
                ReadValues(ar);
            ar.resetSection();
            if (depth < kWalkDepth)
                Walk(ar, depth + 1);
        }
        ar.leaveSection();
        if (!found)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    VFS::LoaderXml ar(in, tesk::vfs::Path("fuzz\\input.xml"));
    if (ar.HasError()) {
        ar.ErrorText();
        return 0;
    }
    Walk(ar, 0);
    return 0;
}
