/*
 * Answers point, bounds and emptiness questions about a tree of shapes and paints that tree into
 * an 8-bit coverage mask. Combining does no geometry: it puts a new root above the two old ones,
 * and each question walks the tree later by recursion. Nodes are shared between regions and not
 * changed once in a tree, so copying a region copies one pointer and altering one region leaves
 * its copies alone. The emptiness test tries the root's kind and the bounds first, then falls back
 * on painting a mask and scanning it.
 */
#include "graphics/Region.h"

#include "graphics/RegionRaster.h"

#include <algorithm>
#include <cmath>

namespace mervok::tarn::graphics {

namespace {

using Node = Region::Node;
using NodePtr = std::shared_ptr<const Node>;

// Being finite, it keeps rectangle arithmetic on the plane finite: the width is 2e300, and Left()
// plus that width gives 1e300 again, where real infinities would give NaN.
constexpr double kHuge = 1e300;

NodePtr MakeLeaf(Node::Kind kind)
{
    auto n = std::make_shared<Node>();
    n->kind = kind;
    return n;
}

// In a combination a is the older shape and b the one passed to Combine. Exclude and Complement
// mirror each other: the first keeps a without b, the second b without a.
bool Visible(const Node& n, PointF p)
{
    switch (n.kind) {
    case Node::Kind::Empty:
        return false;
    case Node::Kind::Infinite:
        return true;
    case Node::Kind::Rect:
        // Contains expects a non-negative size. A rectangle at x 10 with width -4 has to become 6
        // to 10 first, or no point could pass.
        return n.rect.Normalized().Contains(p);
    case Node::Kind::Path:
        return n.path.IsVisible(p);
    case Node::Kind::Combine: {
        const bool a = Visible(*n.left, p), b = Visible(*n.right, p);
        switch (n.mode) {
        case CombineMode::Replace:
            return b;
        case CombineMode::Intersect:
            return a && b;
        case CombineMode::Union:
            return a || b;
        case CombineMode::Xor:
            return a != b;
        case CombineMode::Exclude:
            return a && !b;
        case CombineMode::Complement:
            return b && !a;
        }
    }
    }
    return false;
}

// The result holds the region but may be larger than it: Exclude returns the left bounds unshrunk,
// and Xor the same box as Union.
RectF Bounds(const Node& n)
{
    switch (n.kind) {
    case Node::Kind::Empty:
        return {};
    case Node::Kind::Infinite:
        return RectF::FromLTRB(-kHuge, -kHuge, kHuge, kHuge);
    case Node::Kind::Rect:
        return n.rect.Normalized();
    case Node::Kind::Path:
        return n.path.GetBounds();
    case Node::Kind::Combine: {
        const RectF a = Bounds(*n.left), b = Bounds(*n.right);
        // An empty side is skipped because its zero rectangle sits at the origin: merged with 100
        // to 110 it would stretch the box to 0 to 110.
        auto unite = [](const RectF& x, const RectF& y) {
            if (x.IsEmptyArea())
                return y;
            if (y.IsEmptyArea())
                return x;
            return RectF::FromLTRB(std::min(x.Left(), y.Left()), std::min(x.Top(), y.Top()),
                                   std::max(x.Right(), y.Right()), std::max(x.Bottom(), y.Bottom()));
        };
        switch (n.mode) {
        case CombineMode::Replace:
            return b;
        case CombineMode::Exclude:
            return a;
        case CombineMode::Complement:
            return b;
        case CombineMode::Intersect: {
            const RectF r = RectF::FromLTRB(std::max(a.Left(), b.Left()), std::max(a.Top(), b.Top()),
                                            std::min(a.Right(), b.Right()), std::min(a.Bottom(), b.Bottom()));
            // Disjoint inputs give a negative size, for example 0 to 10 with 20 to 30 gives left
            // 20 and right 10, so they are turned into the plain zero rectangle.
            return r.IsEmptyArea() ? RectF() : r;
        }
        case CombineMode::Union:
        case CombineMode::Xor:
            return unite(a, b);
        }
    }
    }
    return {};
}

} // namespace

Region::Region() : m_root(MakeLeaf(Node::Kind::Infinite)) {}

// The rectangle is stored as given, negative sizes included; Visible, Bounds and Render normalise
// it when they use it.
Region::Region(const RectF& rect)
{
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::Rect;
    n->rect = rect;
    m_root = n;
}

Region::Region(const Path& path)
{
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::Path;
    n->path = path;
    m_root = n;
}

Region Region::Empty()
{
    return Region(MakeLeaf(Node::Kind::Empty));
}

void Region::MakeInfinite()
{
    m_root = MakeLeaf(Node::Kind::Infinite);
}
void Region::MakeEmpty()
{
    m_root = MakeLeaf(Node::Kind::Empty);
}

// Replace takes over the other root and so drops the old tree. Each other mode adds a level, and
// with it recursion depth for later questions. The current root has to go left, since Exclude and
// Complement depend on the order.
void Region::Combine(const Region& other, CombineMode mode)
{
    if (mode == CombineMode::Replace) {
        m_root = other.m_root;
        return;
    }
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::Combine;
    n->mode = mode;
    n->left = m_root;
    n->right = other.m_root;
    m_root = n;
}

bool Region::IsInfinite() const
{
    // Looks at the root's kind alone, so a combination answers false even where it covers the
    // plane.
    return m_root->kind == Node::Kind::Infinite;
}

bool Region::IsVisible(PointF p) const
{
    // The finite check comes first because an infinite leaf would accept a NaN point.
    return p.IsFinite() && Visible(*m_root, p);
}

RectF Region::GetBounds() const
{
    return Bounds(*m_root);
}

bool Region::IsEmpty() const
{
    if (m_root->kind == Node::Kind::Empty)
        return true;
    if (m_root->kind == Node::Kind::Infinite)
        return false;
    const RectF b = GetBounds();
    if (b.IsEmptyArea())
        return true;
    if (b.width > 1e7 || b.height > 1e7) {
        return false; // unbounded: it holds more than the finite parts that could have been taken away
    }
    // Rasterise over the bounds at up to 16 samples per pixel along each axis.
    const double scale = std::clamp(2048.0 / std::max(b.width, b.height), 1.0 / 64.0, 16.0);
    // A 20 x 5 region would allow 102.4 samples per unit, is held to 16, and needs 322 x 82
    // samples. The two extra ones leave a border of one sample on each side.
    const int w = std::max(1, int(std::ceil(b.width * scale)) + 2);
    const int h = std::max(1, int(std::ceil(b.height * scale)) + 2);
    // Appended steps run in the order written: move the corner of the bounds to the origin, scale,
    // then shift by one sample. With the corner at (100, 50) and scale 16, the point (101, 50)
    // lands on (17, 1).
    Matrix device = Matrix::Translation(-b.x, -b.y);
    device.Scale(scale, scale, MatrixOrder::Append);
    device.Translate(1.0, 1.0, MatrixOrder::Append);
    SurfacePtr mask = RasteriseRegion(*this, device, w, h, true);
    // Without a mask the question stays open, and the region counts as not empty.
    if (!mask)
        return false;
    cairo_surface_flush(mask.get());
    const std::uint8_t* data = cairo_image_surface_get_data(mask.get());
    // Cairo pads rows, so the stride can exceed w and has to be used to step from row to row.
    const int stride = cairo_image_surface_get_stride(mask.get());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (data[y * stride + x] != 0)
                return false;
        }
    }
    return true;
}

