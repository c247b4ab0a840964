/*
 * Keeps the drawing state and checks the arguments of each drawing call before an implementation
 * sees them. A primitive is checked, turned by MakeCall into a DrawCall holding a snapshot of the
 * state, given an outline path, and passed through Stroke or Fill to the virtual DoStroke or
 * DoFill. Regions, text, images and Clear have hooks of their own. Setters change m_state and then
 * call Changed, so an implementation can follow the state through OnStateChanged. InvalidParameter
 * means a refused argument, while NotDrawn means acceptable input that leaves nothing to draw.
 */
#include "graphics/Canvas.h"

#include "graphics/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace mervok::tarn::graphics {

namespace {

// An empty span counts as finite, so callers check the number of points separately.
bool AllFinite(std::span<const PointF> points)
{
    return std::all_of(points.begin(), points.end(), [](PointF p) { return p.IsFinite(); });
}

} // namespace

ColorMatrix ColorMatrix::Identity()
{
    // m starts as all zeros, so only the diagonal has to be set.
    ColorMatrix c;
    for (int i = 0; i < 5; ++i) {
        c.m[i][i] = 1.0;
    }
    return c;
}

// The colour goes into row 4, which Apply adds unscaled, and the pixel's own red, green and blue
// rows stay zero. With colour alpha 128, a pixel of alpha 0.5 comes out with alpha 0.5 * 128/255,
// about 0.25.
ColorMatrix ColorMatrix::Tint(Color color)
{
    ColorMatrix c;
    c.m[3][3] = color.A() / 255.0;
    c.m[4][0] = color.R() / 255.0;
    c.m[4][1] = color.G() / 255.0;
    c.m[4][2] = color.B() / 255.0;
    c.m[4][4] = 1.0;
    return c;
}

ColorMatrix ColorMatrix::Invert()
{
    ColorMatrix c = Identity();
    // Each channel becomes -1 * value + 1, so 0.25 turns into 0.75. Index 3 is left at identity,
    // which keeps alpha.
    for (int i = 0; i < 3; ++i) {
        c.m[i][i] = -1.0;
        c.m[4][i] = 1.0;
    }
    return c;
}

// Multiplies the row vector by the matrix: out[j] is the sum of in[i] * m[i][j] plus the constant
// m[4][j]. Column 4 is not read, since the fifth component of the result is not returned.
std::array<double, 4> ColorMatrix::Apply(const std::array<double, 4>& in) const
{
    std::array<double, 4> out{};
    for (int j = 0; j < 4; ++j) {
        double v = m[4][j];
        for (int i = 0; i < 4; ++i) {
            v += in[i] * m[i][j];
        }
        // Offsets and factors can push a channel outside 0..1, so it is clamped after the whole
        // sum, not after each term.
        out[j] = std::clamp(v, 0.0, 1.0);
    }
    return out;
}

// Stores a copy of the state under a new token. The state in force does not change, so
// OnStateChanged is not called.
Canvas::StateToken Canvas::Save()
{
    const StateToken token = m_nextToken++;
    m_saved.emplace_back(token, m_state);
    return token;
}

// Goes back to the state saved under the token and uses the token up. After saves 1, 2 and 3,
// Restore(2) leaves only save 1, and a second Restore(2) or a Restore(3) returns InvalidParameter
// without touching the state.
Status Canvas::Restore(StateToken token)
{
    auto it = std::find_if(m_saved.begin(), m_saved.end(), [token](const auto& e) { return e.first == token; });
    if (it == m_saved.end()) {
        return Status::InvalidParameter;
    }
    // Copy the state before erasing, because the erase destroys the entry the iterator points to.
    // The range starts at that entry, so it goes together with the later saves.
    m_state = it->second;
    m_saved.erase(it, m_saved.end());
    Changed();
    return Status::Ok;
}

void Canvas::SetSmoothingMode(SmoothingMode mode)
{
    m_state.smoothing = mode;
    Changed();
}

