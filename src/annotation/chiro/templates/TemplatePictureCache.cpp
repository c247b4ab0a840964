/*
 * Looks up and stores painted pictures by comparing whole keys, with one cache per thread reached
 * through Shared. Doubles in a key must match exactly, so the slightest change of spacing leads to
 * a new picture.
 */
#include "annotation/chiro/templates/TemplatePictureCache.h"

namespace mervok::tarn::annotation {

TemplatePictureCache& TemplatePictureCache::Shared()
{
    thread_local TemplatePictureCache shared(kDefaultEntries, kDefaultBytes);
    return shared;
}

std::shared_ptr<const graphics::Bitmap> TemplatePictureCache::Find(const TemplatePictureKey& key)
{
    return m_pictures.Find([&](const TemplatePictureKey& candidate) { return candidate == key; });
}

void TemplatePictureCache::Keep(const TemplatePictureKey& key, std::shared_ptr<const graphics::Bitmap> picture)
{
    // Every template picture is 32-bit ARGB.
    const std::size_t bytes = std::size_t(picture->Width()) * std::size_t(picture->Height()) * 4u;
    m_pictures.Keep(key, std::move(picture), bytes);
}

} // namespace mervok::tarn::annotation
