/*
 * Implements an XML element tree whose nodes are held through shared pointers. Look-ups scan in
 * document order, compare names exactly and hand out the stored pointer, so a change made through
 * a result changes the tree itself. Children added by name or by copy pass through AppendChild,
 * and PugiBridge turns the tree into text.
 */
#include "common/xml/Element.h"

#include "common/xml/PugiBridge.h"

namespace xmlcc {

Element::Element(std::string name) : m_name(std::move(name)) {}

Element::Element(std::string name, std::string text, bool cdata)
    : m_name(std::move(name)),
      m_text(std::move(text)),
      m_cdata(cdata)
{}

// Sharing the pointers would let an edit of the copy reach the source, so attributes and children
// are cloned, recursing once per tree level. Markup positions stay right because the child order
// is kept.
Element::Element(const Element& other)
    : m_name(other.m_name),
      m_text(other.m_text),
      m_cdata(other.m_cdata),
      m_markup(other.m_markup)
{
    m_attributes.reserve(other.m_attributes.size());
    for (const auto& attribute : other.m_attributes)
        m_attributes.push_back(std::make_shared<Attribute>(*attribute));
    m_children.reserve(other.m_children.size());
    for (const auto& child : other.m_children)
        m_children.push_back(std::make_shared<Element>(*child));
}

std::string Element::SetText(const std::string& text)
{
    m_text = text;
    return m_text;
}

ElementPtr Element::FindChild(const std::string& name) const
{
    for (const auto& child : m_children)
        if (child->m_name == name)
            return child;
    return {};
}

ElementList Element::GetChildren(const std::string& name) const
{
    if (name.empty())
        return m_children;
    ElementList found;
    for (const auto& child : m_children)
        if (child->m_name == name)
            found.push_back(child);
    return found;
}

AttributePtr Element::FindAttribute(const std::string& name) const
{
    for (const auto& attribute : m_attributes)
        if (attribute->GetName() == name)
            return attribute;
    return {};
}

// An attribute wins even when its value is empty: with id="" and a child id holding 7, the result
// is empty, not 7.
std::string Element::GetValue(const std::string& name) const
{
    if (auto attribute = FindAttribute(name))
        return attribute->GetValue();
    if (auto child = FindChild(name))
        return child->GetText();
    return {};
}

// Stores the pointer itself, so an element appended to two parents is shared by both.
ElementPtr Element::AppendChild(ElementPtr child)
{
    if (!child)
        return {};
    m_children.push_back(child);
    return child;
}

ElementPtr Element::AddChild(const std::string& name, const std::string& text)
{
    return AppendChild(std::make_shared<Element>(name, text, false));
}

// The copy is complete before it is appended, so an element can be given a copy of itself.
ElementPtr Element::AddChildCopy(const Element& element)
{
    return AppendChild(std::make_shared<Element>(element));
}

AttributePtr Element::AddAttribute(const std::string& name, const std::string& value)
{
    auto attribute = std::make_shared<Attribute>(name, value);
    m_attributes.push_back(attribute);
    return attribute;
}

AttributePtr Element::AddAttribute(const Attribute& attribute)
{
    return AddAttribute(attribute.GetName(), attribute.GetValue());
}

std::string Element::ToString() const
{
    return PugiBridge::ElementText(*this);
}

} // namespace xmlcc
