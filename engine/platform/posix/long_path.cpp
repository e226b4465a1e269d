#include "engine/platform/posix/long_path.h"

#include <climits>
#include <cstring>

namespace brisolt {

PathTail split_long_path(int base, const char* path) noexcept
{
    PathTail tail;
    const char* rest = path;
    std::size_t length = std::strlen(rest);
    if (length < PATH_MAX) {
        errno = ENAMETOOLONG;
        return tail;
    }
    UniqueFd folder; // the folder the rest is relative to; `base` until the first piece is open
    char piece[PATH_MAX];
    while (length >= PATH_MAX) {
        // The longest leading piece that ends before a separator and fits in one call.
        std::size_t cut = PATH_MAX - 1;
        while (cut > 0 && rest[cut] != '/')
            --cut;
        if (cut == 0) {
            errno = ENAMETOOLONG;
            return tail;
        }
        std::memcpy(piece, rest, cut);
        piece[cut] = '\0';
        UniqueFd next(::openat(folder.valid() ? folder.get() : base, piece, O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!next.valid())
            return tail;
        folder = std::move(next);
        rest += cut;
        while (*rest == '/')
            ++rest;
        length = std::strlen(rest);
    }
    tail.folder = std::move(folder);
    // Only separators were left: the path named the folder itself.
    tail.rest = *rest != '\0' ? rest : ".";
    return tail;
}

} // namespace brisolt
