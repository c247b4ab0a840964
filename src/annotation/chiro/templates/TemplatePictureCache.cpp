#include "annotation/chiro/templates/TemplatePictureCache.h"

#include <algorithm>

namespace mervok::tarn::annotation {

namespace {

std::size_t PictureBytes(const graphics::Bitmap& picture)
{
    // Every template picture is 32-bit ARGB.
    return std::size_t(picture.Width()) * std::size_t(picture.Height()) * 4u;
}

} // namespace

TemplatePictureCache& TemplatePictureCache::Shared()
{
    static TemplatePictureCache shared(kDefaultEntries, kDefaultBytes);
    return shared;
}

std::shared_ptr<graphics::Bitmap> TemplatePictureCache::Find(const TemplatePictureKey& key)
{
    const std::lock_guard lock(m_mutex);
    const auto found =
        std::find_if(m_pictures.begin(), m_pictures.end(), [&](const Entry& entry) { return entry.first == key; });
    if (found == m_pictures.end()) {
        return nullptr;
    }
    m_pictures.splice(m_pictures.begin(), m_pictures, found);
    return std::make_shared<graphics::Bitmap>(found->second.Clone());
}

void TemplatePictureCache::Keep(const TemplatePictureKey& key, const graphics::Bitmap& picture)
{
    const std::size_t bytes = PictureBytes(picture);
    if (bytes > m_bytes || m_entries == 0) {
        return;
    }
    // Copied before the lock: the caller's picture is its own, and copying is the slow part.
    graphics::Bitmap kept = picture.Clone();
    const std::lock_guard lock(m_mutex);
    // Another thread may have painted the same picture meanwhile: the newer one replaces it.
    const auto same =
        std::find_if(m_pictures.begin(), m_pictures.end(), [&](const Entry& entry) { return entry.first == key; });
    if (same != m_pictures.end()) {
        m_held -= PictureBytes(same->second);
        m_pictures.erase(same);
    }
    while (!m_pictures.empty() && (m_pictures.size() >= m_entries || m_held + bytes > m_bytes)) {
        m_held -= PictureBytes(m_pictures.back().second);
        m_pictures.pop_back();
    }
    m_pictures.emplace_front(key, std::move(kept));
    m_held += bytes;
}

void TemplatePictureCache::Clear()
{
    const std::lock_guard lock(m_mutex);
    m_pictures.clear();
    m_held = 0;
}

std::size_t TemplatePictureCache::Count() const
{
    const std::lock_guard lock(m_mutex);
    return m_pictures.size();
}

std::size_t TemplatePictureCache::Bytes() const
{
    const std::lock_guard lock(m_mutex);
    return m_held;
}

} // namespace mervok::tarn::annotation
