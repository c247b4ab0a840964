// The drawing interface the annotation code draws through. Two implementations: CairoCanvas draws pixels
// on a Bitmap, RecordingCanvas records the calls for tests.
//
// Rules common to both:
// - Integer world coordinates address pixel centres: a 1-pixel line along y = 5 covers row 5 only.
// - A call with a NaN or infinite coordinate, size or angle, or an unusable pen, is refused with
//   Status::InvalidParameter and changes nothing; a transform that is not finite or not invertible is
//   refused the same way, so later calls still draw.
// - Positive angles and sweeps turn clockwise (y points down); angles are in degrees.
// - Text: see TextLayout.h for line breaks, tab stops and measuring.
#pragma once

#include "graphics/Bitmap.h"
#include "graphics/Brush.h"
#include "graphics/Font.h"
#include "graphics/Matrix.h"
#include "graphics/Path.h"
#include "graphics/Pen.h"
#include "graphics/Region.h"
#include "graphics/Types.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mervok::tarn::graphics {

enum class SmoothingMode { None, AntiAlias };
enum class TextRenderingHint { AntiAlias, SingleBitPerPixel };
enum class InterpolationMode { NearestNeighbor, Bilinear, HighQualityBicubic };
enum class StringAlignment { Near, Center, Far };

// Alignment of text in a layout rectangle: horizontal per line, vertical for the whole block.
struct StringFormat {
    StringAlignment alignment = StringAlignment::Near;
    StringAlignment lineAlignment = StringAlignment::Near;
};

// A 5x5 colour matrix for row vectors [r g b a 1] (components 0..1, straight alpha); results are clamped.
struct ColorMatrix {
    std::array<std::array<double, 5>, 5> m{};

    static ColorMatrix Identity();
    // Every pixel takes the colour's RGB and keeps its own alpha (times the colour's alpha).
    static ColorMatrix Tint(Color color);
    // Red, green and blue become 1 - value; alpha is kept.
    static ColorMatrix Invert();
    std::array<double, 4> Apply(const std::array<double, 4>& rgba) const;

    bool operator==(const ColorMatrix&) const = default;
};

struct ImageAttributes {
    std::optional<ColorMatrix> colorMatrix;
};

// One clip item: a path in the world coordinates of the transform that was current when it was set.
struct ClipItem {
    Path path;
    Matrix transform;
};

struct CanvasState {
    Matrix transform;
    SmoothingMode smoothing = SmoothingMode::None;
    TextRenderingHint textHint = TextRenderingHint::AntiAlias;
    InterpolationMode interpolation = InterpolationMode::Bilinear;
    std::vector<ClipItem> clip; // intersection of all items; none means no clipping
};

// The kinds of drawing call, as the recording canvas keeps them.
enum class CallKind {
    Clear,
    DrawArc,
    DrawClosedCurve,
    DrawCurve,
    DrawEllipse,
    DrawImage,
    DrawLine,
    DrawLines,
    DrawPath,
    DrawPolygon,
    DrawRectangle,
    DrawString,
    FillEllipse,
    FillPath,
    FillPolygon,
    FillRectangle,
    FillRegion,
};
// The call's name ("DrawLine"), for log lines.
const char* CallKindName(CallKind kind);

// What a drawing call asked for, as the recording canvas keeps it.
struct DrawCall {
    CallKind kind = CallKind::DrawLine;
    std::optional<Pen> pen;
    std::optional<Brush> brush;
    std::vector<PointF> points;
    RectF rect;           // the rectangle, box or layout rectangle (text: the origin with size 0)
    double start = 0.0;   // arcs
    double sweep = 0.0;   // arcs
    double tension = 0.0; // curves
    std::string text;
    std::optional<Font> font;
    StringFormat format;
    Matrix transform; // the world transform in force
    SmoothingMode smoothing = SmoothingMode::None;
    bool clipped = false;
};

class Canvas {
public:
    using StateToken = unsigned;

    virtual ~Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Saves the whole state (transform, modes, clip). Restore returns to it and drops every later save.
    StateToken Save();
    Status Restore(StateToken token);

    // Restores the state saved at construction when it ends, whatever way the scope is left.
    class ScopedState {
    public:
        explicit ScopedState(Canvas& canvas) : m_canvas(canvas), m_token(canvas.Save()) {}
        ~ScopedState() { m_canvas.Restore(m_token); }
        ScopedState(const ScopedState&) = delete;
        ScopedState& operator=(const ScopedState&) = delete;

    private:
        Canvas& m_canvas;
        StateToken m_token;
    };

    SmoothingMode GetSmoothingMode() const { return m_state.smoothing; }
    void SetSmoothingMode(SmoothingMode mode);
    TextRenderingHint GetTextRenderingHint() const { return m_state.textHint; }
    void SetTextRenderingHint(TextRenderingHint hint);
    InterpolationMode GetInterpolationMode() const { return m_state.interpolation; }
    void SetInterpolationMode(InterpolationMode mode);

