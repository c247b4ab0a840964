// Two-box reports: an analysis printed in two text boxes in a monospaced face, one per patient side, each
// box anchored at its own point. The box is placed with one click (point 0, the first box); its first full
// drawing puts point 1 directly below the first box, and the user may then drag each box on its own. The
// boxes share the hit test, the per-box drag, the F key, the kept rectangles and texts, and the drawing
// frame that builds both headers, lays the boxes out and draws them; a report composes only its rows.
#pragma once

#include "annotation/chiro/common/ReportBox.h"

#include <string>
#include <string_view>
#include <vector>

namespace mervok::tarn::annotation {

// The headers of both boxes and the letters the rows use.
struct TwoBoxStart {
    std::string firstHeader;
    std::string secondHeader;
    // Exchanged once more on a view shown upside down.
    ReportLetters letters;
    bool upsideDown = false;
};

// Each header is a side letter, the title and a rule line. The first box names the side the view shows on
// the left, the second the other side; the header of the box lying on the right is indented. The flip flag
// exchanges the letters.
TwoBoxStart StartTwoBoxReport(CTarnImage& image, const std::vector<POINT>& screen, bool flip, std::string_view title);

struct TwoBoxRows {
    std::string first;
    std::string second;
};

class CChiroTwoBoxReport : public CTarnAnnotation {
public:
    static constexpr int kHitFirstBox = 1;
    static constexpr int kHitSecondBox = 2;

    void SaveState() override;
    void RestoreState() override;
    bool IsAnalysisMember() const override { return true; }
    // 1 inside the first box or near point 0, else 2 inside the second box or near point 1, else 0.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // F or f exchanges the side letters; the analysis key is taken without effect.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    // A drag from box 1 moves point 0, from box 2 point 1.
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    // Composes both boxes while the text mode is -1 or nothing was composed yet; otherwise draws the texts kept.
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    // Both boxes, grown by twice the widened pen, taken out of the region; empty before the first drawing.
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;

    const RECT& GetFirstBoxRect() const { return m_firstBox.current; }
    const RECT& GetSecondBoxRect() const { return m_secondBox.current; }
    // The complete texts of the last composition, headers included.
    const std::string& GetFirstBoxText() const { return m_firstText; }
    const std::string& GetSecondBoxText() const { return m_secondText; }
    bool IsFlipped() const { return m_flip; }

protected:
    // Whether the dashed outlines are drawn always or only while the pointer rests on the report.
    enum class Outline { Always, WhileHovered };

    CChiroTwoBoxReport(std::string typeName, std::string title, bool defaultFlip, Outline outline);

    // The rows of both boxes, without their headers, for the view the start describes.
    virtual TwoBoxRows ComposeRows(CTarnImage& image, const TwoBoxStart& start) = 0;

    bool m_flip = false;

private:
    std::string m_title;
    Outline m_outline;
    LabelRectState m_firstBox;
    LabelRectState m_secondBox;
    std::string m_firstText;
    std::string m_secondText;
};

} // namespace mervok::tarn::annotation
