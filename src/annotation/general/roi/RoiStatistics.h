// What the two regions of interest (ellipse and freehand outline) share: their own fields (the
// length-and-area switch, the label rectangle with its saved copy, the cached statistics text and whether
// it is stale), the statistics text built from the image's answer or the "N/A" text when the image cannot
// answer, and the label with its dashed leader.
#pragma once

#include "annotation/framework/TarnImage.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"

#include <functional>
#include <optional>
#include <string>

namespace mervok::tarn::annotation {

// Every region shows its length and area unless told otherwise; nothing in this program changes it.
inline constexpr bool kRoiShowsLengthAndArea = true;

struct RoiFields {
    bool showLengthAndArea = kRoiShowsLengthAndArea;
    LabelRectState label{};
    std::string statisticsText;
    bool statisticsDirty = true; // the next draw asks the image again
};

// The text of the image's answer: length and area (millimetres when calibrated, else pixels) when asked
// for, then minimum, maximum, mean and standard deviation: red, green and blue triples for a colour
// record, else the image's scaled values with its unit text (and the second values, "SUV" when marked).
std::string RegionStatisticsText(CTarnImage& image, const RegionStatistics& record, bool showLengthAndArea);
// "Length: N/A\nArea: N/A\n" when asked for, then "Min: N/A\nMax: N/A\nMean: N/A\nStdDev: N/A\n".
std::string NotAvailableStatisticsText(bool showLengthAndArea);
// Asks the image (through ask, with a record preset to calibrated) when its pixel ratio is exactly 1: the
// text of a true answer, which is cached and makes the statistics clean; otherwise the "N/A" text, which
// is not cached and leaves them stale.
std::string ComputeStatisticsText(CTarnImage& image, RoiFields& fields,
                                  const std::function<bool(RegionStatistics*)>& ask);

// Draws the shadowed text with its top-left at the anchor and keeps the label rectangle (5 pixels around
// the measured text); its outline in every state but idle and being created; then, when there is one, the
// leader from the region's centre to the anchor (dashed 2-4 at half the pen width).
void DrawStatisticsLabel(graphics::Canvas& canvas, const DrawingStyle& style, int state, RoiFields& fields,
                         const std::string& text, POINT anchor, std::optional<POINT> leaderStart);

} // namespace mervok::tarn::annotation
