#include "graphics/CairoCanvas.h"

#include "graphics/CairoBitmap.h"
#include "graphics/CairoFonts.h"
#include "graphics/ImageLayerCache.h"
#include "graphics/RegionRaster.h"
#include "graphics/TextLayout.h"

#include "common/Log.h"
#include "common/TarnException.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace mervok::tarn::graphics {

namespace {

// Device coordinates beyond this never reach Cairo (its fixed-point range ends near 8.3 million).
constexpr double kSafeDeviceCoordinate = 1.0e6;
// Straight geometry reaching further than this beyond the surface is clipped to the surface first, which
// also keeps very long dashed lines from producing millions of dashes.
constexpr double kClipTrigger = 4096.0;
// Text larger than this many device pixels is refused.
constexpr double kMaxDeviceFontSize = 4096.0;
// How far a flattened curve may stray from the true one, in device pixels, drawn aliased and smoothed.
constexpr double kAliasedTolerance = 0.02;
constexpr double kSmoothTolerance = 0.1;

struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

cairo_matrix_t ToCairo(const Matrix& m)
{
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
    return c;
}

// World to device: the world transform, then half a pixel so integer coordinates hit pixel centres.
Matrix DeviceMatrix(const Matrix& world)
{
    return Matrix::Product(world, Matrix::Translation(0.5, 0.5));
}

void AppendPath(cairo_t* cr, const Path& path)
{
    for (const PathCommand& c : path.Commands()) {
        switch (c.kind) {
        case PathCommand::Kind::MoveTo:
            cairo_move_to(cr, c.p1.x, c.p1.y);
            break;
        case PathCommand::Kind::LineTo:
            cairo_line_to(cr, c.p1.x, c.p1.y);
            break;
        case PathCommand::Kind::CurveTo:
            cairo_curve_to(cr, c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.p3.x, c.p3.y);
            break;
        case PathCommand::Kind::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

bool HasCurves(const Path& path)
{
    return std::any_of(path.Commands().begin(), path.Commands().end(),
                       [](const PathCommand& c) { return c.kind == PathCommand::Kind::CurveTo; });
}

// Largest absolute device coordinate of the path's points (control points included).
double DeviceReach(const Path& path, const Matrix& device, double width, double height)
{
    double reach = 0.0;
    auto take = [&](PointF p) {
        const PointF d = device.TransformPoint(p);
        reach = std::max({reach, -d.x, -d.y, d.x - width, d.y - height});
    };
    for (const PathCommand& c : path.Commands()) {
        take(c.p1);
        if (c.kind == PathCommand::Kind::CurveTo) {
            take(c.p2);
            take(c.p3);
        }
    }
    return reach;
}

struct Figure {
    std::vector<PointF> points;
    bool closed = false;
};

std::vector<Figure> LineFigures(const Path& path)
{
    std::vector<Figure> figures;
    for (const PathCommand& c : path.Commands()) {
        if (c.kind == PathCommand::Kind::MoveTo || figures.empty()) {
            figures.push_back({});
        }
        if (c.kind == PathCommand::Kind::Close) {
            figures.back().closed = true;
        } else {
            figures.back().points.push_back(c.p1);
        }
    }
    return figures;
}

// Liang-Barsky: the parameter range of a->b inside the box, or false.
bool ClipSegment(PointF a, PointF b, double l, double t, double r, double btm, double& t0, double& t1)
{
    t0 = 0.0;
    t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - l, r - a.x, a.y - t, btm - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double u = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, u);
        } else {
            t1 = std::min(t1, u);
        }
        if (t0 > t1)
            return false;
    }
    return true;
}

// Sutherland-Hodgman against one edge of the box; keeps winding numbers inside the box.
std::vector<PointF> ClipPolygonEdge(const std::vector<PointF>& in, int edge, double value)
{
    std::vector<PointF> out;
    auto inside = [&](PointF p) {
        switch (edge) {
        case 0:
            return p.x >= value;
        case 1:
            return p.x <= value;
        case 2:
            return p.y >= value;
        default:
            return p.y <= value;
        }
    };
    auto cross = [&](PointF a, PointF b) {
        const double t = (edge < 2) ? (value - a.x) / (b.x - a.x) : (value - a.y) / (b.y - a.y);
        return a + (b - a) * t;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        const PointF cur = in[i], prev = in[(i + in.size() - 1) % in.size()];
        if (inside(cur)) {
            if (!inside(prev))
                out.push_back(cross(prev, cur));
            out.push_back(cur);
        } else if (inside(prev)) {
            out.push_back(cross(prev, cur));
        }
    }
    return out;
}

double Positive(double v, double period)
{
    double r = std::fmod(v, period);
    return r < 0 ? r + period : r;
}

// Half a device pixel along a world direction, in world units.
PointF HalfPixelAlong(PointF direction, const Matrix& device)
{
    const double len = std::hypot(direction.x, direction.y);
    if (len == 0.0)
        return {0.0, 0.0};
    const PointF unit = direction * (1.0 / len);
    const PointF dv = device.TransformVector(unit);
    const double dlen = std::hypot(dv.x, dv.y);
    return dlen > 0.0 ? unit * (0.5 / dlen) : PointF{0.0, 0.0};
}

// The path with every open figure lengthened by half a device pixel at both ends along its end tangents;
// shift receives the first figure's lengthening (the dash pattern then starts that much earlier).
Path ExtendOpenFigures(const Path& path, const Matrix& device, double& shift)
{
    const auto& cmds = path.Commands();
    Path out(path.GetFillMode());
    shift = 0.0;
    bool first = true;
    size_t i = 0;
    while (i < cmds.size()) {
        size_t end = i + 1;
        while (end < cmds.size() && cmds[end].kind != PathCommand::Kind::MoveTo)
            ++end;
        const bool closed = cmds[end - 1].kind == PathCommand::Kind::Close;
        const PointF start = cmds[i].p1;
        auto endOf = [&](size_t k) { return cmds[k].kind == PathCommand::Kind::CurveTo ? cmds[k].p3 : cmds[k].p1; };
        if (closed || end - i < 2) { // copied unchanged
            out.StartFigure();
            PointF current = start;
            for (size_t k = i + 1; k < end; ++k) {
                if (cmds[k].kind == PathCommand::Kind::Close) {
                    out.CloseFigure();
                } else if (cmds[k].kind == PathCommand::Kind::CurveTo) {
                    out.AddBezier(current, cmds[k].p1, cmds[k].p2, cmds[k].p3);
                } else {
                    out.AddLine(current, cmds[k].p1);
                }
                current = endOf(k);
            }
            i = end;
            continue;
        }
        const PathCommand& c1 = cmds[i + 1];
        PointF startDir = c1.p1 - start;
        if (c1.kind == PathCommand::Kind::CurveTo && startDir == PointF{0, 0})
            startDir = c1.p2 - start;
        if (startDir == PointF{0, 0})
            startDir = endOf(i + 1) - start;
        const PathCommand& cl = cmds[end - 1];
        const PointF last = endOf(end - 1);
        const PointF before = end - 1 > i + 1 ? endOf(end - 2) : start;
        PointF endDir = (cl.kind == PathCommand::Kind::CurveTo) ? last - cl.p2 : last - before;
        if (cl.kind == PathCommand::Kind::CurveTo && endDir == PointF{0, 0})
            endDir = last - cl.p1;
        if (endDir == PointF{0, 0})
            endDir = last - before;
        const PointF s = HalfPixelAlong(startDir, device);
        const PointF e = HalfPixelAlong(endDir, device);
        if (first) {
            shift = -std::hypot(s.x, s.y);
            first = false;
        }
        out.StartFigure();
        out.AddLine(start - s, start);
        PointF current = start;
        for (size_t k = i + 1; k < end; ++k) {
            if (cmds[k].kind == PathCommand::Kind::CurveTo) {
                out.AddBezier(current, cmds[k].p1, cmds[k].p2, cmds[k].p3);
            } else {
                out.AddLine(current, cmds[k].p1);
            }
            current = endOf(k);
        }
        out.AddLine(current, current + e);
        i = end;
    }
    return out;
}

// The bitmap with the colour matrix applied to its straight colours, as a new premultiplied surface. A
// picture holds long runs of one stored value (most of it transparent), so each run is converted once.
SurfacePtr ColorMatrixSurface(const Bitmap& bitmap, const ColorMatrix& matrix)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    cairo_surface_flush(out.get());
    std::uint8_t* data = cairo_image_surface_get_data(out.get());
    const int stride = cairo_image_surface_get_stride(out.get());
    const LockedPixels pixels = bitmap.Lock(LockMode::Read);
    const bool bytes = pixels.Format() == PixelFormat::A8 || pixels.Format() == PixelFormat::TwoColor;
    std::optional<std::uint32_t> lastStored;
    std::uint32_t lastConverted = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = pixels.Row(y);
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t stored = bytes ? in[x] : reinterpret_cast<const std::uint32_t*>(in)[x];
            if (stored != lastStored) {
                const Color c = bitmap.GetPixel(x, y);
                const auto res = matrix.Apply({c.R() / 255.0, c.G() / 255.0, c.B() / 255.0, c.A() / 255.0});
                auto byte = [](double v) { return std::uint8_t(std::lround(v * 255.0)); };
                lastConverted = PremultipliedWord(Color(byte(res[3]), byte(res[0]), byte(res[1]), byte(res[2])));
                lastStored = stored;
            }
            row[x] = lastConverted;
        }
    }
    cairo_surface_mark_dirty(out.get());
    return out;
}

