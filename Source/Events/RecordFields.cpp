// The attribute access behind the records' field tables.
#include "Events/RecordFields.h"

#include "tesk/core/VfsSerialize.h"

namespace RecordFieldAccess {

void ReadContent(VFS::IOArchive& ar, const char* name, nstd::string& value, const tesk::NameKind& kind,
                 const nstd::string& scope)
{
    // The view borrows the characters of scope without copying them; the temporary string
    // ReadContentFields may pass lives until this call returns.
    VFS::ReadNameAttr(ar, name, kind, value, std::string_view(scope.c_str(), scope.size()));
}

void ReadContent(VFS::IOArchive& ar, const char* name, float& value) { VFS::TryReadFloatAttr(ar, name, value); }

void ReadContent(VFS::IOArchive& ar, const char* name, int32_t& value) { VFS::TryReadIntAttr(ar, name, value); }

void ReadContent(VFS::IOArchive& ar, const char* name, bool& value) { VFS::TryReadBoolAttr(ar, name, value); }

void Serialize(VFS::IOArchive& ar, const char* name, nstd::string& value)
{
    // Texts have no fallback parameter: their saved default is fixed to the empty string, built
    // once here.
    static const nstd::string kEmpty;
    VFS::SerializeAttr(ar, name, value, kEmpty);
}

void Serialize(VFS::IOArchive& ar, const char* name, float& value, float fallback)
{
    VFS::SerializeAttr(ar, name, value, fallback);
}

void Serialize(VFS::IOArchive& ar, const char* name, int32_t& value, int32_t fallback)
{
    // The integer overload of Field sets no savedDefault, so SerializeSavedFields passes 0 here.
    VFS::SerializeAttr(ar, name, value, fallback);
}

void Serialize(VFS::IOArchive& ar, const char* name, bool& value, bool fallback)
{
    // The table keeps this default as a float; GameEvent_Container::open stores 1.0, which arrives
    // here as true.
    VFS::SerializeAttr(ar, name, value, fallback);
}

} // namespace RecordFieldAccess
