// Subcommands over the annotation factory and the web-viewer import.
#include "DevtoolCommand.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/AnnotationTypeNames.h"
#include "annotation/framework/WebAnnotationImport.h"
#include "burn/job/JobWebAnnotations.h"

#include "common/TarnException.h"
#include "common/json/JsonTree.h"
#include "common/xml/XMLTree.h"

#include <fstream>
#include <iostream>
#include <iterator>

using namespace mervok::tarn::annotation;

namespace {

// The annotations of one image's web node ("measures", else "annos") as annotation elements.
void AppendImageAnnotations(const xmlcc::ElementPtr& parent, const std::string& imageUid, const WebNode& node)
{
    // "measures" wins when a node has both lists; the two are not merged.
    const auto list =
        node.get_child_optional("measures") ? node.get_child_optional("measures") : node.get_child_optional("annos");
    xmlcc::ElementPtr annotations = parent->AddChild("annotations");
    annotations->AddAttribute("uid", imageUid);
    // The annotations element with its uid has already been added, so an image without a list
    // still appears in the output, as an empty element.
    if (!list) {
        return;
    }
    for (const AnnotationPtr& annotation : ConvertWebAnnotationList(*list)) {
        // The element is attached to its parent first and then filled by the annotation, so the
        // output keeps the order of the converted list.
        xmlcc::ElementPtr element = annotations->AddChild("annotation");
        annotation->ToXML(element);
    }
}

// A study's JSON: images under "series" entries (by their "uid") and under "UID" or "image" (by key).
xmlcc::ElementPtr StudyAnnotations(const WebNode& study)
{
    // The lambda appends to this one root for each image it is called with, so all images of the
    // study become siblings under it, whichever series they came from.
    auto root = std::make_shared<xmlcc::Element>("study");
    mervok::tarn::ForEachWebImageAnnotations(
        study, [&](const std::string& uid, const WebNode& image) { AppendImageAnnotations(root, uid, image); });
    return root;
}

// The macro defines a static registrar whose constructor adds the command to DevtoolCommands()
// during static initialization; its name is built from __LINE__. The command takes no arguments
// and answers any with 2.
TARN_DEVTOOL_COMMAND("annotation-types", "(one line per factory name: name, class or -, own type name, alias or -)",
                     [](const auto& args) {
                         if (!args.empty())
                             return 2;
                         for (const AnnotationTypeName& entry : AnnotationTypeNames()) {
                             // The class name is printed only when the factory reports the type as
                             // available. The "-" stands in for an empty column, so a line can be
                             // split at its spaces into the same four fields.
                             std::cout << entry.name << ' '
                                       << (IsAnnotationTypeAvailable(entry.name) ? entry.className : "-") << ' '
                                       << entry.OwnTypeName() << ' '
                                       << (entry.aliasTypeName.empty() ? "-" : entry.aliasTypeName) << '\n';
                         }
                         return 0;
                     });

TARN_DEVTOOL_COMMAND("web-import", "<study.json>  (prints the annotation XML the web-viewer import makes of it)",
                     [](const auto& args) {
                         if (args.size() != 1)
                             return 2;
                         WebNode study;
                         try {
                             std::ifstream in(args[0], std::ios::binary);
                             // Thrown inside the try so that a file that cannot be opened ends
                             // like one that cannot be parsed: a message with the path on stderr
                             // and exit code 1.
                             if (!in)
                                 throw Exception("the file cannot be opened");
                             // Stream buffer iterators take over every byte, white space included,
                             // so the parser gets the file as it is.
                             study = mervok::tarn::ReadJsonTree(
                                 std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
                         } catch (const std::exception& e) {
                             std::cerr << "web-import: cannot read " << args[0] << ": " << e.what() << "\n";
                             return 1;
                         }
                         xmlcc::XMLTree tree;
                         // The tree is there to write a complete document; StudyAnnotations alone
                         // returns just the "study" element.
                         tree.SetRoot(StudyAnnotations(study));
                         std::cout << tree.ToDocumentText();
                         return 0;
                     });

} // namespace
