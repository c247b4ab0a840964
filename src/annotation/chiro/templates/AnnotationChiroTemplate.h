// The base of the painted chiropractic templates: a measuring scale drawn at true physical size over the
// radiograph, anchored at point 0, turned and scaled by the picture keys and tinted in the annotation colour.
// A subclass paints the template once into a cached picture; the base sizes, places and tints it.
#pragma once

#include "annotation/chiro/templates/TemplatePictureCache.h"
#include "annotation/general/picture/AnnotationBitmap.h"
#include "graphics/Bitmap.h"
#include "graphics/Brush.h"
#include "graphics/Canvas.h"
#include "graphics/Font.h"
#include "graphics/Pen.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace mervok::tarn::annotation {

// What a painter works with: the picture's canvas, the label pen, brush and font, the unit spacings and the
// template box, which runs from (0, 0) to (width, height) with the anchor at (cx, cy).
struct TemplatePaintFrame {
    graphics::Canvas& canvas;
    graphics::Pen pen;
    graphics::Brush brush;
    graphics::Font font;
    double penWidth = 1.0; // the frame pen's width, which painters scale
    double sx = 1.0;       // millimetres per picture pixel across
    double sy = 1.0;       // and down
    double w = 0.0;        // template size in millimetres
    double h = 0.0;
    double width = 0.0; // the box in picture pixels
    double height = 0.0;
    double cx = 0.0;
    double cy = 0.0;
};

class CAnnotationChiroTemplate : public CAnnotationBitmap {
public:
    // A picture beyond these sizes is not painted: deep zoom on a fine image would otherwise ask for
    // gigabytes for one template (32 million pixels are 128 MB).
    static constexpr int kLargestPictureSide = 16384;
    static constexpr double kLargestPictureArea = 32.0 * 1024 * 1024;

    bool IsTemplate() const override { return true; }
    // The cached picture, tinted, turned and mirrored about the anchor; the anchor handle, the axis handle
    // where the axis lock is allowed, and the label of rotation (and scale).
    void Draw(CTarnImage& image, graphics::Canvas& canvas) override;

    // Paints the template into the picture's canvas; called by Draw when the cache is repainted.
    virtual void PaintTemplate(CTarnImage& image, graphics::Canvas& canvas) = 0;
    // Millimetres across and down.
    virtual void GetTemplateSize(double& width, double& height) const = 0;
    // The template's own state its painting reads, as text, when the painting reads nothing else but the
    // painting frame: templates drawn alike then share one painted picture. None (the default) paints a
    // picture of its own for every template.
    virtual std::optional<std::string> PaintedState() const { return std::nullopt; }
    virtual bool IsMirroredX() const { return false; }
    virtual bool IsMirroredY() const { return false; }

    // The cached picture; empty before the first Draw.
    const std::shared_ptr<const graphics::Bitmap>& CachedPicture() const { return m_cache; }

protected:
    explicit CAnnotationChiroTemplate(std::string typeName);
    CAnnotationChiroTemplate(const CAnnotationChiroTemplate&) = default;

    // How the painters' box edges are taken: truncated to whole pixels (and put in order), or kept as the
    // exact millimetre size around the anchor.
    enum class BoxEdges { Whole, Exact };
    // The frame every painter runs in: the canvas state kept, nothing painted when the points do not convert,
    // anti-aliased strokes, the label pen, brush and font, the box; an exception is logged.
    void PaintInTemplateFrame(CTarnImage& image, graphics::Canvas& canvas, BoxEdges edges,
                              const std::function<void(TemplatePaintFrame&)>& paint);
    // Millimetres per screen pixel divided by the template's scale.
    void UnitSpacing(CTarnImage& image, double& sx, double& sy) const;

private:
    // Repaints the cache when it is missing or its size no longer matches the box by more than 5 pixels; a
    // template with a painted state takes a picture painted alike before when there is one.
    void RefreshCache(CTarnImage& image, float boxWidth, float boxHeight, double anchorX, double anchorY);
    // What a shared picture of this template is known by; none for a template without a painted state.
    std::optional<TemplatePictureKey> PictureKey(CTarnImage& image, int width, int height, double anchorX,
                                                 double anchorY) const;

    std::shared_ptr<const graphics::Bitmap> m_cache;
};

} // namespace mervok::tarn::annotation
