/*
 * Checks how XMLTree and Element look up, build, parse and write XML, mostly by reading a small
 * text and comparing values or by writing a tree and reading it back. ParseRoot serves the tests
 * that need only a root element; it drops its tree at once and relies on elements being shared
 * pointers. Tests that load or save work in a TempDir of their own, so no test depends on another
 * or on their order. Failures are checked twice, by the false result and by a non-empty
 * GetLastError.
 */
#include "common/xml/XMLTree.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace xmlcc;

namespace {

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the caller loads it. Binary mode writes the bytes as given.
    std::ofstream(path, std::ios::binary) << text;
}

// Uses EXPECT_TRUE because gtest's ASSERT macros need a function returning void. After a failed
// parse the test therefore goes on with whatever GetRoot returns.
ElementPtr ParseRoot(const std::string& text)
{
    XMLTree tree;
    EXPECT_TRUE(tree.Parse(text)) << tree.GetLastError();
    return tree.GetRoot();
}

} // namespace

TEST(XMLTree, GetValuePrefersTheAttributeOverAChildOfTheSameName)
{
    // GetValue looks for an attribute first, then for a child's text, and gives an empty string
    // when it finds neither. A caller cannot tell a missing name from an empty value by it.
    auto root = ParseRoot(R"(<e value="A"><value>B</value><other>C</other></e>)");
    EXPECT_EQ(root->GetValue("value"), "A");
    EXPECT_EQ(root->GetValue("other"), "C");
    EXPECT_EQ(root->GetValue("missing"), "");
}

TEST(XMLTree, NamesAreComparedExactly)
{
    // The near misses are deliberate: "Study" and "study" differ in case, "studyx" has a wanted
    // name as its prefix, and "stud" is itself a prefix of one. Lookups must not fold case or
    // match parts.
    auto root = ParseRoot(R"(<r Value="1"><study n="1"/><Study n="2"/><studyx/></r>)");
    EXPECT_EQ(root->FindChild("Study")->GetValue("n"), "2");
    EXPECT_EQ(root->FindChild("study")->GetValue("n"), "1");
    EXPECT_FALSE(root->FindChild("STUDY"));
    EXPECT_FALSE(root->FindChild("stud"));
    EXPECT_FALSE(root->FindAttribute("value"));
    EXPECT_EQ(root->GetValue("value"), "");
}

TEST(XMLTree, GetChildrenFiltersByExactNameInDocumentOrder)
{
    auto root = ParseRoot(R"(<r><a n="1"/><b n="2"/><a n="3"/><A n="4"/></r>)");
    auto all = root->GetChildren();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1]->GetName(), "b");
    auto a = root->GetChildren("a");
    // Two and not three, because the element "A" differs in case.
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0]->GetValue("n"), "1");
    EXPECT_EQ(a[1]->GetValue("n"), "3");
    // The list is a copy: changing it leaves the tree alone.
    all.clear();
    EXPECT_EQ(root->GetChildren().size(), 4u);
}

TEST(XMLTree, EntitiesAreDecodedOnReadAndEncodedOnWrite)
{
    auto root = ParseRoot(R"(<r a="x&amp;y &lt;z&gt; &quot;q&quot;">1 &lt; 2 &amp; 3</r>)");
    EXPECT_EQ(root->GetValue("a"), "x&y <z> \"q\"");
    EXPECT_EQ(root->GetText(), "1 < 2 & 3");
    // The second half compares values after parsing the written text again, so the test does not
    // fix which characters the writer chooses to escape.
    XMLTree again;
    ASSERT_TRUE(again.Parse(root->ToString()));
    EXPECT_EQ(again.GetRoot()->GetValue("a"), "x&y <z> \"q\"");
    EXPECT_EQ(again.GetRoot()->GetText(), "1 < 2 & 3");
}

TEST(XMLTree, CDataIsReadAsTextAndWrittenBackAsCData)
{
    // The text holds characters that would need escaping in plain text, and the CDATA mark is kept
    // per element: "c" is written as a section again while its sibling "p" stays ordinary text.
    auto root = ParseRoot(R"(<r><c><![CDATA[<b>&]]></c><p>plain</p></r>)");
    auto c = root->FindChild("c");
    EXPECT_EQ(c->GetText(), "<b>&");
    EXPECT_TRUE(c->IsCData());
    EXPECT_FALSE(root->FindChild("p")->IsCData());
    const std::string text = root->ToString();
    EXPECT_NE(text.find("<![CDATA[<b>&]]>"), std::string::npos) << text;
    EXPECT_NE(text.find("<p>plain</p>"), std::string::npos) << text;
}

