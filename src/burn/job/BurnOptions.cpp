/*
 * Reads and writes the job's burn options as a flat XML file, and derives the report mode a run
 * uses. Loading lays the file over the options it is given: an absent key leaves its option as it
 * was, an unknown one is skipped, and of a repeated one the last counts. The key strings are
 * spelled out in both the load and the save function, so the two must change together.
 */
#include "burn/job/BurnOptions.h"

#include "common/Paths.h"
#include "common/xml/Element.h"
#include "common/xml/XMLTree.h"

#include <cstdlib>

namespace mervok::tarn {

namespace {

// The value of the text's leading decimal digits (an optional sign allowed), 0 when there are none.
int LeadingInteger(const std::string& text)
{
    // Text after the digits is ignored: "12x" gives 12, while "x12" gives 0.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

std::string BurnOptionsPath()
{
    return GetConfigPath("TarnCDBurn");
}

void LoadBurnOptionsFile(const std::string& path, TElemListDicomDir& options)
{
    xmlcc::XMLTree tree;
    if (!tree.Load(path) || !tree.GetRoot())
        return;
    for (const xmlcc::ElementPtr& child : tree.GetRoot()->GetChildren()) {
        const std::string key = child->GetName();
        const std::string text = child->GetText();
        // Worked out for each child, though only the on/off keys use it. Just the number 1 turns
        // an option on: "1" and "01" give true, while "0", "2", "true" and empty text give false.
        const bool flag = LeadingInteger(text) == 1;
        if (key == "anonimize")
            options.anonymize = flag;
        // Read from the key it is written to, so the user's choice comes back in the next job.
        else if (key == "annotationoverlay")
            options.annotationOverlay = flag;
        else if (key == "removeannotations")
            options.removeAnnotations = flag;
        else if (key == "diskonly")
            options.diskOnly = flag;
        else if (key == "diskpath")
            options.diskPath = text;
        else if (key == "format")
            options.format = LeadingInteger(text);
        else if (key == "reports")
            options.reports = LeadingInteger(text);
        else if (key == "includeviewer")
            options.includeViewer = flag;
        else if (key == "leavecached")
            options.leaveCached = flag;
    }
}

bool SaveBurnOptionsFile(const std::string& path, const TElemListDicomDir& options)
{
    xmlcc::XMLTree tree;
    xmlcc::ElementPtr root = tree.SetRoot(std::make_shared<xmlcc::Element>("tarncdburn"));
    const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    root->AddChild("anonimize", flag(options.anonymize));
    root->AddChild("annotationoverlay", flag(options.annotationOverlay));
    root->AddChild("removeannotations", flag(options.removeAnnotations));
    root->AddChild("diskonly", flag(options.diskOnly));
    root->AddChild("includeviewer", flag(options.includeViewer));
    root->AddChild("leavecached", flag(options.leaveCached));
    root->AddChild("format", std::to_string(options.format));
    root->AddChild("reports", std::to_string(options.reports));
    root->AddChild("diskpath", options.diskPath);
    return tree.Save(path);
}

int EffectiveReportMode(const TElemListDicomDir& options)
{
    // The stored choice stays in options.reports, so it applies again once anonymising is switched
    // off.
    return options.anonymize ? 0 : options.reports;
}

} // namespace mervok::tarn
