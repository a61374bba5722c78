// The XML writer archive over a TinyXML document, and the byte-to-hex writer.
#include "tesk/core/VfsSaverXml.h"

#include "tesk/core/Debug.h"

#include <tinyxml.h>

#include <string>

namespace VFS {

namespace {

// Four blanks of indentation per level.
constexpr const char* kIndent = "    ";

} // namespace

struct SaverXml::Document {
    TiXmlDocument document;
    TiXmlNode* current = &document;
    TiXmlNode* pendingTag = nullptr;
    std::string pendingAttribute;
    bool hasPendingAttribute = false;
    std::string sectionName;
    std::ostream& output;

    explicit Document(std::ostream& stream) : output(stream) {}
};

SaverXml::SaverXml(std::ostream& stream, const tesk::vfs::Path& path, const char* encoding)
    : mDocument(std::make_unique<Document>(stream))
{
    SetPath(path, true);
    mDocument->document.LinkEndChild(new TiXmlDeclaration("1.0", encoding ? encoding : "", ""));
}

SaverXml::~SaverXml()
{
    FlushPendingValue();
    TiXmlPrinter printer;
    printer.SetIndent(kIndent);
    mDocument->document.Accept(&printer);
    mDocument->output << printer.CStr();
}

void SaverXml::FlushPendingValue()
{
    Document& d = *mDocument;
    const std::string text = TakePendingValue();
    if (d.pendingTag) {
        if (!text.empty())
            d.pendingTag->LinkEndChild(new TiXmlText(text));
        d.pendingTag = nullptr;
    } else if (d.hasPendingAttribute) {
        if (TiXmlElement* element = d.current->ToElement())
            element->SetAttribute(d.pendingAttribute, text);
        d.hasPendingAttribute = false;
    }
}

const char* SaverXml::tagName() const { return mDocument->sectionName.c_str(); }

bool SaverXml::atSectionEnd()
{
    TESK_RTNEVER("atSectionEnd on a writer\n");
    return false;
}

bool SaverXml::enterNextSection()
{
    TESK_RTNEVER("enterNextSection on a writer\n");
    return false;
}

bool SaverXml::resetSection()
{
    TESK_RTNEVER("resetSection on a writer\n");
    return false;
}

bool SaverXml::enterSection(const char* name)
{
    FlushPendingValue();
    Document& d = *mDocument;
    d.current = d.current->LinkEndChild(new TiXmlElement(name ? name : ""));
    d.sectionName = name ? name : "";
    return true;
}

bool SaverXml::leaveSection()
{
    FlushPendingValue();
    Document& d = *mDocument;
    if (d.current == &d.document)
        return false;
    d.current = d.current->Parent();
    d.sectionName = d.current == &d.document ? "" : d.current->Value();
    return true;
}

bool SaverXml::enterAttrib(const char* name)
{
    FlushPendingValue();
    Document& d = *mDocument;
    d.pendingAttribute = name ? name : "";
    d.hasPendingAttribute = true;
    return true;
}

bool SaverXml::enterTag(const char* name)
{
    FlushPendingValue();
    Document& d = *mDocument;
    if (name)
        d.pendingTag = d.current->LinkEndChild(new TiXmlElement(name));
    else
        d.pendingTag = d.current->ToElement();
    return true;
}

std::ostream& HexEncode(std::istream& input, std::ostream& output)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    char byte = 0;
    while (input.get(byte)) {
        const unsigned char value = static_cast<unsigned char>(byte);
        output.put(kDigits[value & 0x0F]);
        output.put(kDigits[value >> 4]);
    }
    return output;
}

} // namespace VFS
