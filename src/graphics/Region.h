// A region: rectangles and filled paths combined by union, intersection, exclusion, xor and complement,
// starting from the infinite plane or the empty set. It answers point tests exactly and fills through a
// canvas at pixel precision.
#pragma once

#include "graphics/Path.h"
#include "graphics/Types.h"

#include <memory>

namespace mervok::tarn::graphics {

enum class CombineMode { Replace, Intersect, Union, Xor, Exclude, Complement };

class Region {
public:
    struct Node {
        enum class Kind { Empty, Infinite, Rect, Path, Combine };
        Kind kind = Kind::Infinite;
        RectF rect;
        graphics::Path path;
        CombineMode mode = CombineMode::Union;
        std::shared_ptr<const Node> left;
        std::shared_ptr<const Node> right;
    };

    // The infinite region.
    Region();
    explicit Region(const RectF& rect);
    explicit Region(const Path& path);
    static Region Empty();

    void MakeInfinite();
    void MakeEmpty();

    void Combine(const Region& other, CombineMode mode);
    void Union(const RectF& r) { Combine(Region(r), CombineMode::Union); }
    void Union(const Path& p) { Combine(Region(p), CombineMode::Union); }
    void Intersect(const RectF& r) { Combine(Region(r), CombineMode::Intersect); }
    void Intersect(const Path& p) { Combine(Region(p), CombineMode::Intersect); }
    void Exclude(const RectF& r) { Combine(Region(r), CombineMode::Exclude); }
    void Exclude(const Path& p) { Combine(Region(p), CombineMode::Exclude); }
    void Xor(const RectF& r) { Combine(Region(r), CombineMode::Xor); }
    void Complement(const RectF& r) { Combine(Region(r), CombineMode::Complement); }

    bool IsInfinite() const;
    // Exact to a sixteenth of a pixel: the region is rasterised over its bounds when it is not trivially empty.
    bool IsEmpty() const;
    bool IsVisible(PointF p) const;
    // A rectangle that holds the region (the whole plane, as +-1e300, for an unbounded one).
    RectF GetBounds() const;

    const std::shared_ptr<const Node>& Root() const { return m_root; }

private:
    explicit Region(std::shared_ptr<const Node> root) : m_root(std::move(root)) {}
    std::shared_ptr<const Node> m_root;
};

} // namespace mervok::tarn::graphics
