// The one symmetric serialisation interface: the same record code reads or writes through it.
#pragma once

#include "tesk/core/VfsIOArchiveBase.h"
#include "tesk/core/VfsValueIOStream.h"

namespace VFS {

// An archive walks a tree of named sections (XML elements). Inside a section a value is
// a named attribute or a tag (a child element's text), transferred through values().
// On a reader every enterSection / enterNextSection is matched by one leaveSection,
// also when it found nothing; an entered value needs no leave of its own.
class IOArchive : public IOArchiveBase {
public:
    // The folder becomes the path's folder when isFile, else the path itself.
    void SetPath(const tesk::vfs::Path& path, bool isFile);

    virtual bool isLoading() const = 0;
    virtual bool isSaving() const { return !isLoading(); }
    virtual bool isBinary() const = 0;
    virtual bool isText() const { return !isBinary(); }

    virtual const char* tagName() const = 0;
    virtual bool atSectionEnd() = 0;
    virtual bool enterSection(const char* name) = 0;
    virtual bool enterNextSection() = 0;
    virtual bool leaveSection() = 0;
    virtual bool enterAttrib(const char* name) = 0;
    virtual bool resetSection() = 0;
    virtual bool enterTag() { return enterTag(nullptr); }
    // Compares with the current section's name the way paths compare (letter case ignored).
    virtual bool isTag(const char* name) const;
    virtual bool enterTag(const char* name) = 0;
    // The current section's own text as the value, never a child's: the elements it holds are
    // not read by it (a reader of content files tells them when the section is left). An
    // archive that keeps no such difference enters the tag of no name.
    virtual bool enterText() { return enterTag(nullptr); }
    virtual ValueIOStream& values() = 0;
    // The 1-based line of the file where the current section's element starts, for reports of
    // what it names; 0 when the archive does not know it (writers, text archives).
    virtual int Line() const { return 0; }
    // Whether the value entered last holds a number or a flag the archive could not make of its
    // text: the archive tells that once at the value's line, with the text, when the value is
    // left, so a reader that finds the value wrong makes no second report of the same fault.
    virtual bool ValueTold() const { return false; }

    // Elements no reader takes (tesk/core/ContentElements.h). A reader takes an element by
    // entering it by name, finding it with isTag or reading it as a tag; one that takes the
    // section it entered through enterNextSection whatever its name says so here. When a taken
    // section is left, each of its children never taken is told once, at its line; the reader
    // goes on. Archives that do not read content files ignore these.
    virtual void TakeSection() {}
    // The current section's children of that name (every child: null) are read elsewhere (by
    // another reader of the file, later, or in another edition): passed over here on purpose.
    // Every child passed over leaves the section out whole: its attributes are passed over too.
    virtual void PassOverChildren(const char* name) { (void)name; }
    // Attributes no reader asks for, the same way: an attribute of a taken section that the
    // reader never entered by name (enterAttrib, found or not) is told once when the reading
    // ends, at the section's line. The current section's attribute of that name (every one:
    // null) is read elsewhere or not wanted in this case: passed over on purpose.
    virtual void PassOverAttribute(const char* name) { (void)name; }
    // Whether leaving a section tells its children never taken (on for a content file's reader;
    // a reader of the player's own files turns it off: they are no content).
    virtual void TellUntaken(bool on) { (void)on; }
};

} // namespace VFS