void Canvas::SetTextRenderingHint(TextRenderingHint hint)
{
    m_state.textHint = hint;
    Changed();
}

void Canvas::SetInterpolationMode(InterpolationMode mode)
{
    m_state.interpolation = mode;
    Changed();
}

// Replaces the transform, or keeps the old one if the new one is refused. Existing clip items hold
// their own transform, so they do not move with this one.
Status Canvas::SetTransform(const Matrix& m)
{
    if (!m.IsInvertible()) {
        return Status::InvalidParameter;
    }
    m_state.transform = m;
    Changed();
    return Status::Ok;
}

void Canvas::ResetTransform()
{
    m_state.transform = Matrix();
    Changed();
}

// Combines on a copy, so a refusal at either check leaves the current transform as it was.
Status Canvas::MultiplyTransform(const Matrix& m, MatrixOrder order)
{
    if (!m.IsInvertible()) {
        return Status::InvalidParameter;
    }
    Matrix t = m_state.transform;
    t.Multiply(m, order);
    // SetTransform checks the product again: two invertible matrices can still multiply to values
    // that overflow or vanish, for example after many tiny scalings.
    return SetTransform(t);
}

Status Canvas::TranslateTransform(double dx, double dy, MatrixOrder order)
{
    return MultiplyTransform(Matrix::Translation(dx, dy), order);
}

// A factor of 0 gives a matrix without an inverse, so MultiplyTransform refuses it.
Status Canvas::ScaleTransform(double sx, double sy, MatrixOrder order)
{
    return MultiplyTransform(Matrix::Scaling(sx, sy), order);
}

Status Canvas::RotateTransform(double degrees, MatrixOrder order)
{
    if (!std::isfinite(degrees)) {
        return Status::InvalidParameter;
    }
    return MultiplyTransform(Matrix::Rotation(degrees), order);
}

// Common end of the SetClip and IntersectClip overloads. The path is taken by value, so the
// rectangle overloads can move theirs in while the path overloads copy the caller's.
Status Canvas::AddClip(Path path, bool replace)
{
    if (!path.IsFinite()) {
        return Status::InvalidParameter;
    }
    // Clear only after the path has passed the check, so a refused SetClip leaves the earlier clip
    // in place.
    if (replace) {
        m_state.clip.clear();
    }
    // The current transform is stored with the path, which fixes the item where it was set even if
    // the transform changes later.
    m_state.clip.push_back({std::move(path), m_state.transform});
    Changed();
    return Status::Ok;
}

// A rectangle of zero size is still added as an item. The list is then not empty, which is
// different from having no clip at all.
Status Canvas::SetClip(const RectF& rect)
{
    Path p;
    p.AddRectangle(rect.Normalized());
    return rect.IsFinite() ? AddClip(std::move(p), true) : Status::InvalidParameter;
}

Status Canvas::SetClip(const Path& path)
{
    return AddClip(path, true);
}

Status Canvas::IntersectClip(const RectF& rect)
{
    Path p;
    p.AddRectangle(rect.Normalized());
    return rect.IsFinite() ? AddClip(std::move(p), false) : Status::InvalidParameter;
}

Status Canvas::IntersectClip(const Path& path)
{
    return AddClip(path, false);
}

// An empty list means unclipped drawing, so clearing it removes the limit instead of hiding
// everything.
void Canvas::ResetClip()
{
    m_state.clip.clear();
    Changed();
}

