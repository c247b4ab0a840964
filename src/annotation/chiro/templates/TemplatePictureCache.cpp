#include "annotation/chiro/templates/TemplatePictureCache.h"

namespace mervok::tarn::annotation {

TemplatePictureCache& TemplatePictureCache::Shared()
{
    static TemplatePictureCache shared(kDefaultEntries, kDefaultBytes);
    return shared;
}

std::shared_ptr<graphics::Bitmap> TemplatePictureCache::Find(const TemplatePictureKey& key)
{
    const std::shared_ptr<const graphics::Bitmap> kept =
        m_pictures.Find([&](const TemplatePictureKey& candidate) { return candidate == key; });
    return kept ? std::make_shared<graphics::Bitmap>(kept->Clone()) : nullptr;
}

void TemplatePictureCache::Keep(const TemplatePictureKey& key, const graphics::Bitmap& picture)
{
    // Every template picture is 32-bit ARGB.
    const std::size_t bytes = std::size_t(picture.Width()) * std::size_t(picture.Height()) * 4u;
    // Checked before copying: the copy is the slow part.
    if (m_pictures.Admits(bytes)) {
        m_pictures.Keep(key, std::make_shared<const graphics::Bitmap>(picture.Clone()), bytes);
    }
}

} // namespace mervok::tarn::annotation
