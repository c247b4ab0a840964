// Painted template pictures shared between templates drawn alike. An export draws every image's annotations
// from newly made objects, so without sharing each image paints the same scale again; a picture here is
// painted once and held, not copied, by every template drawn on the same thread whose painting reads the same
// inputs.
#pragma once

#include "annotation/framework/AnnotationTypes.h"
#include "common/BoundedLruCache.h"
#include "graphics/Bitmap.h"

#include <cstddef>
#include <memory>
#include <string>

namespace mervok::tarn::annotation {

// Everything a template's painting reads: its class and own painted state, the picture size, the anchor on
// the screen (its fractions place the box edges), the unit spacings, the template size, pen, colour and
// label font. Two keys equal only when the pictures painted from them are equal.
struct TemplatePictureKey {
    std::string painter;
    int width = 0;
    int height = 0;
    double anchorX = 0.0;
    double anchorY = 0.0;
    double sx = 0.0;
    double sy = 0.0;
    double templateWidth = 0.0;
    double templateHeight = 0.0;
    double penWidth = 0.0;
    ArgbColor colour = 0;
    std::string fontFamily;
    double fontSize = 0.0;
    int fontStyle = 0;
    int fontUnit = 0;

    bool operator==(const TemplatePictureKey&) const = default;
};

// A bounded set of pictures, the least recently used dropped first. Its pictures are shared with the templates
// that hold them and are never painted again. Reading a picture touches its pixel store (cairo flushes it), so a
// picture is only ever held on one thread: each thread has a set of its own.
class TemplatePictureCache {
public:
    // A few templates on an image, at the spacings of the series being drawn.
    static constexpr std::size_t kDefaultEntries = 16;
    static constexpr std::size_t kDefaultBytes = 64u * 1024 * 1024;

    TemplatePictureCache(std::size_t entries, std::size_t bytes) : m_pictures(entries, bytes) {}

    // The one the templates drawn on the calling thread share; it goes with the thread.
    static TemplatePictureCache& Shared();

    // The picture kept under the key, or none.
    std::shared_ptr<const graphics::Bitmap> Find(const TemplatePictureKey& key);
    // Keeps the picture under the key, dropping the least recently used ones beyond the bounds; a picture
    // larger than the whole byte bound is not kept.
    void Keep(const TemplatePictureKey& key, std::shared_ptr<const graphics::Bitmap> picture);
    void Clear() { m_pictures.Clear(); }
    std::size_t Count() const { return m_pictures.Count(); }
    std::size_t Bytes() const { return m_pictures.Bytes(); }

private:
    BoundedLruCache<TemplatePictureKey, graphics::Bitmap> m_pictures;
};

} // namespace mervok::tarn::annotation