// Returns string literals, so the pointer stays valid and must not be freed. The switch has no
// default, which lets a compiler warn about a missing enumerator; the "?" covers values outside
// the enum.
const char* CallKindName(CallKind kind)
{
    switch (kind) {
    case CallKind::Clear:
        return "Clear";
    case CallKind::DrawArc:
        return "DrawArc";
    case CallKind::DrawClosedCurve:
        return "DrawClosedCurve";
    case CallKind::DrawCurve:
        return "DrawCurve";
    case CallKind::DrawEllipse:
        return "DrawEllipse";
    case CallKind::DrawImage:
        return "DrawImage";
    case CallKind::DrawLine:
        return "DrawLine";
    case CallKind::DrawLines:
        return "DrawLines";
    case CallKind::DrawPath:
        return "DrawPath";
    case CallKind::DrawPolygon:
        return "DrawPolygon";
    case CallKind::DrawRectangle:
        return "DrawRectangle";
    case CallKind::DrawString:
        return "DrawString";
    case CallKind::FillEllipse:
        return "FillEllipse";
    case CallKind::FillPath:
        return "FillPath";
    case CallKind::FillPolygon:
        return "FillPolygon";
    case CallKind::FillRectangle:
        return "FillRectangle";
    case CallKind::FillRegion:
        return "FillRegion";
    }
    return "?";
}

// Copies the transform, smoothing mode and clip flag in force at this moment; the caller adds the
// arguments of its own primitive. The text hint, the interpolation mode and the clip paths are not
// copied, so an implementation that needs them reads State().
DrawCall Canvas::MakeCall(CallKind kind) const
{
    DrawCall call;
    call.kind = kind;
    call.transform = m_state.transform;
    call.smoothing = m_state.smoothing;
    call.clipped = !m_state.clip.empty();
    return call;
}

// Last check for outlines: refuses an unusable pen or a path with non-finite coordinates, which
// also covers a caller's own path from DrawPath. The pen is copied into the call, so a kept call
// does not depend on the caller's object.
Status Canvas::Stroke(DrawCall call, const Pen& pen, const Path& path)
{
    if (!pen.IsUsable() || !path.IsFinite()) {
        return Status::InvalidParameter;
    }
    call.pen = pen;
    return DoStroke(call, pen, path);
}

// The counterpart of Stroke for filled shapes; only the path is checked, not the brush.
Status Canvas::Fill(DrawCall call, const Brush& brush, const Path& path)
{
    if (!path.IsFinite()) {
        return Status::InvalidParameter;
    }
    call.brush = brush;
    return DoFill(call, brush, path);
}

Status Canvas::DrawLine(const Pen& pen, PointF a, PointF b)
{
    const PointF pts[2] = {a, b};
    if (!AllFinite(pts)) {
        return Status::InvalidParameter;
    }
    DrawCall call = MakeCall(CallKind::DrawLine);
    call.points.assign(pts, pts + 2);
    Path path;
    path.AddLine(a, b);
    return Stroke(std::move(call), pen, path);
}

// Coordinates are checked before the count, so a single NaN point gives InvalidParameter and a
// single finite point gives NotDrawn.
Status Canvas::DrawLines(const Pen& pen, std::span<const PointF> points)
{
    if (!AllFinite(points)) {
        return Status::InvalidParameter;
    }
    if (points.size() < 2) {
        return Status::NotDrawn;
    }
    DrawCall call = MakeCall(CallKind::DrawLines);
    call.points.assign(points.begin(), points.end());
    Path path;
    path.AddLines(points);
    return Stroke(std::move(call), pen, path);
}

Status Canvas::DrawPolygon(const Pen& pen, std::span<const PointF> points)
{
    if (!AllFinite(points)) {
        return Status::InvalidParameter;
    }
    // Two points are enough for an outline, whereas FillPolygon needs three to enclose an area.
    if (points.size() < 2) {
        return Status::NotDrawn;
    }
    DrawCall call = MakeCall(CallKind::DrawPolygon);
    call.points.assign(points.begin(), points.end());
    Path path;
    path.AddPolygon(points);
    return Stroke(std::move(call), pen, path);
}