    const Matrix& GetTransform() const { return m_state.transform; }
    Status SetTransform(const Matrix& m);
    void ResetTransform();
    Status MultiplyTransform(const Matrix& m, MatrixOrder order = MatrixOrder::Prepend);
    Status TranslateTransform(double dx, double dy, MatrixOrder order = MatrixOrder::Prepend);
    Status ScaleTransform(double sx, double sy, MatrixOrder order = MatrixOrder::Prepend);
    Status RotateTransform(double degrees, MatrixOrder order = MatrixOrder::Prepend);

    // Clipping in world coordinates; SetClip replaces, IntersectClip narrows, ResetClip removes it.
    Status SetClip(const RectF& rect);
    Status SetClip(const Path& path);
    Status IntersectClip(const RectF& rect);
    Status IntersectClip(const Path& path);
    void ResetClip();
    bool IsClipped() const { return !m_state.clip.empty(); }

    Status DrawLine(const Pen& pen, PointF a, PointF b);
    // An open polyline; fewer than two points draw nothing.
    Status DrawLines(const Pen& pen, std::span<const PointF> points);
    Status DrawPolygon(const Pen& pen, std::span<const PointF> points);
    Status FillPolygon(const Brush& brush, std::span<const PointF> points, FillMode mode = FillMode::Alternate);
    // Outlines run along the rectangle's edges, so DrawRectangle(x, y, w, h) covers w + 1 by h + 1 pixels.
    Status DrawRectangle(const Pen& pen, const RectF& rect);
    Status FillRectangle(const Brush& brush, const RectF& rect);
    Status DrawEllipse(const Pen& pen, const RectF& box);
    Status FillEllipse(const Brush& brush, const RectF& box);
    // The arc of the ellipse in the box; sweep may be negative (counter-clockwise) and is limited to 360.
    Status DrawArc(const Pen& pen, const RectF& box, double startDegrees, double sweepDegrees);
    Status DrawCurve(const Pen& pen, std::span<const PointF> points, double tension = 0.5);
    Status DrawClosedCurve(const Pen& pen, std::span<const PointF> points, double tension = 0.5);
    Status DrawPath(const Pen& pen, const Path& path);
    Status FillPath(const Brush& brush, const Path& path);
    Status FillRegion(const Brush& brush, const Region& region);

    // Text with its top-left corner at the origin.
    Status DrawString(std::string_view text, const Font& font, const Brush& brush, PointF origin);
    // Text aligned in a layout rectangle (no wrapping, no clipping to the rectangle).
    Status DrawString(std::string_view text, const Font& font, const Brush& brush, const RectF& layout,
                      const StringFormat& format);
    // Width and height of the text as DrawString lays it out.
    SizeF MeasureString(std::string_view text, const Font& font) const;

    // Draws the source rectangle of the bitmap into the destination rectangle. Rectangles here give pixel
    // edges, not centres: a 1:1 draw at (0, 0) copies the bitmap onto the pixels exactly. Source pixels
    // outside the bitmap are transparent.
    Status DrawImage(const Bitmap& bitmap, const RectF& dest, const RectF& source,
                     const ImageAttributes* attributes = nullptr);
    Status DrawImage(const Bitmap& bitmap, const RectF& dest);

    // Fills the whole surface (ignoring transform and clip).
    void Clear(Color color);

protected:
    Canvas() = default;
    const CanvasState& State() const { return m_state; }
    // Called after any change of transform, modes or clip.
    virtual void OnStateChanged() {}

    // Every primitive arrives here validated, with its description and its outline as a path in world
    // coordinates.
    virtual Status DoStroke(const DrawCall& call, const Pen& pen, const Path& path) = 0;
    virtual Status DoFill(const DrawCall& call, const Brush& brush, const Path& path) = 0;
    virtual Status DoFillRegion(const DrawCall& call, const Brush& brush, const Region& region) = 0;
    virtual Status DoDrawString(const DrawCall& call, const Font& font, const Brush& brush, const RectF& layout,
                                const StringFormat& format) = 0;
    virtual Status DoDrawImage(const DrawCall& call, const Bitmap& bitmap, const RectF& dest, const RectF& source,
                               const ImageAttributes* attributes) = 0;
    virtual void DoClear(Color color) = 0;

private:
    void Changed() { OnStateChanged(); }
    DrawCall MakeCall(CallKind kind) const;
    Status Stroke(DrawCall call, const Pen& pen, const Path& path);
    Status Fill(DrawCall call, const Brush& brush, const Path& path);
    Status AddClip(Path path, bool replace);

    CanvasState m_state;
    std::vector<std::pair<StateToken, CanvasState>> m_saved;
    StateToken m_nextToken = 1;
};

} // namespace mervok::tarn::graphics