void ApplyRenderingSettings(cairo_t* c, SmoothingMode smoothing)
{
    cairo_set_antialias(c, smoothing == SmoothingMode::None ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    // Aliased outlines need curves flattened to a fiftieth of a pixel, so that they stay within half a pixel;
    // smoothed ones are shaded by coverage, where the library's usual tenth of a pixel cannot be seen and
    // strokes curves in a fifth of the segments.
    cairo_set_tolerance(c, smoothing == SmoothingMode::None ? kAliasedTolerance : kSmoothTolerance);
    cairo_set_operator(c, CAIRO_OPERATOR_OVER);
}

// The rectangle's corners on the device.
std::array<PointF, 4> DeviceCorners(const Matrix& device, const RectF& rect)
{
    return {device.TransformPoint({rect.x, rect.y}), device.TransformPoint({rect.Right(), rect.y}),
            device.TransformPoint({rect.x, rect.Bottom()}), device.TransformPoint({rect.Right(), rect.Bottom()})};
}

// Fills the destination rectangle with the source rectangle of the picture, through the filter.
void FillWithImage(cairo_t* c, cairo_surface_t* picture, const Matrix& device, const RectF& dest, const RectF& source,
                   InterpolationMode interpolation)
{
    const cairo_matrix_t world = ToCairo(device);
    cairo_set_matrix(c, &world);
    PatternPtr pattern(cairo_pattern_create_for_surface(picture));
    cairo_matrix_t pm;
    cairo_matrix_init_translate(&pm, source.x, source.y);
    cairo_matrix_scale(&pm, source.width / dest.width, source.height / dest.height);
    cairo_matrix_translate(&pm, -dest.x, -dest.y);
    cairo_pattern_set_matrix(pattern.get(), &pm);
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_NONE);
    switch (interpolation) {
    case InterpolationMode::NearestNeighbor:
        cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
        break;
    case InterpolationMode::Bilinear:
        cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
        break;
    case InterpolationMode::HighQualityBicubic:
        cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BEST);
        break;
    }
    cairo_set_source(c, pattern.get());
    cairo_rectangle(c, dest.x, dest.y, dest.width, dest.height);
    cairo_fill(c);
}

