// A canvas that draws pixels like CairoCanvas and also keeps every text drawn with the device position of its
// layout origin, so the draw command can list what a tool wrote without reading pixels.
#pragma once

#include "graphics/CairoCanvas.h"

#include <string>
#include <utility>
#include <vector>

struct DrawnText {
    double x = 0.0;
    double y = 0.0;
    std::string text;
};

class TextRecordingCairoCanvas : public mervok::tarn::graphics::CairoCanvas {
public:
    using CairoCanvas::CairoCanvas;

    // The texts drawn since the last call, in order; the list is emptied.
    std::vector<DrawnText> TakeTexts() { return std::exchange(m_texts, {}); }

protected:
    mervok::tarn::graphics::Status DoDrawString(const mervok::tarn::graphics::DrawCall& call,
                                                const mervok::tarn::graphics::Font& font,
                                                const mervok::tarn::graphics::Brush& brush,
                                                const mervok::tarn::graphics::RectF& layout,
                                                const mervok::tarn::graphics::StringFormat& format) override
    {
        const auto origin = call.transform.TransformPoint({layout.x, layout.y});
        m_texts.push_back({origin.x, origin.y, call.text});
        return CairoCanvas::DoDrawString(call, font, brush, layout, format);
    }

private:
    std::vector<DrawnText> m_texts;
};
