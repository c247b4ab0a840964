// A bounded set of values kept under keys and shared between threads: when a new value would pass the bound
// on their count or on the bytes they hold, the least recently used ones are dropped first. Values are handed
// out as shared pointers, so a value in use stays alive after the set dropped it. A set given a hash of its keys
// finds a key through it; without one it walks its keys.
#pragma once

#include <algorithm>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace mervok::tarn {

template <typename Key, typename Value, typename Hash = void>
class BoundedLruCache {
    static constexpr bool kHashed = !std::is_void_v<Hash>;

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
        return found == m_items.end() ? nullptr : Touch(found);
    }

    // The value kept under a key equal to `key`, which becomes the most recently used; none when there is none.
    std::shared_ptr<const Value> FindKey(const Key& key)
        requires kHashed
    {
        const std::lock_guard lock(m_mutex);
        const auto found = Indexed(key);
        return found == m_items.end() ? nullptr : Touch(found);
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
        if (const auto same = Indexed(key); same != m_items.end()) {
            Drop(same);
        }
        while (!m_items.empty() && (m_items.size() >= m_entries || m_held + bytes > m_bytes)) {
            Drop(std::prev(m_items.end()));
        }
        m_items.push_front(Item{std::move(key), std::move(value), bytes});
        m_held += bytes;
        if constexpr (kHashed) {
            m_index.emplace(Hash{}(m_items.front().key), m_items.begin());
        }
    }

    void Clear()
    {
        const std::lock_guard lock(m_mutex);
        m_items.clear();
        m_index.clear();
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
    using Position = typename std::list<Item>::iterator;

    // Under the lock: the item kept under an equal key, or the end.
    Position Indexed(const Key& key)
    {
        if constexpr (kHashed) {
            const auto [first, last] = m_index.equal_range(Hash{}(key));
            const auto found = std::find_if(first, last, [&](const auto& entry) { return entry.second->key == key; });
            return found == last ? m_items.end() : found->second;
        } else {
            return std::find_if(m_items.begin(), m_items.end(), [&](const Item& item) { return item.key == key; });
        }
    }

    std::shared_ptr<const Value> Touch(Position found)
    {
        m_items.splice(m_items.begin(), m_items, found); // list iterators, and so the index, stay valid
        return found->value;
    }

    void Drop(Position item)
    {
        if constexpr (kHashed) {
            const auto [first, last] = m_index.equal_range(Hash{}(item->key));
            m_index.erase(std::find_if(first, last, [&](const auto& entry) { return entry.second == item; }));
        }
        m_held -= item->bytes;
        m_items.erase(item);
    }

    const std::size_t m_entries;
    const std::size_t m_bytes;
    mutable std::mutex m_mutex;
    std::list<Item> m_items;                                // most recently used first
    std::unordered_multimap<std::size_t, Position> m_index; // by the keys' hashes; empty without a hash
    std::size_t m_held = 0;
};

} // namespace mervok::tarn
