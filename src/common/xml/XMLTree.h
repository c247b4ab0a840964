// An XML document: a root element loaded from a file or from text in memory and saved to a file.
// Parse and file errors give false and never log; callers log their own messages.
#pragma once

#include "common/xml/Element.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xmlcc {

class XMLTree {
public:
    XMLTree() = default;

    ElementPtr GetRoot() const { return m_root; }
    // Makes the element the root (the old root is released) and gives it back.
    ElementPtr SetRoot(ElementPtr root);

    // Stores the path and parses that file; on failure the root stays as it was.
    bool Load(const std::string& path);
    // Parses the whole text; on failure the root stays as it was.
    bool Parse(std::string_view text);
    // Stores the path and writes the document indented by 4 spaces. The file is written under a temporary
    // name in its folder and renamed into place, so a reader never sees it half-written.
    bool Save(const std::string& path);

    // The last path given to Load or Save.
    std::string GetFilePath() const { return m_filePath; }
    // Why the last Load, Parse or Save failed (empty after a success).
    std::string GetLastError() const { return m_lastError; }
    // The whole document as Save writes it.
    std::string ToDocumentText() const;

private:
    friend class PugiBridge;

    std::string m_filePath;
    ElementPtr m_root;
    // What surrounds the root in a document that was read: its declaration's attributes, and the comments,
    // instructions and document type before (position 0) and after (position 1) the root.
    bool m_hasDeclaration = false;
    std::vector<std::pair<std::string, std::string>> m_declaration;
    std::vector<MarkupNode> m_outerMarkup;
    std::string m_lastError;
};

} // namespace xmlcc
