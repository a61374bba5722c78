// Reading the string ids of a dialog file.
#include "Events/DialogTexts.h"

#include "tesk/core/MP.h"
#include "tesk/core/NameKinds.h"
#include "tesk/core/XmlTree.h"

void CollectDialogTextIds(const tesk::vfs::Path& file, std::string_view scope, tesk::NameUses& names)
{
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(file, tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries);
    if (!stream)
        return;
    // Read as a tree, not through the dialog's reader: the dialog bar reads the file, and tells
    // what it does not take, when it plays it.
    VFS::XmlTree tree;
    tree.Read(*stream);
    const VFS::XmlTree::Element* root = tree.Root();
    if (root == nullptr || !VFS::XmlTree::NameIs(*root, "Dialog"))
        return;
    std::string scratch;
    const auto addId = [&](const VFS::XmlTree::Element& element) {
        const VFS::XmlTree::Attribute* id = tree.FindAttribute(element, "id");
        const std::string_view value = id != nullptr ? VFS::XmlTree::Value(id->value, scratch) : std::string_view();
        if (!value.empty())
            names.Add({&tesk::names::kStringId, std::string(value), file.c_str(), int(element.line), std::string(scope)});
    };
    for (const VFS::XmlTree::Element* child = tree.FirstChild(*root); child; child = tree.NextSibling(*child)) {
        if (VFS::XmlTree::NameIs(*child, "Text")) {
            addId(*child);
        } else if (VFS::XmlTree::NameIs(*child, "ChoiceList")) {
            for (const VFS::XmlTree::Element* line = tree.FirstChild(*child); line; line = tree.NextSibling(*line))
                if (VFS::XmlTree::NameIs(*line, "Line"))
                    addId(*line);
        }
    }
}
