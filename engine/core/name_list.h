#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brisolt {

/// A list of names packed into one buffer (one allocation for the lot rather than one per
/// name); each name is followed by a NUL, so data() of an element can be handed to calls
/// that want a C string. Not thread-safe.
class NameList
{
public:
    void add(std::string_view name)
    {
        _starts.push_back(_bytes.size());
        _bytes.append(name);
        _bytes.push_back('\0');
    }

    /// Appends the name made of `head` followed by `tail`.
    void add(std::string_view head, std::string_view tail)
    {
        _starts.push_back(_bytes.size());
        _bytes.append(head).append(tail);
        _bytes.push_back('\0');
    }

    std::size_t size() const { return _starts.size(); }

    /// Name `i`, valid until the list changes.
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t end = i + 1 < _starts.size() ? _starts[i + 1] - 1 : _bytes.size() - 1;
        return std::string_view(_bytes).substr(_starts[i], end - _starts[i]);
    }

    /// Empties the list; it keeps its buffers for reuse unless they have grown large.
    void clear()
    {
        if (_bytes.capacity() > MAX_KEPT_BYTES) {
            _bytes = {};
            _starts = {};
        }
        _bytes.clear();
        _starts.clear();
    }

private:
    static constexpr std::size_t MAX_KEPT_BYTES = 64 * 1024;

    std::string _bytes;
    std::vector<std::size_t> _starts;
};

} // namespace brisolt