// The layer an image drawing leaves, or none when the drawing library failed. It is drawn on a transparent
// surface of the target's very size, under the same transform and settings, so that every pixel comes out as
// it would on the target; only the part it reaches is kept.
std::shared_ptr<const ImageLayer> DrawLayer(const ImageDrawing& drawing, cairo_surface_t* picture)
{
    // The destination's device box, a pixel wider on every side for smoothed edges, within the target.
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (const PointF q : DeviceCorners(drawing.device, drawing.dest)) {
        left = std::min(left, q.x);
        right = std::max(right, q.x);
        top = std::min(top, q.y);
        bottom = std::max(bottom, q.y);
    }
    auto layer = std::make_shared<ImageLayer>();
    const int x0 = int(std::max(0.0, std::floor(left) - 1.0));
    const int y0 = int(std::max(0.0, std::floor(top) - 1.0));
    const int x1 = int(std::min(double(drawing.targetWidth), std::ceil(right) + 1.0));
    const int y1 = int(std::min(double(drawing.targetHeight), std::ceil(bottom) + 1.0));
    if (x0 >= x1 || y0 >= y1) {
        return layer;
    }
    const SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, drawing.targetWidth, drawing.targetHeight));
    const ContextPtr context(cairo_create(surface.get()));
    ApplyRenderingSettings(context.get(), drawing.smoothing);
    FillWithImage(context.get(), picture, drawing.device, drawing.dest, drawing.source, drawing.interpolation);
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    cairo_surface_flush(surface.get());
    layer->x = x0;
    layer->y = y0;
    layer->width = x1 - x0;
    layer->height = y1 - y0;
    layer->pixels.resize(std::size_t(layer->width) * std::size_t(layer->height));
    const std::uint8_t* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = y0; y < y1; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
        std::copy(row + x0, row + x1, layer->pixels.begin() + std::ptrdiff_t(y - y0) * layer->width);
    }
    return layer;
}

// Lays the layer over the target, pixel upon pixel.
void LayLayer(cairo_t* c, const ImageLayer& layer)
{
    if (layer.width == 0) {
        return;
    }
    // The library only reads a surface it draws from.
    const SurfacePtr surface(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(layer.pixels.data())), CAIRO_FORMAT_ARGB32,
        layer.width, layer.height, layer.width * int(sizeof(std::uint32_t))));
    cairo_identity_matrix(c);
    cairo_set_source_surface(c, surface.get(), layer.x, layer.y);
    cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_NEAREST);
    cairo_rectangle(c, layer.x, layer.y, layer.width, layer.height);
    cairo_fill(c);
}

} // namespace