Status Canvas::FillPolygon(const Brush& brush, std::span<const PointF> points, FillMode mode)
{
    if (!AllFinite(points)) {
        return Status::InvalidParameter;
    }
    if (points.size() < 3) {
        return Status::NotDrawn;
    }
    DrawCall call = MakeCall(CallKind::FillPolygon);
    call.points.assign(points.begin(), points.end());
    // The fill mode travels with the path and is not recorded in the call.
    Path path(mode);
    path.AddPolygon(points);
    return Fill(std::move(call), brush, path);
}

Status Canvas::DrawRectangle(const Pen& pen, const RectF& rect)
{
    if (!rect.IsFinite()) {
        return Status::InvalidParameter;
    }
    DrawCall call = MakeCall(CallKind::DrawRectangle);
    call.rect = rect;
    Path path;
    path.AddRectangle(rect);
    return Stroke(std::move(call), pen, path);
}

Status Canvas::FillRectangle(const Brush& brush, const RectF& rect)
{
    if (!rect.IsFinite()) {
        return Status::InvalidParameter;
    }
    if (rect.width == 0.0 || rect.height == 0.0) {
        return Status::NotDrawn;
    }
    DrawCall call = MakeCall(CallKind::FillRectangle);
    // The call keeps the rectangle as the caller passed it, while the path is built from the
    // normalized one.
    call.rect = rect;
    Path path;
    path.AddRectangle(rect.Normalized());
    return Fill(std::move(call), brush, path);
}

// Unlike FillEllipse, a box of zero width or height is not turned away here, since an outline can
// be visible without an area.
Status Canvas::DrawEllipse(const Pen& pen, const RectF& box)
{
    if (!box.IsFinite()) {
        return Status::InvalidParameter;
    }
    DrawCall call = MakeCall(CallKind::DrawEllipse);
    call.rect = box;
    Path path;
    path.AddEllipse(box.Normalized());
    return Stroke(std::move(call), pen, path);
}

Status Canvas::FillEllipse(const Brush& brush, const RectF& box)
{
    if (!box.IsFinite()) {
        return Status::InvalidParameter;
    }
    if (box.width == 0.0 || box.height == 0.0) {
        return Status::NotDrawn;
    }
    DrawCall call = MakeCall(CallKind::FillEllipse);
    call.rect = box;
    Path path;
    path.AddEllipse(box.Normalized());
    return Fill(std::move(call), brush, path);
}

Status Canvas::DrawArc(const Pen& pen, const RectF& box, double startDegrees, double sweepDegrees)
{
    if (!box.IsFinite() || !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) {
        return Status::InvalidParameter;
    }
    // A zero sweep is valid input with nothing to draw, so it is not reported as an error.
    if (sweepDegrees == 0.0) {
        return Status::NotDrawn;
    }
    DrawCall call = MakeCall(CallKind::DrawArc);
    call.rect = box;
    call.start = startDegrees;
    call.sweep = sweepDegrees;
    Path path;
    path.AddArc(box.Normalized(), startDegrees, sweepDegrees);
    return Stroke(std::move(call), pen, path);
}

Status Canvas::DrawCurve(const Pen& pen, std::span<const PointF> points, double tension)
{
    if (!AllFinite(points) || !std::isfinite(tension)) {
        return Status::InvalidParameter;
    }
    if (points.size() < 2) {
        return Status::NotDrawn;
    }
    DrawCall call = MakeCall(CallKind::DrawCurve);
    call.points.assign(points.begin(), points.end());
    call.tension = tension;
    Path path;
    path.AddCurve(points, tension);
    return Stroke(std::move(call), pen, path);
}

// Follows DrawCurve in checks and recorded values; only the call kind and the closed path differ.
Status Canvas::DrawClosedCurve(const Pen& pen, std::span<const PointF> points, double tension)
{
    if (!AllFinite(points) || !std::isfinite(tension)) {
        return Status::InvalidParameter;
    }
    if (points.size() < 2) {
        return Status::NotDrawn;
    }
    DrawCall call = MakeCall(CallKind::DrawClosedCurve);
    call.points.assign(points.begin(), points.end());
    call.tension = tension;
    Path path;
    path.AddClosedCurve(points, tension);
    return Stroke(std::move(call), pen, path);
}

