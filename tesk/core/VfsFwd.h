// Forward declarations of the serialisation archives and their value channels.
#pragma once

namespace VFS {

class IOArchiveBase;
class IOArchive;
class ValueIOStream;
class EnumInfo;
class TheEnumInfo;
class SectionScope;
class LoaderTxt;
class LoaderXml;
class SaverTxt;
class SaverXml;
class ValueInpTxt;
class ValueOutTxt;
class ValueOutBin;
class BinDumperMd5;
struct WordSpan;
struct EnumBinding;

} // namespace VFS