struct CairoCanvas::Impl {
    Bitmap target;
    SurfacePtr surface;
    ContextPtr cr;
    int width = 0;
    int height = 0;
    bool stateDirty = true;
    bool clipDirty = true;

    explicit Impl(const Bitmap& b) : target(b) {}

    void CreateContext()
    {
        cr.reset(cairo_create(surface.get()));
        // Apply sets everything, the clip and the flattening tolerance included, before the first drawing.
        stateDirty = true;
        clipDirty = true;
    }

    // Never leaves the canvas with a context in error: a broken context is replaced and the state reapplied.
    void Check(const char* what)
    {
        const cairo_status_t st = cairo_status(cr.get());
        if (st != CAIRO_STATUS_SUCCESS) {
            LogMessage("WARNING: drawing: %s failed in the drawing library (%s); drawing goes on\n", what,
                       cairo_status_to_string(st));
            CreateContext();
        }
    }

    void Apply(const CanvasState& state)
    {
        cairo_t* c = cr.get();
        if (clipDirty) {
            cairo_reset_clip(c);
            // Clips take whole pixels (by their centres), as the clip rectangles of the annotation code expect,
            // with curves flattened to a fiftieth of a pixel as aliased outlines are: never with the tolerance a
            // smoothed drawing before left behind.
            cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
            cairo_set_tolerance(c, kAliasedTolerance);
            for (const ClipItem& item : state.clip) {
                const cairo_matrix_t m = ToCairo(DeviceMatrix(item.transform));
                cairo_set_matrix(c, &m);
                cairo_new_path(c);
                AppendPath(c, item.path);
                cairo_set_fill_rule(c, item.path.GetFillMode() == FillMode::Alternate ? CAIRO_FILL_RULE_EVEN_ODD
                                                                                      : CAIRO_FILL_RULE_WINDING);
                cairo_clip(c);
            }
            clipDirty = false;
            stateDirty = true;
        }
        if (stateDirty) {
            const cairo_matrix_t m = ToCairo(DeviceMatrix(state.transform));
            cairo_set_matrix(c, &m);
            ApplyRenderingSettings(c, state.smoothing);
            stateDirty = false;
        }
        cairo_new_path(c);
    }

    // Sets the brush as source; a hatch is anchored at the surface's pixel (0, 0) whatever the transform.
    void SetSource(const Brush& brush)
    {
        cairo_t* c = cr.get();
        const Color fore = brush.GetColor();
        if (brush.GetKind() == Brush::Kind::Solid) {
            cairo_set_source_rgba(c, fore.R() / 255.0, fore.G() / 255.0, fore.B() / 255.0, fore.A() / 255.0);
            return;
        }
        SurfacePtr tile(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8));
        cairo_surface_flush(tile.get());
        std::uint8_t* data = cairo_image_surface_get_data(tile.get());
        const int stride = cairo_image_surface_get_stride(tile.get());
        const HatchPattern rows = HatchPatternOf(brush.GetHatchStyle());
        const std::uint32_t on = PremultipliedWord(fore), off = PremultipliedWord(brush.GetBackColor());
        for (int y = 0; y < 8; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
            for (int x = 0; x < 8; ++x) {
                row[x] = (rows[y] & (0x80u >> x)) ? on : off;
            }
        }
        cairo_surface_mark_dirty(tile.get());
        PatternPtr pattern(cairo_pattern_create_for_surface(tile.get()));
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
        cairo_matrix_t saved;
        cairo_get_matrix(c, &saved);
        cairo_identity_matrix(c);
        cairo_set_source(c, pattern.get());
        cairo_set_matrix(c, &saved);
    }

    void SetPen(const Pen& pen, double worldWidth, double dashShift)
    {
        cairo_t* c = cr.get();
        const Color col = pen.GetColor();
        cairo_set_source_rgba(c, col.R() / 255.0, col.G() / 255.0, col.B() / 255.0, col.A() / 255.0);
        cairo_set_line_width(c, worldWidth);
        switch (pen.GetLineCap()) {
        case LineCap::Flat:
            cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
            break;
        case LineCap::Square:
            cairo_set_line_cap(c, CAIRO_LINE_CAP_SQUARE);
            break;
        case LineCap::Round:
            cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
            break;
        }
        switch (pen.GetLineJoin()) {
        case LineJoin::Miter:
            cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
            break;
        case LineJoin::Bevel:
            cairo_set_line_join(c, CAIRO_LINE_JOIN_BEVEL);
            break;
        case LineJoin::Round:
            cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
            break;
        }
        cairo_set_miter_limit(c, std::max(1.0, pen.GetMiterLimit()));
        const std::vector<double> dashes = pen.DashLengths();
        if (dashes.empty()) {
            cairo_set_dash(c, nullptr, 0, 0.0);
        } else {
            double total = 0.0;
            for (double d : dashes)
                total += d;
            const double offset = pen.GetDashOffset() * std::max(pen.GetWidth(), 1.0) + dashShift;
            cairo_set_dash(c, dashes.data(), int(dashes.size()), Positive(offset, total));
        }
    }
};

