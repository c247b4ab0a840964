#include "common/xml/PugiBridge.h"

#include "common/Log.h"
#include "common/xml/XMLTree.h"

#include <pugixml.hpp>

#include <set>
#include <sstream>

namespace xmlcc {

namespace {

// The parser itself does not recurse, but the conversion and the tree's destruction do: documents from
// outside (prefetch lists from a web server) could otherwise exhaust the stack with deep nesting.
constexpr int kMaxDepth = 512;

// Comments, instructions and the document type are kept so the viewer's own files survive a round trip;
// entities are decoded, whitespace-only text between elements is dropped.
constexpr unsigned int kParseOptions = pugi::parse_full;

const char kIndent[] = "    ";

struct DepthExceeded {};

bool IsMarkup(pugi::xml_node_type type)
{
    return type == pugi::node_comment || type == pugi::node_pi || type == pugi::node_doctype;
}

MarkupNode ToMarkup(const pugi::xml_node& node, std::size_t position)
{
    MarkupNode markup;
    switch (node.type()) {
    case pugi::node_comment:
        markup.kind = MarkupNode::Kind::Comment;
        break;
    case pugi::node_pi:
        markup.kind = MarkupNode::Kind::ProcessingInstruction;
        markup.name = node.name();
        break;
    default:
        markup.kind = MarkupNode::Kind::DocumentType;
        break;
    }
    markup.value = node.value();
    markup.position = position;
    return markup;
}

ElementPtr FromNode(const pugi::xml_node& node, int depth)
{
    if (!node)
        return {};
    if (depth > kMaxDepth)
        throw DepthExceeded{};
    // The element's own text is all of its character content; the CDATA flag follows its first content item.
    std::string text;
    bool cdata = false;
    bool firstContent = true;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata)
            continue;
        if (firstContent)
            cdata = child.type() == pugi::node_cdata;
        firstContent = false;
        text += child.value();
    }
    auto element = std::make_shared<Element>(node.name(), std::move(text), cdata);
    for (const pugi::xml_attribute& attribute : node.attributes())
        element->AddAttribute(attribute.name(), attribute.value());
    std::size_t elementCount = 0;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_element) {
            element->AppendChild(FromNode(child, depth + 1));
            ++elementCount;
        } else if (IsMarkup(child.type())) {
            element->AddMarkup(ToMarkup(child, elementCount));
        }
    }
    return element;
}

void AppendMarkup(pugi::xml_node& parent, const MarkupNode& markup)
{
    switch (markup.kind) {
    case MarkupNode::Kind::Comment:
        parent.append_child(pugi::node_comment).set_value(markup.value.c_str());
        break;
    case MarkupNode::Kind::ProcessingInstruction: {
        pugi::xml_node node = parent.append_child(pugi::node_pi);
        node.set_name(markup.name.c_str());
        node.set_value(markup.value.c_str());
        break;
    }
    case MarkupNode::Kind::DocumentType:
        // A document type is only valid before the root; inside an element it cannot have been read.
        if (parent.type() == pugi::node_document)
            parent.append_child(pugi::node_doctype).set_value(markup.value.c_str());
        break;
    }
}

void ToNode(const Element& element, pugi::xml_node& parent)
{
    pugi::xml_node node = parent.append_child(element.GetName().c_str());
    const std::string text = element.GetText();
    if (!text.empty())
        node.append_child(element.IsCData() ? pugi::node_cdata : pugi::node_pcdata).set_value(text.c_str());
    // Two attributes of one name would make the document ill-formed, unreadable by any parser (this one
    // included); the first of them is the one every look-up finds, so that one is written.
    std::set<std::string> written;
    for (const auto& attribute : element.GetAttributes()) {
        if (!written.insert(attribute->GetName()).second) {
            LogMessage("WARNING: XML element [%s] has attribute [%s] twice; only the first is written\n",
                       element.GetName().c_str(), attribute->GetName().c_str());
            continue;
        }
        node.append_attribute(attribute->GetName().c_str()).set_value(attribute->GetValue().c_str());
    }
    const ElementList children = element.GetChildren();
    const auto& markup = element.GetMarkup();
    auto nextMarkup = markup.begin();
    for (std::size_t i = 0; i <= children.size(); ++i) {
        for (; nextMarkup != markup.end() && nextMarkup->position <= i; ++nextMarkup)
            AppendMarkup(node, *nextMarkup);
        if (i < children.size())
            ToNode(*children[i], node);
    }
}

