// StringTable: display texts by id, with "#" + index access and a configurable not-found text.
#pragma once

#include "tesk/core/ContentNames.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/nstd_string.h"
#include "tesk/core/vector.h"

#include <string_view>

namespace Fendle {
class XMLParser;
class XMLElement;
}

// Ids compare without regard to ASCII letter case. A missing id yields the not-found
// text (followed by the id unless the table says otherwise), so a missing translation
// shows on screen instead of failing.
class StringTable : public Ovek::GCRefable {
public:
    StringTable() = default;

    // Reads one "StringTable" element from the parser's position. False on a stray tag,
    // comment or instruction inside the table, or at the end of the file; the entries
    // read before that stay. The parser is switched to return comments and instructions.
    bool Load(Fendle::XMLParser& parser);

    // "#" followed by a digit indexes the texts directly; else the id's text index, or -1.
    int FindIndex(const char* id) const;
    int FindIndex(const nstd::string& id) const { return FindIndex(id.c_str()); }

    nstd::string Get(const char* id) const;
    nstd::string Get(const nstd::string& id) const { return Get(id.c_str()); }
    nstd::string GetString(const nstd::string& id) const { return Get(id.c_str()); }
    // The same, for an id a reader requires: one the table lacks is told once per file and
    // id as a name that names nothing, at namedIn and line (the content file that names it;
    // the table's own file when none is given), and the not-found text serves. A table that
    // was not read whole (told missing or damaged) tells nothing more of the ids it lost.
    nstd::string Require(const nstd::string& id, std::string_view namedIn = {}, int line = 0) const;
    // The lookup of a name resolver (tesk/core/ContentNames.h) for an id a content file names:
    // kFound, kMissing (where: which table it was sought in) or, for a table not read whole,
    // kUnsound (the table was told).
    tesk::NameFound LookUp(const nstd::string& id, std::string& where) const;
    // The file the table was read from, as the content names it; empty before.
    const nstd::string& File() const { return mFile; }
    // Whether the table was read whole (not told missing or damaged).
    bool ReadWhole() const { return mReadWhole; }

    // Appends a text; an empty id stores it without an id, reachable by "#" only.
    // Returns the number of texts afterwards.
    int Add(const nstd::string& text, const nstd::string& id);
    // Trims both lists to their contents and sorts the ids.
    void Finish();

    int Size() const { return static_cast<int>(mTexts.size()); }

private:
    struct Pair {
        nstd::string id;
        int index = 0;
    };

    // Room reserved before a table's entries are read.
    static constexpr int kReservedEntries = 256;

    bool LoadEntries(Fendle::XMLParser& parser);
    void ReadTableAttributes(const Fendle::XMLElement& element, const Fendle::XMLParser& parser);
    void Sort();
    int FindById(const char* id) const;

    nstd::string mFile;
    bool mReadWhole = false;
    nstd::string mNotFound;
    nstd::string mEmptyId;
    bool mAddIdToNotFound = true;
    tesk::vector<nstd::string> mTexts;
    int mUnsorted = 0;
    tesk::vector<Pair> mPairs;
};