CairoCanvas::CairoCanvas(const Bitmap& target) : m_impl(std::make_unique<Impl>(target))
{
    if (target.Format() == PixelFormat::TwoColor) {
        TARN_THROW("a two-colour bitmap cannot be drawn on");
    }
    m_impl->surface = SourceSurfaceOf(target);
    m_impl->width = target.Width();
    m_impl->height = target.Height();
    m_impl->CreateContext();
}

CairoCanvas::~CairoCanvas()
{
    if (m_impl && m_impl->surface) {
        cairo_surface_flush(m_impl->surface.get());
    }
}

const Bitmap& CairoCanvas::Target() const
{
    return m_impl->target;
}

void CairoCanvas::OnStateChanged()
{
    m_impl->stateDirty = true;
    m_impl->clipDirty = true;
}

Status CairoCanvas::DoStroke(const DrawCall& call, const Pen& pen, const Path& path)
{
    Impl& im = *m_impl;
    const Matrix device = DeviceMatrix(State().transform);
    const double scale = std::sqrt(std::fabs(device.Determinant()));
    // A pen of width 0 draws the thinnest line the device has, one pixel.
    double worldWidth = pen.GetWidth() > 0.0 ? pen.GetWidth() : 1.0 / scale;
    const double deviceWidth = worldWidth * scale;
    const bool thin = State().smoothing == SmoothingMode::None && deviceWidth <= 1.0 + 1e-9;
    if (thin) {
        // Aliased strokes sample pixel centres: thinner than one pixel they would break into dots.
        worldWidth = 1.0 / scale;
    }
    const double reach = DeviceReach(path, device, im.width, im.height);

    if (HasCurves(path)) {
        if (reach > kSafeDeviceCoordinate) {
            LogMessage("DEBUG: drawing: %s beyond the drawable range dropped\n", CallKindName(call.kind));
            return Status::InvalidParameter;
        }
        double shift = 0.0;
        const Path drawn = thin ? ExtendOpenFigures(path, device, shift) : path;
        im.Apply(State());
        AppendPath(im.cr.get(), drawn);
        im.SetPen(pen, worldWidth, shift);
        cairo_stroke(im.cr.get());
        im.Check(CallKindName(call.kind));
        return Status::Ok;
    }

    std::vector<Figure> figures = LineFigures(path);
    // Thin aliased lines cover their end points: each open figure grows by half a device pixel at both ends.
    std::vector<double> dashShift(figures.size(), 0.0);
    if (thin) {
        for (size_t f = 0; f < figures.size(); ++f) {
            Figure& fig = figures[f];
            if (fig.closed || fig.points.size() < 2)
                continue;
            const PointF s = HalfPixelAlong(fig.points[0] - fig.points[1], device);
            const size_t n = fig.points.size();
            const PointF e = HalfPixelAlong(fig.points[n - 1] - fig.points[n - 2], device);
            fig.points[0] = fig.points[0] + s;
            fig.points[n - 1] = fig.points[n - 1] + e;
            dashShift[f] = -std::hypot(s.x, s.y);
        }
    }

    im.Apply(State());
    cairo_t* c = im.cr.get();
    if (reach <= kClipTrigger) {
        bool sameShift = std::all_of(dashShift.begin(), dashShift.end(), [&](double v) { return v == dashShift[0]; });
        if (sameShift) {
            for (const Figure& fig : figures) {
                if (fig.points.empty())
                    continue;
                cairo_move_to(c, fig.points[0].x, fig.points[0].y);
                for (size_t i = 1; i < fig.points.size(); ++i)
                    cairo_line_to(c, fig.points[i].x, fig.points[i].y);
                if (fig.closed)
                    cairo_close_path(c);
            }
            im.SetPen(pen, worldWidth, dashShift.empty() ? 0.0 : dashShift[0]);
            cairo_stroke(c);
        } else {
            for (size_t f = 0; f < figures.size(); ++f) {
                const Figure& fig = figures[f];
                if (fig.points.empty())
                    continue;
                cairo_move_to(c, fig.points[0].x, fig.points[0].y);
                for (size_t i = 1; i < fig.points.size(); ++i)
                    cairo_line_to(c, fig.points[i].x, fig.points[i].y);
                if (fig.closed)
                    cairo_close_path(c);
                im.SetPen(pen, worldWidth, dashShift[f]);
                cairo_stroke(c);
            }
        }
        im.Check(CallKindName(call.kind));
        return Status::Ok;
    }

    // Far-reaching straight geometry: clip each segment to the surface (plus a margin wider than any
    // join), in device space, and stroke the visible runs with the dash phase they had.
    const double margin = 16.0 + deviceWidth * std::max(1.0, pen.GetMiterLimit());
    const double l = -margin, t = -margin, r = im.width + margin, b = im.height + margin;
    bool drew = false;
    for (size_t f = 0; f < figures.size(); ++f) {
        std::vector<PointF> pts = figures[f].points;
        const bool closed = figures[f].closed && pts.size() > 1;
        if (closed)
            pts.push_back(pts.front());
        if (pts.size() < 2)
            continue;
        const size_t segments = pts.size() - 1;
        std::vector<double> startAt(segments, 0.0); // distance of each segment's start from the first point
        std::vector<bool> whole(segments, false);   // the segment lies entirely inside the clip box
        double length = 0.0;
        for (size_t i = 0; i < segments; ++i) {
            startAt[i] = length;
            length += std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
            double t0, t1;
            whole[i] =
                ClipSegment(device.TransformPoint(pts[i]), device.TransformPoint(pts[i + 1]), l, t, r, b, t0, t1) &&
                t0 <= 0.0 && t1 >= 1.0;
        }
        // A closed figure is walked from a corner outside the clip box, so the run through its first point is
        // one run and keeps the join there; one that is entirely inside is closed as usual.
        size_t first = 0;
        if (closed) {
            if (std::all_of(whole.begin(), whole.end(), [](bool w) { return w; })) {
                im.SetPen(pen, worldWidth, dashShift[f]);
                cairo_move_to(c, pts[0].x, pts[0].y);
                for (size_t i = 1; i < segments; ++i)
                    cairo_line_to(c, pts[i].x, pts[i].y);
                cairo_close_path(c);
                cairo_stroke(c);
                drew = true;
                continue;
            }
            auto outside = [&](PointF p) {
                const PointF d = device.TransformPoint(p);
                return d.x < l || d.x > r || d.y < t || d.y > b;
            };
            while (first < segments && !outside(pts[first]))
                ++first;
            if (first == segments)
                first = 0;
        }
        double travelled = startAt[first];
        bool runOpen = false;
        for (size_t k = 0; k < segments; ++k) {
            const size_t i = (first + k) % segments;
            const PointF a = pts[i], e = pts[i + 1];
            const double segLen = std::hypot(e.x - a.x, e.y - a.y);
            double t0, t1;
            const bool visible = ClipSegment(device.TransformPoint(a), device.TransformPoint(e), l, t, r, b, t0, t1);
            if (visible) {
                const PointF from = a + (e - a) * t0;
                const PointF to = a + (e - a) * t1;
                if (!runOpen || t0 > 0.0) {
                    if (runOpen) {
                        cairo_stroke(c);
                    }
                    im.SetPen(pen, worldWidth, dashShift[f] + travelled + t0 * segLen);
                    cairo_move_to(c, from.x, from.y);
                    runOpen = true;
                }
                cairo_line_to(c, to.x, to.y);
                drew = true;
                if (t1 < 1.0) {
                    cairo_stroke(c);
                    runOpen = false;
                }
            } else if (runOpen) {
                cairo_stroke(c);
                runOpen = false;
            }
            travelled += segLen;
        }
        if (runOpen) {
            cairo_stroke(c);
        }
    }
    cairo_new_path(c);
    im.Check(CallKindName(call.kind));
    return drew ? Status::Ok : Status::NotDrawn;
}

