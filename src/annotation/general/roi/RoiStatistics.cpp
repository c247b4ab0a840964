/*
 * Turns the image's answer about a region into text and draws that text as a label.
 * ComputeStatisticsText fills the cache in RoiFields and clears the stale flag only after a true
 * answer. DrawStatisticsLabel takes the finished text and writes the label rectangle back into the
 * same fields, where the region's hit test reads it.
 */
#include "annotation/general/roi/RoiStatistics.h"

#include "annotation/framework/NumberText.h"
#include "annotation/framework/PointConversions.h"

#include <cmath>

namespace mervok::tarn::annotation {

namespace {
constexpr int kLabelMargin = 5;
constexpr double kLeaderWidthFactor = 0.5;

std::string LengthAndAreaText(const RegionStatistics& record)
{
    return record.calibrated
               ? FormatText("Length: %.2f%s\nArea: %.2f%s\n", record.length, "mm", record.area, "mm\xC2\xB2")
               : FormatText("Length: %.2f%s\nArea: %.2f%s\n", record.length, "pixel", record.area, "pixel\xC2\xB2");
}

std::string ColorValuesText(const RegionStatistics& record)
{
    // The binding needs exactly three blocks, taken in the order red, green, blue.
    const auto& [r, g, b] = record.blocks;
    return FormatText("Min: (%.2f,%.2f,%.2f)\nMax: (%.2f,%.2f,%.2f)\nMean: (%.2f,%.2f,%.2f)\n"
                      "StdDev: (%.2f,%.2f,%.2f)\n(R,G,B)",
                      r.minimum, g.minimum, b.minimum, r.maximum, g.maximum, b.maximum, r.mean, g.mean, b.mean,
                      r.standardDeviation, g.standardDeviation, b.standardDeviation);
}

std::string GreyValuesText(CTarnImage& image, const RegionStatistics& record)
{
    // The string must stay alive until the text is formatted, since u points into it.
    const std::string unit = image.GetValueUnits();
    const char* u = unit.c_str();
    const RegionStatistics::Block& first = record.blocks[0];
    const double min = image.ScaleValue(first.minimum);
    const double max = image.ScaleValue(first.maximum);
    const double mean = image.ScaleValue(first.mean);
    const double sd = image.ScaleValue(first.standardDeviation);
    if (!record.secondValue) {
        return FormatText("Min: %.2f %s\nMax: %.2f %s\nMean: %.2f %s\nStdDev: %.2f %s", min, u, max, u, mean, u, sd, u);
    }
    // The second block is printed as it comes, without ScaleValue; if the record is not marked as
    // SUV, its unit is empty and only the space before it remains.
    const RegionStatistics::Block& second = record.blocks[1];
    const char* v = record.suv ? "SUV" : "";
    return FormatText("Min: %.2f %s / %.2f %s\nMax: %.2f %s / %.2f %s\nMean: %.2f %s / %.2f %s\n"
                      "StdDev: %.2f %s / %.2f %s\n",
                      min, u, second.minimum, v, max, u, second.maximum, v, mean, u, second.mean, v, sd, u,
                      second.standardDeviation, v);
}

} // namespace

std::string RegionStatisticsText(CTarnImage& image, const RegionStatistics& record, bool showLengthAndArea)
{
    std::string text = showLengthAndArea ? LengthAndAreaText(record) : std::string();
    return text + (record.color ? ColorValuesText(record) : GreyValuesText(image, record));
}

std::string NotAvailableStatisticsText(bool showLengthAndArea)
{
    std::string text = showLengthAndArea ? "Length: N/A\nArea: N/A\n" : "";
    return text + "Min: N/A\nMax: N/A\nMean: N/A\nStdDev: N/A\n";
}

std::string ComputeStatisticsText(CTarnImage& image, RoiFields& fields,
                                  const std::function<bool(RegionStatistics*)>& ask)
{
    RegionStatistics record;
    record.calibrated = true;
    // The cast to float rounds away tiny deviations, so a ratio of 1.00000001 still counts as 1.
    // With any other ratio, ask is not called at all. Both failures leave the fields untouched, so
    // stale statistics are requested again on the next draw.
    if (static_cast<float>(image.GetPixelRatio()) != 1.0f || !ask(&record)) {
        return NotAvailableStatisticsText(fields.showLengthAndArea);
    }
    fields.statisticsText = RegionStatisticsText(image, record, fields.showLengthAndArea);
    fields.statisticsDirty = false;
    return fields.statisticsText;
}

void DrawStatisticsLabel(graphics::Canvas& canvas, const DrawingStyle& style, int state, RoiFields& fields,
                         const std::string& text, POINT anchor, std::optional<POINT> leaderStart)
{
    DrawLabel(canvas, style, text, ToPointF(anchor));
    const graphics::SizeF size = canvas.MeasureString(text, style.font);
    // With the anchor at (100, 50) and a measured size of 80.6 by 30.2, the edges are 95, 45, 185
    // and 85: the margin is added before the fraction is cut off. When RectOfEdges gives no
    // rectangle, the previous one stays and is also the one outlined below.
    if (const std::optional<RECT> box = RectOfEdges(double(anchor.x) - kLabelMargin, double(anchor.y) - kLabelMargin,
                                                    anchor.x + std::trunc(size.width + kLabelMargin),
                                                    anchor.y + std::trunc(size.height + kLabelMargin))) {
        fields.label.current = *box;
    }
    if (state != CTarnAnnotation::kStateIdle && state != CTarnAnnotation::kStateCreating) {
        canvas.DrawRectangle(style.pen, fields.label.current.ToRectF());
    }
    if (leaderStart) {
        // The style is const and shared with the caller, so a copy of the pen gets the leader's
        // width and dashes.
        graphics::Pen leader = style.pen;
        leader.SetWidth(style.penWidth * kLeaderWidthFactor);
        leader.SetDashPattern({2.0, 4.0});
        canvas.DrawLine(leader, ToPointF(*leaderStart), ToPointF(anchor));
    }
}

} // namespace mervok::tarn::annotation
