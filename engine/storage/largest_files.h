#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

namespace brisolt {

/// Keeps the largest of a stream of files, so that a scan need not remember every file to
/// name the largest at the end. Equal sizes rank in the order the files came, as a stable
/// sort of the whole stream would leave them. Not thread-safe.
class LargestFiles
{
public:
    /// Keeps at most `count` files (none when `count` is 0 or less).
    explicit LargestFiles(int count);

    /// Offers the next file of the stream: its size, and a call that gives its path, made
    /// only when the file is kept. Files that rank below the kept ones are dropped.
    template <typename MakePath> void offer(std::int64_t size, MakePath make_path)
    {
        const std::uint64_t order = _offered++;
        if (_would_keep(size))
            _keep({size, order, make_path()});
    }

    /// The kept files, largest first; leaves this empty.
    std::vector<std::pair<std::filesystem::path, std::int64_t>> take();

private:
    struct Kept
    {
        std::int64_t size;
        std::uint64_t order; // place in the stream
        std::filesystem::path path;
    };
    static bool _ranks_above(const Kept& a, const Kept& b);
    bool _would_keep(std::int64_t size) const;
    void _keep(Kept file);

    std::size_t _count;
    std::uint64_t _offered = 0;
    std::vector<Kept> _kept; // a heap whose front is the kept file that ranks lowest
};

} // namespace brisolt
