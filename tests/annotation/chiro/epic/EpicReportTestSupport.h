// Shared steps of the EPIC report tests: a report read from its XML, the text it drew, and sources that
// answer what the test gives them.
#pragma once

#include "annotation/support/FigureTestSupport.h"
#include "annotation/support/TestAnnotations.h"
#include "annotation/support/XmlText.h"
#include "graphics/RecordingCanvas.h"

#include <memory>
#include <string>

namespace mervok::tarn::annotation::testing {

inline const std::string kRule = "---------------------------------\n";
inline const std::string kDeg = "\xC2\xB0";

// A report anchored at the point, read from an element with the given children.
template <typename Report>
std::shared_ptr<Report> ReportFromXml(const std::string& children = "", POINT at = {20, 20})
{
    return ReadAs<Report>({at}, children);
}

// Draws the annotation and gives the text it drew (not its shadow).
inline std::string DrawnText(CTarnAnnotation& annotation, CTarnImage& image)
{
    graphics::RecordingCanvas canvas;
    annotation.Draw(image, canvas);
    const std::vector<std::string> labels = LabelTexts(canvas);
    return labels.empty() ? std::string() : labels.back();
}

inline std::shared_ptr<AnsweringTestAnnotation> AddSource(FakeImage& image, const std::string& type)
{
    auto source = std::make_shared<AnsweringTestAnnotation>(type);
    image.annotations.Add(source);
    return source;
}

} // namespace mervok::tarn::annotation::testing
