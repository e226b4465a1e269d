#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brisolt {

/// A small map that keeps its keys in the order in which each was first inserted.
/// Iteration yields std::pair<Key, Value> entries (read-only) in that order. Lookups are
/// hashed. Meant for a handful to a few thousand keys (each key is stored twice).
template <typename Key, typename Value, typename Hash = std::hash<Key>> class OrderedMap
{
public:
    using value_type = std::pair<Key, Value>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    /// The value under `key`, inserted as Value{} at the end when the key is new.
    Value& operator[](const Key& key)
    {
        const auto [it, inserted] = _index.try_emplace(key, _entries.size());
        if (inserted)
            _entries.emplace_back(key, Value{});
        return _entries[it->second].second;
    }

    /// The value under `key`; throws std::out_of_range when it is missing.
    const Value& at(const Key& key) const
    {
        const auto it = _index.find(key);
        if (it == _index.end())
            throw std::out_of_range("OrderedMap::at: no such key");
        return _entries[it->second].second;
    }

    const_iterator find(const Key& key) const
    {
        const auto it = _index.find(key);
        return it == _index.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
    }
    bool contains(const Key& key) const { return _index.count(key) != 0; }
    std::size_t count(const Key& key) const { return _index.count(key); }

    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }

    /// Equal when both hold the same keys in the same order with equal values.
    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a._entries == b._entries; }
    friend bool operator!=(const OrderedMap& a, const OrderedMap& b) { return !(a == b); }

private:
    std::vector<value_type> _entries;
    std::unordered_map<Key, std::size_t, Hash> _index;
};

} // namespace brisolt
