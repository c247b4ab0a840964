// What the chiropractic line and angle tests read off the recording canvas: the lines drawn, the labels
// with their anchors, and the handle squares.
#pragma once

#include "annotation/support/FigureTestSupport.h"

#include <string>
#include <vector>

namespace mervok::tarn::annotation::testing {

using Segment = std::vector<graphics::PointF>;

inline std::vector<Segment> DrawnLines(const graphics::RecordingCanvas& canvas)
{
    std::vector<Segment> lines;
    for (const graphics::DrawCall& call : canvas.CallsOf(graphics::CallKind::DrawLine)) {
        lines.push_back(call.points);
    }
    return lines;
}

struct PlacedLabel {
    std::string text;
    graphics::PointF at;
    friend bool operator==(const PlacedLabel&, const PlacedLabel&) = default;
};

inline std::vector<PlacedLabel> PlacedLabels(const graphics::RecordingCanvas& canvas)
{
    std::vector<PlacedLabel> labels;
    for (const graphics::DrawCall& call : LabelCalls(canvas)) {
        labels.push_back({call.text, {call.rect.x, call.rect.y}});
    }
    return labels;
}

// The centres of the filled handle squares.
inline std::vector<graphics::PointF> HandleCentres(const graphics::RecordingCanvas& canvas)
{
    std::vector<graphics::PointF> centres;
    for (const graphics::DrawCall& call : canvas.CallsOf(graphics::CallKind::FillRectangle)) {
        centres.push_back({call.rect.x + call.rect.width / 2.0, call.rect.y + call.rect.height / 2.0});
    }
    return centres;
}

// The annotation read from XML with the points, drawn once on the image and the canvas; null (a failed
// test) when the factory refuses it.
inline AnnotationPtr DrawFromXml(graphics::RecordingCanvas& canvas, CTarnImage& image, const std::string& type,
                                 const std::vector<POINT>& points)
{
    const AnnotationPtr tool = FigureFromXml(type, points);
    EXPECT_NE(tool, nullptr) << type;
    if (tool) {
        tool->Draw(image, canvas);
    }
    return tool;
}

} // namespace mervok::tarn::annotation::testing
