// The PODIATRY report: a text box placed with one click that, on every drawing, finds the podiatry tools
// of the image and prints the angles computed from their points under a fixed header. It keeps the text
// of its last drawing and, per image drawn on, the box its text covered there.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/WinRect.h"

#include <map>
#include <string>

namespace mervok::tarn::annotation {

class CAnnotationPodCALC : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_POD_CALC";

    CAnnotationPodCALC() : CTarnAnnotation(kTypeName) {}
    CAnnotationPodCALC(const CAnnotationPodCALC&) = default;

    bool IsAnalysisMember() const override { return true; }
    // 1 inside the box the text covered on this image (right and bottom edges outside); otherwise the
    // base codes.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // While being created: the first click places the box's top-left corner and ends the creation; true.
    // Otherwise the base handling.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // The report text composed by the last drawing; empty before the first.
    std::string GetResultText() const override { return m_reportText; }
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Takes the text box of this image out of the region; empties the region when the box was never drawn
    // on this image.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

    // The box the text covered on the image, if the report was drawn on it.
    const RECT* FindLabelRect(const CTarnImage& image) const;

private:
    std::string ComposeReport(CTarnImage& image) const;

    std::string m_reportText;
    std::map<const CTarnImage*, RECT> m_labelRects;
};

} // namespace mervok::tarn::annotation
