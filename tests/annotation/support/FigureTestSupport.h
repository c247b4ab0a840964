// Shared steps of the figure-tool tests: annotations read from XML as the overlay gets them, the labels a
// recording canvas saw, and lit pixels of an image drawn through the Cairo canvas.
#pragma once

#include "annotation/framework/AnnotationFactory.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mervok::tarn::annotation::testing {

// The annotation element of the type with the points, as the web import and the overlay write it, and the
// given child elements after them.
inline std::string FigureXml(const std::string& type, const std::vector<POINT>& points,
                             const std::string& children = "")
{
    std::string xml = "<annotation type=\"" + type + "\" colorset=\"0\" id=\"INVALID\">";
    if (!points.empty()) {
        xml += "<points count=\"" + std::to_string(points.size()) + "\">";
        for (const POINT& p : points) {
            xml += "<point x=\"" + std::to_string(p.x) + "\" y=\"" + std::to_string(p.y) + "\"/>";
        }
        xml += "</points>";
    }
    return xml + children + "</annotation>";
}

// The annotation the factory reads from that element; null when it refuses it.
inline AnnotationPtr FigureFromXml(const std::string& type, const std::vector<POINT>& points,
                                   const std::string& children = "")
{
    return CreateAnnotationFromXml(ParseXml(FigureXml(type, points, children)));
}

// The annotation of class T the factory reads from an element of T's type with the points and children; a
// refused element fails the test and gives null.
template <class T>
std::shared_ptr<T> ReadAs(const std::vector<POINT>& points, const std::string& children = "")
{
    const std::string xml = FigureXml(T::kTypeName, points, children);
    auto read = std::dynamic_pointer_cast<T>(CreateAnnotationFromXml(ParseXml(xml)));
    EXPECT_NE(read, nullptr) << xml;
    return read;
}

// The texts drawn in a colour other than black (the labels, without their shadows).
inline std::vector<graphics::DrawCall> LabelCalls(const graphics::RecordingCanvas& canvas)
{
    std::vector<graphics::DrawCall> labels;
    for (const graphics::DrawCall& call : canvas.CallsOf(graphics::CallKind::DrawString)) {
        if (call.brush && call.brush->GetColor() != graphics::Colors::Black) {
            labels.push_back(call);
        }
    }
    return labels;
}

inline std::vector<std::string> LabelTexts(const graphics::RecordingCanvas& canvas)
{
    std::vector<std::string> texts;
    for (const graphics::DrawCall& call : LabelCalls(canvas)) {
        texts.push_back(call.text);
    }
    return texts;
}

// Draws the annotation on the recording canvas and gives the labels drawn.
inline std::vector<graphics::DrawCall> DrawnLabels(CTarnAnnotation& annotation, CTarnImage& image,
                                                   graphics::RecordingCanvas& canvas)
{
    annotation.Draw(image, canvas);
    return LabelCalls(canvas);
}

// The one size label of a figure through (0, 100), (100, 0) and (200, 100), as the shared beside-the-chord
// step lays it: the text centred on (100 - 4h, 100) in a 1000-pixel square, h being the font's height.
inline void ExpectSizeLabelBesideTheArcChord(const std::vector<graphics::DrawCall>& labels, const std::string& text)
{
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, text);
    const double h = labels[0].font->GetHeight();
    EXPECT_EQ(labels[0].rect, graphics::RectF(int(100 - 4 * h) - 500, -400, 1000, 1000))
        << "centred on (100 - 4h, 100)";
}

// The centres of the crosses drawn: each cross is two lines that meet at its centre.
inline std::vector<graphics::PointF> CrossCentres(const graphics::RecordingCanvas& canvas)
{
    std::vector<graphics::PointF> centres;
    const auto lines = canvas.CallsOf(graphics::CallKind::DrawLine);
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const graphics::PointF a = lines[i].points[0], b = lines[i].points[1];
        centres.push_back({(a.x + b.x) / 2.0, (a.y + b.y) / 2.0});
    }
    return centres;
}

// The spacing on both axes, or none.
inline void SetSpacingOrNone(FakeImage& image, std::optional<double> spacing)
{
    spacing ? image.SetSpacing(*spacing, *spacing) : image.ClearSpacing();
}

// Named figures of a film: a type and its points.
using FilmFigures = std::vector<std::pair<std::string, std::vector<POINT>>>;
// Adds the figures read from XML, the one of the given type with the replacement points instead of its own,
// or left out without them.
inline void AddFiguresReplacing(FakeImage& image, const FilmFigures& figures, const std::string& type,
                                const std::optional<std::vector<POINT>>& replacement)
{
    for (const auto& [kind, points] : figures) {
        if (kind != type) {
            image.annotations.Add(FigureFromXml(kind, points));
        } else if (replacement) {
            image.annotations.Add(FigureFromXml(kind, *replacement));
        }
    }
}

// Pixels of a width and a height that may differ, in millimetres.
struct PixelSize {
    double x;
    double y;
};
// The pixel size as the image's spacing, or none.
inline void SetPixelSizeOrNone(FakeImage& image, std::optional<PixelSize> size)
{
    size ? image.SetSpacing(size->x, size->y) : image.ClearSpacing();
}

// Whether the pixel of the image's bitmap is not black (an overlay bit).
inline bool IsLit(COverlayImage& image, int x, int y)
{
    return image.GetBitmap().GetPixel(x, y).Rgb() != 0u;
}

// The rows of column x that are lit, top to bottom.
inline std::vector<int> LitRows(COverlayImage& image, int x)
{
    int w = 0, h = 0, bits = 0;
    image.GetImageSize(w, h, bits);
    std::vector<int> rows;
    for (int y = 0; y < h; ++y) {
        if (IsLit(image, x, y)) {
            rows.push_back(y);
        }
    }
    return rows;
}

} // namespace mervok::tarn::annotation::testing