std::string ResultText(const pugi::xml_parse_result& result)
{
    std::ostringstream text;
    text << result.description();
    if (result.status != pugi::status_file_not_found && result.status != pugi::status_io_error &&
        result.status != pugi::status_out_of_memory)
        text << " at offset " << result.offset;
    return text.str();
}

} // namespace

// A document read by pugixml, converted; the tree takes it over only when the whole conversion worked.
struct ConvertedDocument {
    ElementPtr root;
    bool hasDeclaration = false;
    std::vector<std::pair<std::string, std::string>> declaration;
    std::vector<MarkupNode> outerMarkup;
    std::string error;
};

namespace {

ConvertedDocument Convert(const pugi::xml_document& document, const pugi::xml_parse_result& result)
{
    ConvertedDocument converted;
    if (!result) {
        converted.error = ResultText(result);
        return converted;
    }
    try {
        for (const pugi::xml_node& child : document.children()) {
            if (child.type() == pugi::node_element) {
                // The parser tolerates several top-level elements; a document has exactly one.
                if (converted.root) {
                    converted.root.reset();
                    converted.error = "more than one document element";
                    return converted;
                }
                converted.root = FromNode(child, 0);
            } else if (child.type() == pugi::node_declaration) {
                converted.hasDeclaration = true;
                for (const pugi::xml_attribute& attribute : child.attributes()) {
                    std::string value = attribute.value();
                    // The text was converted to UTF-8 while reading and is written back as UTF-8.
                    if (std::string(attribute.name()) == "encoding" && result.encoding != pugi::encoding_utf8)
                        value = "UTF-8";
                    converted.declaration.emplace_back(attribute.name(), value);
                }
            } else if (IsMarkup(child.type())) {
                converted.outerMarkup.push_back(ToMarkup(child, converted.root ? 1 : 0));
            }
        }
    } catch (const DepthExceeded&) {
        converted.root.reset();
        converted.error = "elements nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return converted;
    }
    if (!converted.root)
        converted.error = "no document element";
    return converted;
}

} // namespace

bool PugiBridge::Take(XMLTree& tree, ConvertedDocument&& converted)
{
    if (!converted.root) {
        tree.m_lastError = std::move(converted.error);
        return false;
    }
    tree.m_root = std::move(converted.root);
    tree.m_hasDeclaration = converted.hasDeclaration;
    tree.m_declaration = std::move(converted.declaration);
    tree.m_outerMarkup = std::move(converted.outerMarkup);
    tree.m_lastError.clear();
    return true;
}

bool PugiBridge::LoadFile(XMLTree& tree, const std::string& path)
{
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_file(path.c_str(), kParseOptions);
    return Take(tree, Convert(document, result));
}

bool PugiBridge::LoadText(XMLTree& tree, std::string_view text)
{
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), kParseOptions);
    return Take(tree, Convert(document, result));
}

std::string PugiBridge::DocumentText(const XMLTree& tree)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    if (tree.m_hasDeclaration && !tree.m_declaration.empty()) {
        for (const auto& [name, value] : tree.m_declaration)
            declaration.append_attribute(name.c_str()).set_value(value.c_str());
    } else {
        declaration.append_attribute("version").set_value("1.0");
    }
    auto outer = tree.m_outerMarkup.begin();
    for (; outer != tree.m_outerMarkup.end() && outer->position == 0; ++outer)
        AppendMarkup(document, *outer);
    if (tree.m_root)
        ToNode(*tree.m_root, document);
    for (; outer != tree.m_outerMarkup.end(); ++outer)
        AppendMarkup(document, *outer);
    std::ostringstream text;
    document.save(text, kIndent, pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return text.str();
}

std::string PugiBridge::ElementText(const Element& element)
{
    pugi::xml_document document;
    ToNode(element, document);
    std::ostringstream text;
    document.first_child().print(text, "", pugi::format_raw, pugi::encoding_utf8);
    return text.str();
}

} // namespace xmlcc
