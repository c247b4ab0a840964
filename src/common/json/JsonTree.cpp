/*
 * Turns JSON text into a property tree from parse events, without building a JSON document in
 * between. ReadJsonTree runs the parser over a builder; scalars go through Value and containers
 * through Open, and both get their node from Place. The stack of open containers decides where
 * that node hangs. A handler that returns false stops the parse, and the text it left in m_refusal
 * becomes the exception.
 */
#include "common/json/JsonTree.h"

#include "common/TarnException.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace mervok::tarn {

namespace {

using boost::property_tree::ptree;

// Builds the tree from the parser's events; the parser itself keeps an explicit stack, never the call stack.
class TreeBuilder final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit TreeBuilder(const JsonTreeLimits& limits) : m_limits(limits) {}

    ptree& Root() { return m_root; }
    const std::string& Refusal() const { return m_refusal; }

    bool null() override { return Value("null"); }
    bool boolean(bool value) override { return Value(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return Value(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Value(std::to_string(value)); }
    // Keeps the source text, so 1.10 stays "1.10"; integers too large for 64 bits arrive here too
    // and lose no digits.
    bool number_float(number_float_t, const string_t& text) override { return Value(text); }
    bool string(string_t& value) override { return Value(std::move(value)); }
    bool binary(binary_t&) override { return Refuse("binary values are not JSON"); }

    bool start_object(std::size_t) override { return Open(true); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_array() override { return Close(); }
    // The name waits in m_key until Place uses it for the value that follows.
    bool key(string_t& name) override
    {
        m_key = std::move(name);
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override
    {
        m_refusal = "JSON syntax error at byte " + std::to_string(position) + ": " + error.what();
        return false;
    }

private:
    bool Refuse(std::string text)
    {
        m_refusal = std::move(text);
        return false;
    }

    // The node the next value goes to: the root for the document's own value, else a new child of the open
    // container (named by the last key inside an object, unnamed inside an array).
    ptree* Place()
    {
        // Containers count as well as scalars: [1,2] is three values.
        if (++m_values > m_limits.maxValues) {
            Refuse("JSON holds more than " + std::to_string(m_limits.maxValues) + " values");
            return nullptr;
        }
        if (m_open.empty())
            return &m_root;
        Frame& frame = m_open.back();
        // push_back takes the name literally, so a dot in it makes no path and a repeated name
        // gives a second child. Adding siblings later does not move the node, so the returned
        // pointer stays usable.
        ptree& child = frame.node->push_back({frame.isObject ? std::move(m_key) : std::string(), ptree()})->second;
        m_key.clear();
        return &child;
    }

    bool Value(std::string text)
    {
        ptree* node = Place();
        if (!node)
            return false;
        node->put_value(std::move(text));
        return true;
    }

    bool Open(bool isObject)
    {
        // Checked before Place, so a refused container adds no node. With maxDepth 64, the 65th
        // container open at once is refused.
        if (m_open.size() >= m_limits.maxDepth)
            return Refuse("JSON nested deeper than " + std::to_string(m_limits.maxDepth) + " levels");
        ptree* node = Place();
        if (!node)
            return false;
        // An empty object or array gets neither children nor data, so in the tree it looks the
        // same as an empty string.
        m_open.push_back({node, isObject});
        return true;
    }

    bool Close()
    {
        m_open.pop_back();
        return true;
    }

    struct Frame {
        ptree* node;
        bool isObject;
    };

    // Held by reference: the limits must outlive the builder.
    const JsonTreeLimits& m_limits;
    ptree m_root;
    std::vector<Frame> m_open;
    std::string m_key;
    std::size_t m_values = 0;
    std::string m_refusal;
};

} // namespace

boost::property_tree::ptree ReadJsonTree(std::string_view text, const JsonTreeLimits& limits)
{
    TreeBuilder builder(limits);
    // Trailing text after the document is a syntax error too, as sax_parse is strict by default.
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder) || !builder.Refusal().empty())
        throw Exception(builder.Refusal().empty() ? std::string("JSON could not be read") : builder.Refusal());
    return std::move(builder.Root());
}

} // namespace mervok::tarn
