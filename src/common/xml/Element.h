// One element of an xmlcc document: name, own text, CDATA flag, child elements and attributes, all held
// through shared pointers so a node taken from a tree stays valid after the tree lets go of it.
#pragma once

#include "common/xml/Attribute.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace xmlcc {

class Element;
using ElementPtr = std::shared_ptr<Element>;
using ElementList = std::vector<ElementPtr>;
using AttributeList = std::vector<AttributePtr>;

// A comment, processing instruction or document type declaration met while reading. It is kept so that
// a document read and written back (the viewer's own settings file, for one) keeps them in place;
// `position` is the number of child elements that precede it.
struct MarkupNode {
    enum class Kind { Comment, ProcessingInstruction, DocumentType };
    Kind kind = Kind::Comment;
    std::string name;  // target of a processing instruction
    std::string value; // comment text, instruction data or document type text
    std::size_t position = 0;
};

class Element {
public:
    explicit Element(std::string name);
    Element(std::string name, std::string text, bool cdata);
    // Deep copy: name, text, flag, a copy of every attribute and a deep copy of every child.
    Element(const Element& other);
    Element& operator=(const Element&) = delete;
    virtual ~Element() = default;

    std::string GetName() const { return m_name; }
    std::string GetText() const { return m_text; }
    // Replaces the text and gives a copy of it; the CDATA flag is unchanged.
    std::string SetText(const std::string& text);
    bool IsCData() const { return m_cdata; }

    // The first child with exactly this name, or an empty pointer.
    ElementPtr FindChild(const std::string& name) const;
    // The children with exactly this name in document order; an empty name gives all children.
    ElementList GetChildren(const std::string& name = std::string()) const;
    // The first attribute with exactly this name, or an empty pointer.
    AttributePtr FindAttribute(const std::string& name) const;
    AttributeList GetAttributes() const { return m_attributes; }
    // The attribute's value; else the text of the first child of that name; else an empty text.
    std::string GetValue(const std::string& name) const;

    // Appends the element as the last child and gives it back; an empty pointer is not appended.
    ElementPtr AppendChild(ElementPtr child);
    ElementPtr AddChild(const std::string& name, const std::string& text = std::string());
    ElementPtr AddChildCopy(const Element& element);
    // Appends without looking for an attribute of the same name (a name may then occur twice).
    AttributePtr AddAttribute(const std::string& name, const std::string& value);
    AttributePtr AddAttribute(const Attribute& attribute);

    // The element and its subtree as compact XML text without declaration; empty when writing fails.
    std::string ToString() const;

    // Comments and instructions kept from reading, in document order.
    const std::vector<MarkupNode>& GetMarkup() const { return m_markup; }
    void AddMarkup(MarkupNode node) { m_markup.push_back(std::move(node)); }

private:
    std::string m_name;
    std::string m_text;
    bool m_cdata = false;
    ElementList m_children;
    AttributeList m_attributes;
    std::vector<MarkupNode> m_markup;
};

} // namespace xmlcc
