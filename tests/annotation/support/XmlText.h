// Annotation XML from text and annotations written as text, for tests.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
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

// The annotation's XML as text; a failed write fails the test.
inline std::string WrittenXml(CTarnAnnotation& annotation)
{
    auto element = std::make_shared<xmlcc::Element>("annotation");
    EXPECT_EQ(annotation.ToXML(element), 1);
    return element->ToString();
}

} // namespace mervok::tarn::annotation::testing
