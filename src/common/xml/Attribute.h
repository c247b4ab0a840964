// One attribute of an xmlcc element: a name and its value with entity references already decoded.
#pragma once

#include <memory>
#include <string>

namespace xmlcc {

class Attribute {
public:
    Attribute(std::string name, std::string value) : m_name(std::move(name)), m_value(std::move(value)) {}

    std::string GetName() const { return m_name; }
    std::string GetValue() const { return m_value; }
    // Replaces the value and gives a copy of it.
    std::string SetValue(const std::string& value)
    {
        m_value = value;
        return m_value;
    }

private:
    std::string m_name;
    std::string m_value;
};

using AttributePtr = std::shared_ptr<Attribute>;

} // namespace xmlcc
