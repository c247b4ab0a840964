// The only place that speaks pugixml: conversion between its node tree and the xmlcc tree.
// No pugixml object outlives one call.
#pragma once

#include "common/xml/Element.h"

#include <string>
#include <string_view>

namespace xmlcc {

class XMLTree;
struct ConvertedDocument;

class PugiBridge {
public:
    // Parses a file or a text into the tree; false (with the reason in the tree's last error) on failure,
    // the tree's root and surroundings left as they were.
    static bool LoadFile(XMLTree& tree, const std::string& path);
    static bool LoadText(XMLTree& tree, std::string_view text);
    // The whole document, pretty-printed with an indent of 4 spaces.
    static std::string DocumentText(const XMLTree& tree);
    // One element and its subtree, compact, without declaration.
    static std::string ElementText(const Element& element);

private:
    static bool Take(XMLTree& tree, ConvertedDocument&& converted);
};

} // namespace xmlcc
