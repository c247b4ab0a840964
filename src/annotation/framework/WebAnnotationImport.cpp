/*
 * Converts a web viewer's annotation tree into the program's own annotation objects. The tool name
 * in each node selects both the class to create and the reader that knows where that tool keeps
 * its points. Readers append points in the order the class expects, swapping or trimming where the
 * viewer's order differs. Bad coordinates and oversized lists throw, and the list conversion
 * catches this per entry, so one bad annotation does not stop the others.
 */
#include "annotation/framework/WebAnnotationImport.h"

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/SpineLevelMarker.h"
#include "annotation/framework/StaticTables.h"
#include "annotation/geometry/GeometryFunctions.h"

#include "common/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <string_view>

namespace mervok::tarn::annotation {

namespace {

using Reader = std::function<void(CTarnAnnotation&, const WebNode&)>;

// Throws instead of clamping, so a wild coordinate never becomes a plausible point at the edge of
// the int range. The bounds reject values half a pixel or more outside that range, whatever
// RoundToInt answers for them.
int RoundWebCoordinate(double value)
{
    const std::optional<int> rounded = RoundToInt(value);
    if (!rounded || value <= INT_MIN - 0.5 || value >= INT_MAX + 0.5) {
        throw Exception(FormatText("Web annotation coordinate %g is not a pixel position", value));
    }
    return *rounded;
}

// The path may be dotted, such as "measure.text", and descends one level per part. The pointer
// refers into the given tree, so it is valid only while that tree lives unchanged.
const WebNode* Child(const WebNode& node, const char* path)
{
    const auto child = node.get_child_optional(path);
    return child ? &*child : nullptr;
}

// The second child of the node; none when it has fewer.
const WebNode* SecondChild(const WebNode* node)
{
    if (!node || node->size() < 2) {
        return nullptr;
    }
    // Children are pairs of key and subtree; the choice goes by position, whatever the key is.
    return &std::next(node->begin())->second;
}

// An absent node adds nothing and raises no error, so the points read after it move up one index.
// A node that is present but lacks x or y throws.
void ReadPointAt(CTarnAnnotation& annotation, const WebNode* node)
{
    if (node) {
        ReadWebPoint(annotation, *node);
    }
}

void ReadPointsAt(CTarnAnnotation& annotation, const WebNode* node)
{
    if (node) {
        ReadWebPoints(annotation, *node);
    }
}

// Exchanges points i and j when both were read; a shorter list is kept as it is.
void SwapPoints(CTarnAnnotation& annotation, std::size_t i, std::size_t j)
{
    std::vector<POINT> points = annotation.GetPoints();
    if (points.size() > std::max(i, j)) {
        std::swap(points[i], points[j]);
        annotation.SetPoints(points);
    }
}

// Only shortens: a list that already has count points or fewer is left untouched.
void KeepFirstPoints(CTarnAnnotation& annotation, std::size_t count)
{
    std::vector<POINT> points = annotation.GetPoints();
    if (points.size() > count) {
        points.resize(count);
        annotation.SetPoints(points);
    }
}

// The viewer's label is the only source of an imported marker's level. A label that names none (missing,
// empty, unknown, another case) leaves the marker without a name: the level the process's marker counters
// happened to reach would burn a name nobody wrote. A non-empty label makes the marker float.
void TakeLevelOfLabel(CTarnAnnotation& annotation, const std::string* label)
{
    // The class comes from the type map and the reader from the tool name, so this tests that the
    // object really is a marker before setting a level.
    auto* marker = dynamic_cast<ISpineLevelMarker*>(&annotation);
    if (!marker) {
        return;
    }
    if (label && !label->empty()) {
        marker->SetFloating(true);
    }
    // A non-empty label that matches no level therefore still makes the marker float, but with a
    // negative index and a warning.
    const int index = label ? GetSpineLevelIndex(*label) : -1;
    marker->SetLevelIndex(index);
    if (index < 0) {
        LogMessage("WARNING: Web spine label \"%s\" names no spine level: the marker shows no name",
                   label ? label->c_str() : "");
    }
}

// The viewer's annotation text is a point of the measure only; a line or freehand stroke would gain a
// stray vertex from it.
void ReadSegments(CTarnAnnotation& annotation, const WebNode& node, bool withText)
{
    ReadPointsAt(annotation, Child(node, "measure.segments"));
    if (withText) {
        ReadPointAt(annotation, Child(node, "measure.text"));
    }
}

void ReadPointList(CTarnAnnotation& annotation, const WebNode& node)
{
    ReadPointsAt(annotation, Child(node, "points"));
}

// Reading order fixes the indexes: top left becomes the first point, bottom right the second.
void ReadCorners(CTarnAnnotation& annotation, const WebNode& node)
{
    ReadPointAt(annotation, Child(node, "measure.topLeft"));
    ReadPointAt(annotation, Child(node, "measure.bottomRight"));
}

void ReadPosition(CTarnAnnotation& annotation, const WebNode& node)
{
    ReadPointAt(annotation, Child(node, "measure.position"));
}

// A "points" list takes precedence; the measure segments are read only when there is none.
void ReadArrow(CTarnAnnotation& annotation, const WebNode& node)
{
    if (const WebNode* points = Child(node, "points")) {
        ReadWebPoints(annotation, *points);
    } else {
        ReadSegments(annotation, node, false);
    }
}

// Reorders the viewer's list for the angle class. Six points a b c d e f become b a c d e f, then
// b a c f e d, and finally b a c f. With five or fewer, only the first two change places.
void ReadAngleFromPoints(CTarnAnnotation& annotation, const WebNode& node)
{
    if (const WebNode* points = Child(node, "points")) {
        ReadWebPoints(annotation, *points);
        SwapPoints(annotation, 0, 1);
        if (annotation.GetPoints().size() > 5) {
            SwapPoints(annotation, 3, 5);
            KeepFirstPoints(annotation, 4);
        }
    }
}

void ReadFemoralHeadFromPoints(CTarnAnnotation& annotation, const WebNode& node)
{
    if (const WebNode* points = Child(node, "points")) {
        ReadWebPoints(annotation, *points);
        SwapPoints(annotation, 0, 1);
        std::vector<POINT> four = annotation.GetPoints();
        // Yields exactly four points: resize cuts a longer list and fills a shorter one with
        // value-initialised points, where KeepFirstPoints would only cut.
        four.resize(4);
        annotation.SetPoints(four);
    }
}

// Six points a b c d e f end as a b c d f: the swap moves the sixth into fifth place before the
// cut. A list of five is too short for the swap and stays as it is. Without a list, the two lines
// and then the second child of the angle node are read, in that order.
void ReadCobb(CTarnAnnotation& annotation, const WebNode& node)
{
    if (const WebNode* points = Child(node, "points")) {
        ReadWebPoints(annotation, *points);
        SwapPoints(annotation, 4, 5);
        KeepFirstPoints(annotation, 5);
        return;
    }
    ReadPointsAt(annotation, Child(node, "measure.line1"));
    ReadPointsAt(annotation, Child(node, "measure.line2"));
    ReadPointAt(annotation, SecondChild(Child(node, "measure.angle")));
}

void ReadAngleFromCurve(CTarnAnnotation& annotation, const WebNode& node)
{
    ReadPointsAt(annotation, Child(node, "measure.curvePath"));
    // Swapped before the cursor is added, so a curve path with a single point cannot trade places
    // with the cursor.
    SwapPoints(annotation, 0, 1);
    ReadPointAt(annotation, Child(node, "measure.cursor"));
}

void ReadRoi(CTarnAnnotation& annotation, const WebNode& node)
{
    ReadPointAt(annotation, Child(node, "measure.circle.topLeft"));
    ReadPointAt(annotation, Child(node, "measure.circle.bottomRight"));
    ReadPointAt(annotation, Child(node, "measure.text"));
}

void ReadFreehandRoi(CTarnAnnotation& annotation, const WebNode& node)
{
    ReadPointsAt(annotation, Child(node, "measure.curve.segments"));
    ReadPointAt(annotation, Child(node, "measure.text"));
}

// The outer two points are the second children of their nodes, while the middle node is itself a
// point.
void ReadMeasureCompare(CTarnAnnotation& annotation, const WebNode& node)
{
    ReadPointAt(annotation, SecondChild(Child(node, "measure.top")));
    ReadPointAt(annotation, Child(node, "measure.middle"));
    ReadPointAt(annotation, SecondChild(Child(node, "measure.end")));
}

void ReadCentrePoint(CTarnAnnotation& annotation, const WebNode& node)
{
    ReadPointAt(annotation, Child(node, "measure.top"));
    ReadPointAt(annotation, Child(node, "measure.end"));
}

void ReadFemoralHeadGroup(CTarnAnnotation& annotation, const WebNode& node)
{
    ReadPointsAt(annotation, Child(node, "measure.angPath"));
    // Must come before the next two reads, so that only points of the path can be exchanged.
    SwapPoints(annotation, 0, 1);
    ReadPointAt(annotation, Child(node, "measure.scirc"));
    ReadPointAt(annotation, Child(node, "measure.angle"));
}

// The centre (mean of the points, truncated toward zero) first, then the points. The viewer's coordinates
// are fractional, so each is rounded as every web point is before it is summed.
void ReadRadialAngle(CTarnAnnotation& annotation, const WebNode& node)
{
    const WebNode* points = Child(node, "points");
    // An empty list would otherwise divide by zero below.
    if (!points || points->empty()) {
        return;
    }
    // Summed in 64 bits, since a few large int coordinates would overflow an int.
    long long sumX = 0;
    long long sumY = 0;
    for (const auto& [key, point] : *points) {
        sumX += RoundWebCoordinate(point.get<double>("x"));
        sumY += RoundWebCoordinate(point.get<double>("y"));
    }
    const auto count = static_cast<long long>(points->size());
    // Added before the list so that it takes index 0. Points (0, 0), (1, 1) and (1, 2) sum to (2,
    // 3), giving the centre (0, 1) and four points in all. The size check in ReadWebPoints counts
    // this extra point.
    annotation.AddPoint({static_cast<int>(sumX / count), static_cast<int>(sumY / count)});
    ReadWebPoints(annotation, *points);
}

void ReadFloatingSpineLabel(CTarnAnnotation& annotation, const WebNode& node)
{
    ReadPosition(annotation, node);
    const WebNode* content = Child(node, "measure.content");
    const std::string label = content ? content->data() : std::string();
    // A missing content node is passed as null, which takes the same path as an empty label: no
    // level and no floating.
    TakeLevelOfLabel(annotation, content ? &label : nullptr);
}

void ReadSpineLabels(CTarnAnnotation& annotation, const WebNode& node)
{
    const WebNode* points = Child(node, "points");
    if (!points || points->empty()) {
        // Called even without points, so the level is cleared and not left at what construction
        // gave it.
        TakeLevelOfLabel(annotation, nullptr);
        return;
    }
    ReadWebPoints(annotation, *points);
    // The level comes from the first point alone, however many follow.
    const std::string label = points->begin()->second.get<std::string>("content");
    TakeLevelOfLabel(annotation, &label);
}

// Maps each viewer tool name to its reader, built once on the first call. Lookup is case
// sensitive, and this matters: "anglemarker" reads a points list, while "AngleMarker" reads a
// curve path and a cursor. A new tool needs an entry here and one in the type map.
const std::map<std::string, Reader, std::less<>>& ReadersByTool()
{
    static const std::map<std::string, Reader, std::less<>> readers = [] {
        std::map<std::string, Reader, std::less<>> byTool{
            {"MeasureTool", [](CTarnAnnotation& a, const WebNode& n) { ReadSegments(a, n, true); }},
            {"Line", [](CTarnAnnotation& a, const WebNode& n) { ReadSegments(a, n, false); }},
            {"Freescketch", [](CTarnAnnotation& a, const WebNode& n) { ReadSegments(a, n, false); }},
            {"arrow", ReadArrow},
            {"anglemarker", ReadAngleFromPoints},
            {"fhmeasure", ReadFemoralHeadFromPoints},
            {"cobb", ReadCobb},
            {"AngleMarker", ReadAngleFromCurve},
            {"ROItool", ReadRoi},
            {"FreeHandROItool", ReadFreehandRoi},
            {"Mcompare", ReadMeasureCompare},
            {"CPgroup", ReadCentrePoint},
            {"FHMgroup", ReadFemoralHeadGroup},
            {"radialangle", ReadRadialAngle},
            {"SpineLabelFloating", ReadFloatingSpineLabel},
            {"spinelabelfloating", ReadSpineLabels},
            {"spinelabels", ReadSpineLabels},
        };
        for (const char* tool : {"rectangle", "measure", "line", "ellipse", "freescketch", "hline", "vline", "roitool",
                                 "freehandroi", "lsymbol", "rsymbol", "cpoint", "mcompare", "dot", "perfectcircle"}) {
            byTool.emplace(tool, ReadPointList);
        }
        for (const char* tool : {"Rectangle", "Ellipse", "Dot"}) {
            byTool.emplace(tool, ReadCorners);
        }
        for (const char* tool : {"LSymbol", "RSymbol", "HLine", "VLine"}) {
            byTool.emplace(tool, ReadPosition);
        }
        return byTool;
    }();
    return readers;
}

// Whether the annotation's own class reads back the XML it writes (a copy reads it, so no constructor
// with side effects runs).
bool ReadsBack(const AnnotationPtr& annotation)
{
    auto element = std::make_shared<xmlcc::Element>("annotation");
    // ToXML and FromXML report failure as 0. The element is a throwaway, used for this test only.
    if (annotation->ToXML(element) == 0) {
        return false;
    }
    const AnnotationPtr probe = CreateAnnotation(annotation->GetType(), annotation);
    return probe && probe->FromXML(element) != 0;
}

} // namespace

// Both coordinates are read and rounded before the point is added, so a failure on y leaves no
// partial point behind.
void ReadWebPoint(CTarnAnnotation& annotation, const WebNode& node)
{
    const int x = RoundWebCoordinate(node.get<double>("x"));
    const int y = RoundWebCoordinate(node.get<double>("y"));
    annotation.AddPoint({x, y});
}

void ReadWebPoints(CTarnAnnotation& annotation, const WebNode& node)
{
    // Refused before a point is read, so a huge list costs no conversion.
    if (const std::string refusal =
            CTarnAnnotation::DrawingRefusal(annotation.GetType(), annotation.GetPoints().size() + node.size(), 0);
        !refusal.empty()) {
        // Counts the points already held plus the new ones. The line length is given as 0 here, so
        // ConvertWebAnnotationList repeats the test with the real length once reading is done.
        throw Exception(refusal);
    }
    for (const auto& [key, point] : node) {
        ReadWebPoint(annotation, point);
    }
}

// Gives null when the node has no type or the factory creates nothing. Exceptions from a reader
// pass through to the caller, and the partly filled annotation is released with its pointer.
AnnotationPtr ConvertWebAnnotation(const WebNode& node)
{
    const auto tool = node.get_optional<std::string>("type");
    if (!tool) {
        return nullptr;
    }
    const auto& typeMap = WebToolTypeMap();
    const auto type = typeMap.find(*tool);
    // A tool the map does not know still goes to the factory, under an empty name, and the
    // factory's answer decides.
    AnnotationPtr annotation = CreateAnnotation(type == typeMap.end() ? std::string() : type->second);
    if (!annotation) {
        return nullptr;
    }
    const auto& readers = ReadersByTool();
    // Without a reader the annotation is still returned, just with no points read.
    if (const auto reader = readers.find(*tool); reader != readers.end()) {
        reader->second(*annotation, node);
    }
    annotation->SetState(CTarnAnnotation::kStateIdle);
    return annotation;
}

// The result keeps the input order but can be shorter, so its indexes do not match the list's.
// Entries that convert to null are skipped silently; those that throw are logged and skipped.
std::vector<AnnotationPtr> ConvertWebAnnotationList(const WebNode& list)
{
    std::vector<AnnotationPtr> converted;
    std::size_t position = 0;
    for (const auto& [key, node] : list) {
        // Counted before anything can fail, so the logged position starts at 1 and includes
        // skipped entries.
        ++position;
        try {
            AnnotationPtr annotation = ConvertWebAnnotation(node);
            if (!annotation) {
                continue;
            }
            if (const std::string refusal = CTarnAnnotation::DrawingRefusal(
                    annotation->GetType(), annotation->GetPoints().size(), annotation->LineLength());
                !refusal.empty()) {
                throw Exception(refusal);
            }
            // Only a warning: the annotation is kept even if its class cannot read back its own
            // XML.
            if (!ReadsBack(annotation)) {
                LogMessage("WARNING: Web annotation %s with %zu points will not be read back as %s",
                           node.get<std::string>("type").c_str(), annotation->GetPoints().size(),
                           annotation->GetType().c_str());
            }
            converted.push_back(std::move(annotation));
        } catch (...) {
            LogCurrentException();
            // The type is read with a fallback because a throwing lookup inside this handler would
            // escape the loop and lose the whole list.
            LogMessage("WARNING: Web annotation %zu (%s) left out", position,
                       node.get<std::string>("type", "no type").c_str());
        }
    }
    return converted;
}

} // namespace mervok::tarn::annotation
