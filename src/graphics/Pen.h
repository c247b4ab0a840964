// A pen: ARGB colour, width in world units, dash style, caps, join.
// Dash lengths are in multiples of the pen width (a pen thinner than one unit dashes as if it were one
// unit wide), so a dashed pen of width 2 gives dashes of 6 and gaps of 2.
#pragma once

#include "graphics/Color.h"

#include <vector>

namespace mervok::tarn::graphics {

enum class DashStyle { Solid, Dash, Dot, DashDot, DashDotDot, Custom };
enum class LineCap { Flat, Square, Round };
enum class LineJoin { Miter, Bevel, Round };

class Pen {
public:
    Pen() = default;
    explicit Pen(Color color, double width = 1.0) : m_color(color), m_width(width) {}

    Color GetColor() const { return m_color; }
    void SetColor(Color c) { m_color = c; }
    double GetWidth() const { return m_width; }
    void SetWidth(double w) { m_width = w; }

    DashStyle GetDashStyle() const { return m_dashStyle; }
    void SetDashStyle(DashStyle style) { m_dashStyle = style; }
    // A custom pattern (on, off, on, off, ...) in pen widths; switches the style to Custom.
    void SetDashPattern(std::vector<double> pattern);
    const std::vector<double>& GetCustomDashPattern() const { return m_customPattern; }
    // Distance into the pattern where the line starts, in pen widths.
    double GetDashOffset() const { return m_dashOffset; }
    void SetDashOffset(double offset) { m_dashOffset = offset; }

    LineCap GetLineCap() const { return m_cap; }
    void SetLineCap(LineCap cap) { m_cap = cap; }
    LineJoin GetLineJoin() const { return m_join; }
    void SetLineJoin(LineJoin join) { m_join = join; }
    double GetMiterLimit() const { return m_miterLimit; }
    void SetMiterLimit(double limit) { m_miterLimit = limit; }

    // The dash pattern in world units; empty for a solid pen or an unusable custom pattern.
    std::vector<double> DashLengths() const;
    // Width, dash values and miter limit are finite and not negative.
    bool IsUsable() const;

private:
    Color m_color = Colors::Black;
    double m_width = 1.0;
    DashStyle m_dashStyle = DashStyle::Solid;
    std::vector<double> m_customPattern;
    double m_dashOffset = 0.0;
    LineCap m_cap = LineCap::Flat;
    LineJoin m_join = LineJoin::Miter;
    double m_miterLimit = 10.0;
};

} // namespace mervok::tarn::graphics