Status CairoCanvas::DoFill(const DrawCall& call, const Brush& brush, const Path& path)
{
    Impl& im = *m_impl;
    const Matrix device = DeviceMatrix(State().transform);
    if (call.kind == CallKind::FillEllipse && State().smoothing == SmoothingMode::None && device.m12 == 0.0 &&
        device.m21 == 0.0) {
        return FillAliasedEllipse(call, brush, device);
    }
    const double reach = DeviceReach(path, device, im.width, im.height);
    const bool curves = HasCurves(path);
    if (curves && reach > kSafeDeviceCoordinate) {
        LogMessage("DEBUG: drawing: %s beyond the drawable range dropped\n", CallKindName(call.kind));
        return Status::InvalidParameter;
    }
    im.Apply(State());
    cairo_t* c = im.cr.get();
    if (curves || reach <= kClipTrigger) {
        AppendPath(c, path);
    } else {
        // Clip each figure to the surface in device space and fill it there.
        const double margin = 16.0;
        Matrix inverse = device;
        if (!inverse.Invert()) {
            return Status::InvalidParameter;
        }
        for (const Figure& fig : LineFigures(path)) {
            std::vector<PointF> poly;
            for (PointF p : fig.points)
                poly.push_back(device.TransformPoint(p));
            poly = ClipPolygonEdge(poly, 0, -margin);
            poly = ClipPolygonEdge(poly, 1, im.width + margin);
            poly = ClipPolygonEdge(poly, 2, -margin);
            poly = ClipPolygonEdge(poly, 3, im.height + margin);
            if (poly.size() < 3)
                continue;
            for (size_t i = 0; i < poly.size(); ++i) {
                const PointF w = inverse.TransformPoint(poly[i]);
                if (i == 0)
                    cairo_move_to(c, w.x, w.y);
                else
                    cairo_line_to(c, w.x, w.y);
            }
            cairo_close_path(c);
        }
    }
    cairo_set_fill_rule(c,
                        path.GetFillMode() == FillMode::Alternate ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    im.SetSource(brush);
    cairo_fill(c);
    im.Check(CallKindName(call.kind));
    return Status::Ok;
}

// Aliased fills take the pixels whose centres lie inside, and a rasteriser counts a centre exactly on the
// edge on the left and top only. An upright ellipse is filled row by row with a rule that is the same on
// every side, so an ellipse whose extreme points sit on pixel centres covers them all and comes out
// mirror-symmetric.
Status CairoCanvas::FillAliasedEllipse(const DrawCall& call, const Brush& brush, const Matrix& device)
{
    Impl& im = *m_impl;
    const RectF box = call.rect.Normalized();
    const PointF a = device.TransformPoint({box.Left(), box.Top()});
    const PointF b = device.TransformPoint({box.Right(), box.Bottom()});
    const double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0;
    const double rx = std::fabs(b.x - a.x) / 2.0, ry = std::fabs(b.y - a.y) / 2.0;
    if (!(rx > 0.0) || !(ry > 0.0) || !std::isfinite(cx) || !std::isfinite(cy) || rx > kSafeDeviceCoordinate ||
        ry > kSafeDeviceCoordinate) {
        return Status::NotDrawn;
    }
    constexpr double kSlack = 1e-7;
    const int firstRow = std::max(0, int(std::ceil(cy - ry - kSlack - 0.5)));
    const int lastRow = std::min(im.height - 1, int(std::floor(cy + ry + kSlack - 0.5)));
    im.Apply(State());
    cairo_t* c = im.cr.get();
    cairo_save(c);
    cairo_identity_matrix(c);
    for (int row = firstRow; row <= lastRow; ++row) {
        const double dy = (row + 0.5 - cy) / ry;
        const double half = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        const double left = std::max(0.0, std::ceil(cx - half - kSlack - 0.5));
        const double right = std::min(double(im.width - 1), std::floor(cx + half + kSlack - 0.5));
        if (left <= right) {
            cairo_rectangle(c, left, row, right - left + 1.0, 1.0);
        }
    }
    cairo_restore(c);
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
    im.SetSource(brush);
    cairo_fill(c);
    im.Check(CallKindName(call.kind));
    return Status::Ok;
}

Status CairoCanvas::DoFillRegion(const DrawCall& call, const Brush& brush, const Region& region)
{
    Impl& im = *m_impl;
    const Matrix device = DeviceMatrix(State().transform);
    SurfacePtr mask = RasteriseRegion(region, device, im.width, im.height, State().smoothing != SmoothingMode::None);
    if (!mask) {
        return Status::InvalidParameter;
    }
    im.Apply(State());
    cairo_t* c = im.cr.get();
    cairo_matrix_t saved;
    cairo_get_matrix(c, &saved);
    cairo_identity_matrix(c);
    im.SetSource(brush);
    cairo_mask_surface(c, mask.get(), 0, 0);
    cairo_set_matrix(c, &saved);
    im.Check(CallKindName(call.kind));
    return Status::Ok;
}

Status CairoCanvas::DoDrawString(const DrawCall& call, const Font& font, const Brush& brush, const RectF& layoutRect,
                                 const StringFormat& format)
{
    Impl& im = *m_impl;
    const Matrix device = DeviceMatrix(State().transform);
    const double scale = std::sqrt(std::fabs(device.Determinant()));
    const double px = font.SizeInPixels();
    if (px * scale > kMaxDeviceFontSize) {
        return Status::InvalidParameter;
    }
    const std::shared_ptr<const TextLayout> kept = SharedTextLayout(call.text, font);
    const TextLayout& layout = *kept;
    double top = layoutRect.y;
    if (format.lineAlignment == StringAlignment::Center) {
        top += (layoutRect.height - layout.height) / 2.0;
    } else if (format.lineAlignment == StringAlignment::Far) {
        top += layoutRect.height - layout.height;
    }
    const PointF corners[4] = {{layoutRect.x, top},
                               {layoutRect.x + std::max(layout.width, layoutRect.width), top},
                               {layoutRect.x, top + layout.height},
                               {layoutRect.x + std::max(layout.width, layoutRect.width), top + layout.height}};
    for (PointF p : corners) {
        const PointF d = device.TransformPoint(p);
        if (std::fabs(d.x) > kSafeDeviceCoordinate || std::fabs(d.y) > kSafeDeviceCoordinate) {
            LogMessage("DEBUG: drawing: text beyond the drawable range dropped\n");
            return Status::InvalidParameter;
        }
    }
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(layout.glyphs.size());
    for (const TextLine& line : layout.lines) {
        double left = layoutRect.x;
        if (format.alignment == StringAlignment::Center) {
            left += (layoutRect.width - line.width) / 2.0;
        } else if (format.alignment == StringAlignment::Far) {
            left += layoutRect.width - line.width;
        }
        for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            const PositionedGlyph& pg = layout.glyphs[g];
            glyphs.push_back({pg.index, left + pg.x, top + pg.y});
        }
    }
    if (glyphs.empty()) {
        return Status::NotDrawn;
    }
    im.Apply(State());
    cairo_t* c = im.cr.get();
    cairo_set_font_face(c, FontFaceFor(font));
    cairo_set_font_size(c, px);
    cairo_font_options_t* options = cairo_font_options_create();
    ApplyTextOptions(options, State().textHint == TextRenderingHint::AntiAlias);
    cairo_set_font_options(c, options);
    cairo_font_options_destroy(options);
    im.SetSource(brush);
    cairo_show_glyphs(c, glyphs.data(), int(glyphs.size()));
    im.Check("DrawString");
    return Status::Ok;
}