TEST(XMLTree, DuplicateAttributesStayInMemoryButOnlyTheFirstIsWritten)
{
    Element element("e");
    element.AddAttribute("k", "first");
    // AddAttribute appends without looking for the name, so both entries exist in memory and
    // FindAttribute returns the earlier one.
    element.AddAttribute("k", "second");
    ASSERT_EQ(element.GetAttributes().size(), 2u);
    EXPECT_EQ(element.FindAttribute("k")->GetValue(), "first");
    // Two attributes of one name would be ill-formed: the written text must read back.
    XMLTree reread;
    ASSERT_TRUE(reread.Parse(element.ToString())) << element.ToString();
    ASSERT_EQ(reread.GetRoot()->GetAttributes().size(), 1u);
    EXPECT_EQ(reread.GetRoot()->GetValue("k"), "first");
}

TEST(XMLTree, BuildingAppendsAndCopiesDeeply)
{
    Element root("root");
    EXPECT_FALSE(root.AppendChild(nullptr));
    auto child = root.AddChild("child", "text");
    child->AddAttribute("a", "1");
    child->AddChild("grand");
    // The copy is taken before the edits below, so it must keep a="1" and an empty "grand" while
    // the original changes.
    auto copy = root.AddChildCopy(*child);
    ASSERT_EQ(root.GetChildren("child").size(), 2u);
    child->FindAttribute("a")->SetValue("changed");
    child->FindChild("grand")->SetText("changed");
    EXPECT_EQ(copy->GetValue("a"), "1");
    EXPECT_EQ(copy->FindChild("grand")->GetText(), "");
    EXPECT_EQ(copy->GetText(), "text");
    EXPECT_EQ(child->SetText("new"), "new");
    // ToString writes no line breaks or indent, puts an element's text before its children and
    // closes an empty element as <grand/>. SetText replaced the text of "child" without removing
    // "grand".
    EXPECT_EQ(root.ToString(),
              R"(<root><child a="changed">new<grand>changed</grand></child><child a="1">text<grand/></child></root>)");
}

TEST(XMLTree, NodesStayValidAfterTheTreeLetsGo)
{
    ElementPtr child;
    {
        XMLTree tree;
        ASSERT_TRUE(tree.Parse("<r><c v=\"1\"/></r>"));
        child = tree.GetRoot()->FindChild("c");
        // Replacing the root and then destroying the tree leaves child as the only pointer the
        // test holds into the old document.
        tree.SetRoot(std::make_shared<Element>("other"));
    }
    EXPECT_EQ(child->GetValue("v"), "1");
}

TEST(XMLTree, FailedLoadOrParseKeepsThePreviousRootAndSaysWhy)
{
    TempDir dir;
    XMLTree tree;
    ASSERT_TRUE(tree.Parse("<r/>"));
    // Kept to compare pointers later: the very same root object must survive a failure, not just
    // an equal one.
    auto root = tree.GetRoot();
    const auto missing = (dir.Path() / "missing.xml").string();
    EXPECT_FALSE(tree.Load(missing));
    EXPECT_EQ(tree.GetRoot(), root);
    // The path is recorded even though the load failed, so GetFilePath does not prove that the
    // root came from that file.
    EXPECT_EQ(tree.GetFilePath(), missing);
    EXPECT_FALSE(tree.GetLastError().empty());
    // In order: a tag closed by the wrong name, no input, text without an element, a comment
    // without an element, and two root elements.
    for (const char* bad : {"<r><a></r>", "", "just text", "<!-- only a comment -->", "<r/><s/>"}) {
        EXPECT_FALSE(tree.Parse(bad)) << bad;
        EXPECT_EQ(tree.GetRoot(), root) << bad;
        EXPECT_FALSE(tree.GetLastError().empty()) << bad;
    }
}

TEST(XMLTree, DeepNestingIsRefusedInsteadOfExhaustingTheStack)
{
    std::string deep;
    // The text is well-formed, so only its depth can be the reason for the refusal, and the
    // message must say so. Four levels, below, must still parse.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    for (int i = 0; i < 100000; ++i)
        deep += "</a>";
    XMLTree tree;
    EXPECT_FALSE(tree.Parse(deep));
    EXPECT_NE(tree.GetLastError().find("nested"), std::string::npos);
    std::string modest = "<a><a><a><a>x</a></a></a></a>";
    EXPECT_TRUE(tree.Parse(modest));
}