namespace {

// Returns a mask owned by the caller, or null on failure. A new surface starts at zero coverage,
// which is why an empty leaf paints nothing.
SurfacePtr Render(const Node& n, const Matrix& device, int width, int height, bool antialias)
{
    SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height));
    // Cairo reports a failed creation through an error surface, not a null pointer.
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    cairo_t* cr = cairo_create(s.get());
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // Failures are noted here instead of returned at once, so that the context is still destroyed
    // below.
    bool ok = true;
    switch (n.kind) {
    case Node::Kind::Empty:
        break;
    case Node::Kind::Infinite:
        cairo_paint(cr);
        break;
    case Node::Kind::Rect:
    case Node::Kind::Path: {
        Path p;
        if (n.kind == Node::Kind::Rect) {
            if (!n.rect.IsFinite()) {
                ok = false;
                break;
            }
            p.AddRectangle(n.rect.Normalized());
        } else {
            p = n.path;
        }
        if (!p.IsFinite()) {
            ok = false;
            break;
        }
        p.Transform(device);
        // Flattening follows the transform, so the tolerance of 0.1 is in device pixels; done
        // before a scale of 16 it could grow to 1.6.
        for (const Polyline& f : p.Flatten(Matrix(), 0.1)) {
            std::vector<PointF> pts = f.points;
            for (PointF q : pts) {
                // Cairo holds coordinates in 24.8 fixed point, which ends near 8.4 million. One
                // point beyond this limit fails the whole mask.
                if (std::fabs(q.x) > 1e6 || std::fabs(q.y) > 1e6) {
                    ok = false;
                }
            }
            if (!ok)
                break;
            for (size_t i = 0; i < pts.size(); ++i) {
                if (i == 0)
                    cairo_move_to(cr, pts[i].x, pts[i].y);
                else
                    cairo_line_to(cr, pts[i].x, pts[i].y);
            }
            cairo_close_path(cr);
        }
        if (!ok)
            break;
        // The figures are filled together as one path, so under the even-odd rule an inner figure
        // cuts a hole in an outer one.
        cairo_set_fill_rule(cr, p.GetFillMode() == FillMode::Alternate ? CAIRO_FILL_RULE_EVEN_ODD
                                                                       : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
        break;
    }
    case Node::Kind::Combine: {
        SurfacePtr a = Render(*n.left, device, width, height, antialias);
        SurfacePtr b = Render(*n.right, device, width, height, antialias);
        if (!a || !b) {
            ok = false;
            break;
        }
        // The left mask is copied in as the destination, and the right one is then painted over it
        // with the operator for the mode. DEST_OUT, for example, gives a * (1 - b), and OUT gives
        // b * (1 - a).
        cairo_set_source_surface(cr, a.get(), 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        switch (n.mode) {
        case CombineMode::Replace:
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            break;
        case CombineMode::Intersect:
            cairo_set_operator(cr, CAIRO_OPERATOR_IN);
            break;
        case CombineMode::Union:
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            break;
        case CombineMode::Xor:
            cairo_set_operator(cr, CAIRO_OPERATOR_XOR);
            break;
        case CombineMode::Exclude:
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
            break;
        case CombineMode::Complement:
            cairo_set_operator(cr, CAIRO_OPERATOR_OUT);
            break;
        }
        cairo_set_source_surface(cr, b.get(), 0, 0);
        cairo_paint(cr);
        break;
    }
    }
    // Cairo errors stick to the context, so one check covers the calls above, but it has to come
    // before the context is destroyed.
    const bool failed = cairo_status(cr) != CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    if (!ok || failed)
        return nullptr;
    cairo_surface_flush(s.get());
    return s;
}

} // namespace

SurfacePtr RasteriseRegion(const Region& region, const Matrix& device, int width, int height, bool antialias)
{
    if (!device.IsInvertible() || width <= 0 || height <= 0)
        return nullptr;
    return Render(*region.Root(), device, width, height, antialias);
}

} // namespace mervok::tarn::graphics
