// Reading a content XML file a start tag at a time.
#include "Events/ContentXml.h"

#include "Events/ContentError.h"
#include "tesk/core/TeskCommon.h"

bool ContentXmlReader::Open(const tesk::vfs::Path& file)
{
    return mParser.OpenFile(file);
}

bool ContentXmlReader::NextStartTag()
{
    while (mParser.NextElement(mElement)) {
        if (mElement.GetType() == Fendle::XMLElement::kStartTag)
            return true;
    }
    if (mParser.HasFailed())
        ReportContentError(StrFormat("%s, line %d: %s", mParser.GetFileName().c_str(), mParser.GetCurrentLineNum(),
                                     mParser.GetErrorText().c_str()));
    return false;
}
