// The ORTHO vertex (nasium) film: the analysed vertex shot, which measures the skull axis against the
// perpendicular of a reference line using the ORTHO report's atlas tilt and C value, and the automatic tool
// that finds the skull outline's edges in a search box, fits the axis through them and makes a shot from it.
#pragma once

#include "annotation/framework/TarnAnnotation.h"

#include <string>

namespace mervok::tarn::annotation {

struct DrawingStyle;

// Manual shot (six points): 0 to 3 outline the skull, 4 and 5 end the reference line (4 kept on the left).
// Automatic shot (four points): 0 and 1 give the axis, 2 and 3 the reference line (2 kept on the left).
class CAnnotationChiroORTHOVERTEX : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_ORTHO_VERTEX";
    static constexpr std::size_t kManualPoints = 6;
    static constexpr std::size_t kAutomaticPoints = 4;

    CAnnotationChiroORTHOVERTEX();

    bool IsAnalysisMember() const override { return true; }
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // F or f exchanges the side letters.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    // While being created the last point follows the pointer.
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // The shot redraws everything it covers: the region is left as it is.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // The base form, then "flip" and "alt".
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;
    // From points 0 and 1, read left to right.
    CVector3 GetDirection() const override;

    // The angle of the last measure, in degrees.
    AnnotationResult GetVertexValue() const { return m_value; }
    // "A" or "P" of the last measure.
    AnnotationTextResult GetSide() const { return m_side; }
    bool IsAutomatic() const { return m_automatic; }
    void SetAutomatic(bool automatic) { m_automatic = automatic; }
    bool IsFlipped() const { return m_flip; }

private:
    // Looks the report up again on an image of the class it was last looked up for (any class the first
    // time), and gives the note that replaces the measure, empty when there is none.
    std::string ReadReport(CTarnImage& image);

    bool m_flip;
    bool m_automatic = false;
    AnnotationResult m_value;
    AnnotationTextResult m_side;
    AnnotationResult m_reportC;
    AnnotationResult m_reportAT;
    AnnotationTextResult m_reportATSide;
    std::string m_reportOwnerClass;
    bool m_reportFound = false;
    bool m_tooManyReports = false;
};

// Points 0 and 1 are opposite corners of the search box, 2 and 3 the reference line. Never saved.
class CAnnotationChiroORTHOVERTEX_ALT : public CTarnAnnotation {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_ORTHO_VERTEX_ALT";
    // After the tool has made its shot.
    static constexpr int kStateShotMade = 7;
    // Hit codes of the box handles: the middle of the top edge, then clockwise round the box.
    static constexpr int kHitTopMiddle = 102;
    static constexpr int kHitLeftMiddle = 107;
    static constexpr int kHitReferenceStart = 108;
    static constexpr int kHitReferenceEnd = 109;

    CAnnotationChiroORTHOVERTEX_ALT() : CTarnAnnotation(kTypeName) {}

    int GetDrawLayer() const override { return 2; }
    bool IsAnalysisMember() const override { return true; }
    // A point handle of the base test; else a box handle (102 to 107), a reference end (108, 109) or a box
    // edge (1) within 5 screen pixels; else 0.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // Plus and minus step the edge threshold, the brackets the row resolution (0.025 to 1 each); slash makes
    // the automatic shot once an axis has been fitted.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    bool OnMouseMove(CTarnImage& image, POINT screenPoint) override;
    // The box as a whole (the reference line stays), a box handle or a reference end.
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    bool IsDragSized() const override { return true; }
    bool IsSavable() const override { return false; }

    float GetThreshold() const { return m_threshold; }
    float GetResolution() const { return m_resolution; }
    const CVector3& GetAxisDirection() const { return m_axisDirection; }
    POINT GetAxisPoint() const { return m_axisPoint; }

private:
    // The edge search and the axis fitted through it; false when the image gives no edges.
    bool FitAxis(CTarnImage& image, graphics::Canvas& canvas, const DrawingStyle& style, int& autoPoints,
                 POINT& labelCorner);
    void MakeShot();

    float m_threshold = 0.25f;
    float m_resolution = 1.0f;
    CVector3 m_axisDirection;
    POINT m_axisPoint{};
};

} // namespace mervok::tarn::annotation