TEST(XMLTree, SaveKeepsCommentsDeclarationAndInstructionsInPlace)
{
    TempDir dir;
    const auto in = dir.Path() / "in.xml";
    // The input is indented by two spaces and the expected output by four: the layout is made
    // anew, while comments and the instruction keep their place among the elements. The added "c"
    // lands after the last comment.
    WriteText(in, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                  "<!-- written by the viewer -->\n"
                  "<settings>\n"
                  "  <!-- first -->\n"
                  "  <a v=\"1\"/>\n"
                  "  <?viewer keep?>\n"
                  "  <b>text</b>\n"
                  "  <!-- last -->\n"
                  "</settings>\n"
                  "<!-- after -->\n");
    XMLTree tree;
    ASSERT_TRUE(tree.Load(in.string())) << tree.GetLastError();
    tree.GetRoot()->AddChild("c", "new");
    const auto out = dir.Path() / "out.xml";
    ASSERT_TRUE(tree.Save(out.string()));
    EXPECT_EQ(ReadWholeFile(out), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                  "<!-- written by the viewer -->\n"
                                  "<settings>\n"
                                  "    <!-- first -->\n"
                                  "    <a v=\"1\" />\n"
                                  "    <?viewer keep?>\n"
                                  "    <b>text</b>\n"
                                  "    <!-- last -->\n"
                                  "    <c>new</c>\n"
                                  "</settings>\n"
                                  "<!-- after -->\n");
    // A successful Save moves the tree's path to the file just written, here from in.xml to
    // out.xml.
    EXPECT_EQ(tree.GetFilePath(), out.string());
}

TEST(XMLTree, ANewTreeIsWrittenWithAVersionDeclarationAndFourSpaceIndent)
{
    TempDir dir;
    XMLTree tree;
    auto root = tree.SetRoot(std::make_shared<Element>("r"));
    root->AddChild("a")->AddChild("b", "x");
    const auto out = dir.Path() / "new.xml";
    ASSERT_TRUE(tree.Save(out.string()));
    // The declaration names no encoding here, unlike the one kept from a loaded file. An element
    // with only text stays on one line.
    EXPECT_EQ(ReadWholeFile(out), "<?xml version=\"1.0\"?>\n<r>\n    <a>\n        <b>x</b>\n    </a>\n</r>\n");
}

TEST(XMLTree, ALatin1DocumentIsWrittenBackAsUtf8)
{
    TempDir dir;
    const auto in = dir.Path() / "latin1.xml";
    // The single byte FC is u-umlaut in ISO-8859-1. In UTF-8 the same character U+00FC takes two
    // bytes, C3 and BC, which is what GetValue must return.
    WriteText(in, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r n=\"M\xfcller\"/>");
    XMLTree tree;
    ASSERT_TRUE(tree.Load(in.string()));
    EXPECT_EQ(tree.GetRoot()->GetValue("n"), "M\xc3\xbcller");
    const std::string text = tree.ToDocumentText();
    // The declaration has to change together with the bytes: a reader told ISO-8859-1 would take
    // C3 BC for two characters.
    EXPECT_NE(text.find("encoding=\"UTF-8\""), std::string::npos) << text;
    XMLTree again;
    ASSERT_TRUE(again.Parse(text));
    EXPECT_EQ(again.GetRoot()->GetValue("n"), "M\xc3\xbcller");
}

TEST(XMLTree, SaveReplacesTheFileWholeAndKeepsItsPermissions)
{
    TempDir dir;
    const auto path = dir.Path() / "keep.xml";
    WriteText(path, "<old/>");
    ::chmod(path.c_str(), 0640);
    XMLTree tree;
    tree.SetRoot(std::make_shared<Element>("new"));
    ASSERT_TRUE(tree.Save(path.string()));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file type bits of st_mode. The mode was set by chmod, so the umask of the
    // test run has no part in the 0640.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_NE(ReadWholeFile(path).find("<new />"), std::string::npos);
    // Nothing is left beside it under a temporary name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(XMLTree, SaveIntoAMissingFolderFails)
{
    TempDir dir;
    XMLTree tree;
    tree.SetRoot(std::make_shared<Element>("r"));
    // Save does not create the missing folder "no"; it returns false and leaves a message.
    EXPECT_FALSE(tree.Save((dir.Path() / "no" / "such.xml").string()));
    EXPECT_FALSE(tree.GetLastError().empty());
}
