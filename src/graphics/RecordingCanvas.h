// A canvas that draws nothing and records every call (primitive, points, rectangle, angles, pen, brush,
// text, font, transform, smoothing), so tests can check what a tool drew without looking at pixels.
// Text is measured exactly as CairoCanvas lays it out.
#pragma once

#include "graphics/Canvas.h"

#include <string>
#include <vector>

namespace mervok::tarn::graphics {

class RecordingCanvas : public Canvas {
public:
    RecordingCanvas() = default;

    const std::vector<DrawCall>& Calls() const { return m_calls; }
    // The calls of one kind, in order.
    std::vector<DrawCall> CallsOf(CallKind kind) const;
    // The texts of every DrawString, in order.
    std::vector<std::string> Texts() const;
    void ForgetCalls() { m_calls.clear(); }

protected:
    Status DoStroke(const DrawCall& call, const Pen& pen, const Path& path) override;
    Status DoFill(const DrawCall& call, const Brush& brush, const Path& path) override;
    Status DoFillRegion(const DrawCall& call, const Brush& brush, const Region& region) override;
    Status DoDrawString(const DrawCall& call, const Font& font, const Brush& brush, const RectF& layout,
                        const StringFormat& format) override;
    Status DoDrawImage(const DrawCall& call, const Bitmap& bitmap, const RectF& dest, const RectF& source,
                       const ImageAttributes* attributes) override;
    void DoClear(Color color) override;

private:
    std::vector<DrawCall> m_calls;
};

} // namespace mervok::tarn::graphics