Status Canvas::DrawPath(const Pen& pen, const Path& path)
{
    if (path.IsEmpty()) {
        return Status::NotDrawn;
    }
    return Stroke(MakeCall(CallKind::DrawPath), pen, path);
}

Status Canvas::FillPath(const Brush& brush, const Path& path)
{
    if (path.IsEmpty()) {
        return Status::NotDrawn;
    }
    return Fill(MakeCall(CallKind::FillPath), brush, path);
}

// A region is not a Path, so this bypasses Fill and records the brush itself.
Status Canvas::FillRegion(const Brush& brush, const Region& region)
{
    DrawCall call = MakeCall(CallKind::FillRegion);
    call.brush = brush;
    return DoFillRegion(call, brush, region);
}

// Passes the origin as a layout rectangle of zero size with the default Near alignments, so both
// overloads reach the same DoDrawString.
Status Canvas::DrawString(std::string_view text, const Font& font, const Brush& brush, PointF origin)
{
    // SizeInPixels gives 0 for a NaN, infinite or negative size, so this one comparison rejects
    // them all.
    if (!origin.IsFinite() || !(font.SizeInPixels() > 0.0)) {
        return Status::InvalidParameter;
    }
    DrawCall call = MakeCall(CallKind::DrawString);
    call.points = {origin};
    call.rect = RectF(origin.x, origin.y, 0.0, 0.0);
    call.text = std::string(text);
    call.font = font;
    call.brush = brush;
    if (text.empty()) {
        return Status::NotDrawn;
    }
    return DoDrawString(call, font, brush, call.rect, StringFormat{});
}

Status Canvas::DrawString(std::string_view text, const Font& font, const Brush& brush, const RectF& layout,
                          const StringFormat& format)
{
    if (!layout.IsFinite() || !(font.SizeInPixels() > 0.0)) {
        return Status::InvalidParameter;
    }
    DrawCall call = MakeCall(CallKind::DrawString);
    call.points = {PointF(layout.x, layout.y)};
    call.rect = layout;
    call.text = std::string(text);
    call.font = font;
    call.brush = brush;
    call.format = format;
    // Tested after the argument checks, so a bad layout or font is refused even when the text is
    // empty.
    if (text.empty()) {
        return Status::NotDrawn;
    }
    return DoDrawString(call, font, brush, layout, format);
}

SizeF Canvas::MeasureString(std::string_view text, const Font& font) const
{
    return MeasureText(text, font);
}

Status Canvas::DrawImage(const Bitmap& bitmap, const RectF& dest, const RectF& source,
                         const ImageAttributes* attributes)
{
    if (!dest.IsFinite() || !source.IsFinite()) {
        return Status::InvalidParameter;
    }
    if (dest.width == 0.0 || dest.height == 0.0 || source.width == 0.0 || source.height == 0.0) {
        return Status::NotDrawn;
    }
    DrawCall call = MakeCall(CallKind::DrawImage);
    call.rect = dest;
    // The source rectangle is recorded as two opposite corners: a source at (10, 20) of size 30 by
    // 40 gives (10, 20) and (40, 60).
    call.points = {PointF(source.x, source.y), PointF(source.x + source.width, source.y + source.height)};
    return DoDrawImage(call, bitmap, dest, source, attributes);
}

// Uses the whole bitmap as the source, so one without width or height ends as NotDrawn.
Status Canvas::DrawImage(const Bitmap& bitmap, const RectF& dest)
{
    return DrawImage(bitmap, dest, RectF(0, 0, bitmap.Width(), bitmap.Height()), nullptr);
}

// Makes no DrawCall, since neither transform nor clip applies; the hook gets just the colour.
void Canvas::Clear(Color color)
{
    DoClear(color);
}

} // namespace mervok::tarn::graphics
