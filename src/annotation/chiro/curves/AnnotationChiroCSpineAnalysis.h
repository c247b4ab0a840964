// The cervical arc analysis: the neck's curve measured as a chord arc through two vertebral points, the
// ideal arc of a set angle drawn dashed from the lower point up to the level of the upper one, and the
// horizontal offset between the two points.
#pragma once

#include "annotation/chiro/curves/CervicalIdealAngle.h"
#include "annotation/chiro/curves/ChordArcTool.h"
#include "annotation/framework/WinRect.h"
#include "graphics/Pen.h"

namespace mervok::tarn::annotation {

class CAnnotationChiroCSpineAnalysis : public CChordArcTool {
public:
    static constexpr const char* kTypeName = "TA_ANNO_CHIRO_C_SPINE_ANALYSIS";

    explicit CAnnotationChiroCSpineAnalysis(double radius) : CChordArcTool(kTypeName, radius) {}
    CAnnotationChiroCSpineAnalysis(const CAnnotationChiroCSpineAnalysis&) = default;

    // Plus and minus change the measured radius (see the chord arc), the brackets the ideal angle by 1 degree
    // within 35..50.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    // Keeps the box of both arcs last drawn out of the region.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    int ToXML(xmlcc::ElementPtr& element) override;
    int FromXML(xmlcc::ElementPtr element) override;

    double GetIdealAngle() const { return m_idealAngle.degrees; }
    const RECT& GetDrawnBox() const { return m_drawnBox; }

protected:
    // The measured arc, the dashed ideal arc, the offset and the angles, and a cross at the upper point's
    // height above the lower one.
    void DrawMeasuredArc(CTarnImage& image, graphics::Canvas& canvas, DrawingStyle& style,
                         const std::vector<POINT>& screen, const ScreenArc& arc) override;
    void ForgetDrawnArc() override { m_drawnBox = RECT{}; }

private:
    // Draws the dashed ideal arc and gives its screen box; none when the angle gives the arc no finite radius.
    std::optional<RECT> DrawIdealArc(CTarnImage& image, graphics::Canvas& canvas, const graphics::Pen& pen,
                                     const std::vector<POINT>& screen);

    CervicalIdealAngle m_idealAngle;
    RECT m_drawnBox;
};

} // namespace mervok::tarn::annotation
