// Free text placed on an image: a click asks for the text, which is drawn in bold Verdana from that point.
// A double click edits it, dragging moves it, the plus and minus keys scale it. Besides its anchor point it
// keeps a bounding rectangle in image pixels and its own size factor, both in its XML ("text", "bounds").
#pragma once

#include "annotation/framework/TarnAnnotation.h"
#include "annotation/framework/WinRect.h"

#include <string>

namespace mervok::tarn::annotation {

class CAnnotationText : public CTarnAnnotation {
public:
    static constexpr const char* kEntryPrompt = "Enter Annotation Text";
    static constexpr const char* kEditPrompt = "Enter Text";
    static constexpr KeyCode kKeyLarger = 187;
    static constexpr KeyCode kKeySmaller = 189;
    static constexpr double kZoomStep = 0.05;
    static constexpr double kSmallestZoom = 0.05;
    static constexpr double kLargestZoom = 3.0;

    // The text's bounding rectangle in image pixels; a width above 0 means it is known.
    struct Bounds {
        float x = 0.0f;
        float y = 0.0f;
        float w = 0.0f;
        float h = 0.0f;
    };

    CAnnotationText() : CTarnAnnotation("TA_ANNO_TEXT") {}
    CAnnotationText(const CAnnotationText&) = default;

    // The dialogs' host; without one the null interface answers and a new text is abandoned.

    const std::string& GetText() const { return m_text; }
    const Bounds& GetBounds() const { return m_bounds; }
    double GetZoom() const { return m_dZoom; }
    const RECT& GetTextBox() const { return m_textBox; }
    bool AreBoundsPending() const { return m_boundsPending; }

    void SaveState() override { m_savedTextBox = m_textBox; }
    void RestoreState() override { m_textBox = m_savedTextBox; }
    // 1 inside the drawn text box (right and bottom edges outside) or within 5 screen pixels of the anchor.
    int HitTest(CTarnImage& image, POINT screenPoint) override;
    // While being created, the first click asks for the text: confirmed with a text, the click becomes the
    // anchor and the annotation rests; cancelled or empty, it is given up (5). Later clicks give false.
    bool OnLButtonDown(CTarnImage& image, POINT screenPoint) override;
    // On a hit: asks for a new text; a confirmed, non-empty one replaces the text (true).
    bool OnLButtonDblClk(CTarnImage& image, POINT screenPoint) override;
    // 187 and 189 change the size factor by 0.05 within 0.05..3.0.
    bool OnKeyDown(CTarnImage& image, KeyCode key, int flags) override;
    // With known bounds the anchor and bounds move together; otherwise the base dragging.
    bool OnMouseDrag(CTarnImage& image, POINT screenPoint) override;
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;
    void AddUpdateRegion(CTarnImage& image, graphics::Region& region) override;
    // "text" with every degree sign written as a grave accent, and "bounds" with two decimals.
    int ToXML(xmlcc::ElementPtr& element) override;
    // Fails (0) without a text or with an empty one; a grave accent reads as a degree sign.
    int FromXML(xmlcc::ElementPtr element) override;

private:
    // Asks for a text; none when cancelled or left empty.
    std::optional<std::string> AskText(const char* prompt, const std::string& initial);
    // The screen point where the text starts.
    std::optional<POINT> DrawingOrigin(CTarnImage& image, POINT anchor);

    std::string m_text = " ";
    Bounds m_bounds;
    RECT m_textBox;
    RECT m_savedTextBox;
    bool m_boundsPending = false;
    double m_dZoom = 1.0;
};

} // namespace mervok::tarn::annotation
