// Small PDF documents for tests: pages of given sizes, each with a pure red square of 100 points at its centre.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Object 1 is the catalog and object 2 the page list; page i, counted from 0, is object 3 + 2i and
// its content 4 + 2i. Two pages therefore take objects 3 and 5, with contents 4 and 6.
inline std::vector<std::uint8_t> PdfWithRedSquares(const std::vector<std::pair<int, int>>& pagePointSizes)
{
    const int pages = static_cast<int>(pagePointSizes.size());
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int i = 0; i < pages; ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) {
        const auto [w, h] = pagePointSizes[i];
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(w) + " " + std::to_string(h) +
                          "] /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
        // The lower left corner lies 50 points before the centre: a 595x842 page gives 247 and
        // 371.
        const std::string body =
            "1 0 0 rg " + std::to_string(w / 2 - 50) + " " + std::to_string(h / 2 - 50) + " 100 100 re f";
        objects.push_back("<< /Length " + std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream");
    }
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, since the table needs the position of its first
        // byte.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    // Entry 0 heads the list of free objects, hence one entry more than there are objects.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[24];
        // Each entry must be exactly 20 bytes long, including the space before the line break.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return std::vector<std::uint8_t>(out.begin(), out.end());
}
