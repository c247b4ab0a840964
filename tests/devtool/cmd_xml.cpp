// Subcommands over the XML document model.
#include "DevtoolCommand.h"

#include "common/xml/XMLTree.h"

#include <iostream>

namespace {

// Load and Save share one tree with nothing changed between them, so differences between the two
// files come from the document model itself. A failure of either prints the tree's last error and
// returns 1; a wrong argument count returns 2.
TARN_DEVTOOL_COMMAND("xml-roundtrip", "<in.xml> <out.xml>  (reads a document and writes it back)",
                     [](const auto& args) {
                         if (args.size() != 2)
                             return 2;
                         xmlcc::XMLTree tree;
                         if (!tree.Load(args[0])) {
                             std::cerr << "xml-roundtrip: cannot read " << args[0] << ": " << tree.GetLastError()
                                       << "\n";
                             return 1;
                         }
                         if (!tree.Save(args[1])) {
                             std::cerr << "xml-roundtrip: cannot write " << args[1] << ": " << tree.GetLastError()
                                       << "\n";
                             return 1;
                         }
                         return 0;
                     });

} // namespace
