// Annotation XML from text, for tests.
#pragma once

#include "common/xml/XMLTree.h"

#include <gtest/gtest.h>

#include <string>

namespace mervok::tarn::annotation::testing {

// The root element of the text; a parse failure fails the test.
inline xmlcc::ElementPtr ParseXml(const std::string& text)
{
    xmlcc::XMLTree tree;
    EXPECT_TRUE(tree.Parse(text)) << text;
    return tree.GetRoot();
}

} // namespace mervok::tarn::annotation::testing