Status CairoCanvas::DoDrawImage(const DrawCall& call, const Bitmap& bitmap, const RectF& dest, const RectF& source,
                                const ImageAttributes* attributes)
{
    Impl& im = *m_impl;
    // Image rectangles give pixel edges, so no half-pixel shift here.
    const Matrix device = State().transform;
    bool finite = true;
    for (const PointF d : DeviceCorners(device, dest)) {
        if (std::fabs(d.x) > kSafeDeviceCoordinate || std::fabs(d.y) > kSafeDeviceCoordinate) {
            return Status::InvalidParameter;
        }
        finite = finite && std::isfinite(d.x) && std::isfinite(d.y);
    }
    const auto pictureSurface = [&] {
        return attributes != nullptr && attributes->colorMatrix ? ColorMatrixSurface(bitmap, *attributes->colorMatrix)
                                                                : SourceSurfaceOf(bitmap);
    };
    im.Apply(State());
    cairo_t* c = im.cr.get();
    // The costly filter goes through a kept layer wherever a layer gives the same pixels: without a clip, as
    // the layer is cut by the target's edges alone. A drawing that does not convert to finite device pixels is
    // left to the library.
    std::shared_ptr<const ImageLayer> layer;
    if (State().interpolation == InterpolationMode::HighQualityBicubic && State().clip.empty() && finite) {
        const ImageDrawing drawing{im.width,
                                   im.height,
                                   device,
                                   dest,
                                   source,
                                   State().interpolation,
                                   State().smoothing,
                                   attributes != nullptr ? attributes->colorMatrix : std::nullopt};
        layer = FindImageLayer(drawing, bitmap);
        if (!layer) {
            layer = DrawLayer(drawing, pictureSurface().get());
            if (layer) {
                KeepImageLayer(drawing, bitmap, layer);
            }
        }
    }
    if (layer) {
        LayLayer(c, *layer);
    } else {
        FillWithImage(c, pictureSurface().get(), device, dest, source, State().interpolation);
    }
    im.stateDirty = true; // the matrix was changed for the image
    im.Check(CallKindName(call.kind));
    return Status::Ok;
}

void CairoCanvas::DoClear(Color color)
{
    Impl& im = *m_impl;
    cairo_t* c = im.cr.get();
    cairo_save(c);
    cairo_reset_clip(c);
    cairo_identity_matrix(c);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(c, color.R() / 255.0, color.G() / 255.0, color.B() / 255.0, color.A() / 255.0);
    cairo_paint(c);
    cairo_restore(c);
    im.Check("Clear");
}

} // namespace mervok::tarn::graphics
