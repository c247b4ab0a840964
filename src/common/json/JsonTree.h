// Reading JSON text from outside (jobs, web-viewer annotations) into a property tree with bounds: the nesting
// depth and the number of values, so a hostile document can neither exhaust the stack nor the memory.
#pragma once

#include <boost/property_tree/ptree.hpp>

#include <cstddef>
#include <string_view>

namespace mervok::tarn {

struct JsonTreeLimits {
    // The web viewer's annotation documents nest about eight deep.
    std::size_t maxDepth = 64;
    // A tree value costs a few hundred bytes, so this keeps a refused document's tree under about 150 MB.
    std::size_t maxValues = 500'000;
};

// The tree boost's read_json would make of the text (arrays as children with empty names, every scalar as its
// text, null as "null"), read without recursion. A syntax error, a nesting deeper than maxDepth or more than
// maxValues values throws Exception with a text that says which, and where.
boost::property_tree::ptree ReadJsonTree(std::string_view text, const JsonTreeLimits& limits = {});

} // namespace mervok::tarn
