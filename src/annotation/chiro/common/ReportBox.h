// Report boxes: annotations placed with one click that print an analysis as text in a dashed box whose
// top-left corner is the click. They share the placing click, the hit test of the box and its corner, the
// body drag, the F key that exchanges the side letters R and L, the persisted "flip" child, and a drawing
// frame that works out the side letters from the view's orientation, composes the text and measures the box.
// Boxes that keep their rectangle elsewhere use the free functions; the others derive from CChiroReportBox.
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/ToolDrawing.h"
#include "annotation/framework/ToolFrame.h"
#include "annotation/framework/WinRect.h"
#include "graphics/Canvas.h"
#include "graphics/Region.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mervok::tarn::annotation {

inline constexpr int kReportBoxHitBody = 1;
inline constexpr KeyCode kReportBoxKeyFlip = 70;       // F
inline constexpr KeyCode kReportBoxKeyFlipLower = 102; // f
// Between the box's rectangle and its text, in screen pixels.
inline constexpr int kReportBoxMargin = 5;
// The line under a report's header.
inline constexpr const char* kReportRuleLine = "---------------------------------\n";

// While the box is being created and has no point, the click becomes its anchor and the box rests (true);
// being created with a point already, nothing changes (false); otherwise the base click handling.
bool PlaceReportBox(CTarnAnnotation& box, CTarnImage& image, POINT screenPoint);

// 100 within 5 screen pixels of the rectangle's top-right corner; 1 inside the rectangle (right and bottom
// edges outside) or within 5 pixels of the anchor; 0 otherwise, and also without an anchor or when the
// anchor cannot be converted. A rectangle that was never drawn (empty) has no corner and no inside.
// The order says which code wins where the corner's reach overlaps the body (the inside or the anchor).
enum class ReportBoxHitOrder { CornerFirst, BodyFirst };
int ReportBoxHitTest(const CTarnAnnotation& box, CTarnImage& image, POINT screenPoint, const RECT& boxRect,
                     ReportBoxHitOrder order = ReportBoxHitOrder::CornerFirst);

// Only a drag of the body moves the box: its anchor follows the pointer's movement in image pixels. A drag
// from the corner moves nothing (false).
bool DragReportBoxBody(CTarnAnnotation& box, CTarnImage& image, POINT screenPoint);

// F or f toggles the flag (true); every other key is not handled (false).
bool ToggleFlipOnKey(bool& flip, KeyCode key);

// The child "flip" with "value" "%d" of the flag.
void AddFlipXml(const xmlcc::ElementPtr& element, bool flip);
// Flipped exactly when the child's value reads as 1; a missing child or value keeps the flag.
void ReadFlipXml(const xmlcc::Element& element, bool& flip);

// The side letters of a report as the view shows the image.
struct ReportLetters {
    std::array<const char*, 2> side{"R", "L"};
    std::array<const char*, 2> pa{"P", "A"};

    // The index whose side letter names the side of a signed value: "R" for 0 or more, "L" below, whatever
    // the flip and the orientation.
    std::size_t SignIndex(double value) const;
};

// Where the image's origin and centre land on the screen, centre minus origin: a negative dx means the view
// mirrors the image left to right, a negative dy shows it upside down. A probe that cannot convert counts
// as upright.
struct ViewOrientation {
    std::int64_t dx = 0;
    std::int64_t dy = 0;
};
ViewOrientation ProbeViewOrientation(CTarnImage& image);

// The start of every report text and the letters its rows use.
struct ReportStart {
    std::string header;
    ReportLetters letters;
};

// The header (prefix, side letter, title, rule line) and the letters, from the flip flag and the view's
// orientation: the letters swap for a flipped box, and the rows' letters swap again on a view shown upside
// down. The screen points are the box's; with two, the header moves right when point 0 lies right of point 1.
ReportStart StartReport(CTarnImage& image, const std::vector<POINT>& screen, bool flip, std::string_view title);

// The header of a report that names no side: the title moved right when the box's second point lies left of
// its anchor, then the rule line.
std::string UnsidedReportHeader(const std::vector<POINT>& screen, std::string_view title);

// The face a report's text is drawn in: the bold label font, or a bold monospaced one for reports whose rows
// are laid out in fixed-width columns. Both take the label font's size and unit.
enum class ReportBoxFont { Label, Monospace };

// The drawing frame of a report box: the canvas state kept, nothing drawn without an anchor or when the
// points do not convert; the handle square when the box is neither idle nor being created; the text that
// compose gives for the screen points drawn with its shadow at the anchor in the chosen font; the measured,
// dashed box around it stored in boxRect. An exception is logged and draws nothing more.
void DrawReportBox(CTarnImage& image, graphics::Canvas& canvas, const CTarnAnnotation& box, RECT& boxRect,
                   const std::function<std::string(const std::vector<POINT>& screen)>& compose,
                   ReportBoxFont face = ReportBoxFont::Label);

// Whether a report takes the annotation as a source of the type: its type name or its alias type name is it.
bool IsReportSourceOf(const CTarnAnnotation& annotation, std::string_view type);

// The update rule of report boxes: the square of the given side on the screen anchor (when the box is
// neither idle nor being created), then the box's rectangle from margin pixels above and left of the anchor,
// grown by the margin, taken out of the region; a box never drawn (empty rectangle) empties the region. A
// box without an anchor, or whose anchor does not convert, leaves the region untouched.
void ExcludeReportBoxFromRegion(CTarnImage& image, graphics::Region& region, const CTarnAnnotation& box,
                                const RECT& boxRect, double handleSide, int margin);

// The box of a report text whose top-left is at the anchor: kReportBoxMargin pixels around its measured size.
RECT MeasureReportBox(const graphics::Canvas& canvas, const graphics::Font& font, const std::string& text,
                      POINT anchor);

// The text with its shadow, its top-left at the anchor, in a dashed box kReportBoxMargin pixels around its
// measured size; the box drawn.
RECT DrawBoxedText(graphics::Canvas& canvas, DrawingStyle style, const std::string& text, POINT anchor);

// A report box that keeps its rectangle with the shared placing click, hit test and body drag.
class CChiroPlainReportBox : public CTarnAnnotation {
public:
    void SaveState() override { m_box.Save(); }
    void RestoreState() override { m_box.Restore(); }
    bool IsAnalysisMember() const override { return true; }
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;

    const RECT& GetBoxRect() const { return m_box.current; }

protected:
    explicit CChiroPlainReportBox(std::string typeName) : CTarnAnnotation(std::move(typeName)) {}

    // The frame with this box's rectangle.
    void DrawFrame(CTarnImage& image, graphics::Canvas& canvas,
                   const std::function<std::string(const std::vector<POINT>& screen)>& compose);

    LabelRectState m_box;
};

// A report box that also keeps a flip flag, toggled by F, and a published result.
class CChiroReportBox : public CChiroPlainReportBox {
public:
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    AnnotationResult GetResult() const override { return m_published; }

    bool IsFlipped() const { return m_flip; }

protected:
    // The flip flag starts at the display settings' default that the box names.
    CChiroReportBox(std::string typeName, bool defaultFlip);

    // The frame of a box that keeps its composed text: in a text mode other than -1 the kept text is drawn
    // unchanged; otherwise the header with the title and the rows are composed anew and kept.
    void DrawKeptReport(CTarnImage& image, graphics::Canvas& canvas, std::string& kept, std::string_view title,
                        const std::function<std::string(const ReportLetters& letters)>& rows);

    bool m_flip = false;
    AnnotationResult m_published;
};

} // namespace mervok::tarn::annotation
