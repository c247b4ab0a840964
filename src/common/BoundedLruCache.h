// A bounded set of values kept under keys and shared between threads: when a new value would pass the bound
// on their count or on the bytes they hold, the least recently used ones are dropped first. Values are handed
// out as shared pointers, so a value in use stays alive after the set dropped it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

namespace mervok::tarn {

template <typename Key, typename Value>
class BoundedLruCache {
public:
    BoundedLruCache(std::size_t entries, std::size_t bytes) : m_entries(entries), m_bytes(bytes) {}
    BoundedLruCache(const BoundedLruCache&) = delete;
    BoundedLruCache& operator=(const BoundedLruCache&) = delete;

    // The value of the first key that `matches` accepts, which becomes the most recently used; none when no key
    // is accepted.
    template <typename Matches>
    std::shared_ptr<const Value> Find(const Matches& matches)
    {
        const std::lock_guard lock(m_mutex);
        const auto found =
            std::find_if(m_items.begin(), m_items.end(), [&](const Item& item) { return matches(item.key); });
        if (found == m_items.end()) {
            return nullptr;
        }
        m_items.splice(m_items.begin(), m_items, found);
        return found->value;
    }

    // Whether a value of that many bytes would be kept at all.
    bool Admits(std::size_t bytes) const { return m_entries > 0 && bytes <= m_bytes; }

    // Keeps the value, which holds `bytes` (its key included), in place of the one kept under an equal key;
    // a value the set does not admit is not kept, and nothing is dropped for it.
    void Keep(Key key, std::shared_ptr<const Value> value, std::size_t bytes)
    {
        if (!Admits(bytes)) {
            return;
        }
        const std::lock_guard lock(m_mutex);
        const auto same =
            std::find_if(m_items.begin(), m_items.end(), [&](const Item& item) { return item.key == key; });
        if (same != m_items.end()) {
            m_held -= same->bytes;
            m_items.erase(same);
        }
        while (!m_items.empty() && (m_items.size() >= m_entries || m_held + bytes > m_bytes)) {
            m_held -= m_items.back().bytes;
            m_items.pop_back();
        }
        m_items.push_front(Item{std::move(key), std::move(value), bytes});
        m_held += bytes;
    }

    void Clear()
    {
        const std::lock_guard lock(m_mutex);
        m_items.clear();
        m_held = 0;
    }

    std::size_t Count() const
    {
        const std::lock_guard lock(m_mutex);
        return m_items.size();
    }

    std::size_t Bytes() const
    {
        const std::lock_guard lock(m_mutex);
        return m_held;
    }

private:
    struct Item {
        Key key;
        std::shared_ptr<const Value> value;
        std::size_t bytes = 0;
    };

    const std::size_t m_entries;
    const std::size_t m_bytes;
    mutable std::mutex m_mutex;
    std::list<Item> m_items; // most recently used first
    std::size_t m_held = 0;
};

} // namespace mervok::tarn
