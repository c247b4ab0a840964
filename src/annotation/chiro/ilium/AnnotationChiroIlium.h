// The ilium analysis of a pelvic film: twelve clicked points and five label anchors. Offsets perpendicular
// to the reference line P7-P8 (d1 from P0 to P10, d2 from P1 to P11) and along it (d3 from P9 to P4), the
// vertical offset of P2-P3 and the offsets of P4 from P5 and P6 along P2-P3 are drawn as tick marks with
// their values in millimetres; the ilium is classified from them ("AS" or "PI" with one value, "In" or "Ex"
// with another) for both sides, the "P" value gets "-L" or "-R", and the MD and AD values are shown.
//
// Points: P0-P1, P2-P3, P5-P6, P7-P8 and P10-P11 are pairs kept left to right on the screen (drawing exchanges
// a pair drawn the other way); P12 anchors label A, P13 label B, P14 the MD text, P15 the AD text and P16
// label E. Drawing sets the side, label, plane and AD measure it publishes and lays out P13 to P15 unless the
// user dragged them.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "graphics/Types.h"

#include <string>

namespace mervok::tarn::annotation {

class CAnnotationChiroIlium : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_ILIUM";
    static constexpr KeyCode kKeyLarger = 187;
    static constexpr KeyCode kKeySmaller = 189;
    static constexpr KeyCode kKeyFullDisplay = 'H';
    // Inside the measured box of label A, label B, the MD text, the AD text and label E: the same codes as
    // the handles of their anchors P12 to P16.
    static constexpr int kHitLabelA = 112;
    static constexpr int kHitLabelB = 113;
    static constexpr int kHitMd = 114;
    static constexpr int kHitAd = 115;
    static constexpr int kHitLabelE = 116;

    CAnnotationChiroIlium() : CTarnAnnotation(kTypeName) {}
    CAnnotationChiroIlium(const CAnnotationChiroIlium&) = default;

    // 0 when the points do not convert; then the label boxes A, B, MD, AD, E (strictly inside), then the
    // handles.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // Twelve clicks, the last point following the pointer; the twelfth adds the five label anchors and
    // shows the whole construction. A further click while being created gives the figure up.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    // Label A, B, MD and AD move by the pointer's movement; B, MD and AD are then no longer laid out.
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    // "+" and "-" change the label size by 0.5 within 1..5; H shows or hides the construction when idle.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    // Elements written before the label anchors existed are brought to the current points.
    int FromXML(xmlcc::ElementPtr element) override;
    // "ad_measure": the AD value of the last drawing (0 before any); -1 for any other name.
    double GetDoubleProperty(const std::string& name) const override;
    // "side" ("LEFT" or "RIGHT"), "label" (as label A reads, "PI/IN" for "PI" and "In"), "plane" ("SAGGITAL"
    // or "CORONAL"); empty before any drawing and for any other name.
    std::string GetStringProperty(const std::string& name) const override;

    double GetLabelZoom() const { return m_labelZoom; }
    bool IsFullDisplay() const { return m_fullDisplay; }

private:
    // Brings the points of an element of the earlier form, or of one without the label B flag, to the
    // current anchors; an anchor whose source points are missing is left out.
    void MigrateAnchors(bool earlierForm, bool labelBFlagMissing);

    double m_labelZoom = 1.5;
    bool m_fullDisplay = true;
    bool m_mdadUserDefined = false;
    bool m_labelBUserDefined = false;
    // Measured boxes in screen pixels; the MD and AD boxes start with no area.
    graphics::RectF m_boxA;
    graphics::RectF m_boxE;
    graphics::RectF m_boxB;
    graphics::RectF m_boxMd{-1, -1, -1, -1};
    graphics::RectF m_boxAd{-1, -1, -1, -1};
    double m_adMeasure = 0.0;
    std::string m_label;
    std::string m_side;
    std::string m_plane;
};

} // namespace mervok::tarn::annotation
