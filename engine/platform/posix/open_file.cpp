#include "engine/platform/open_file.h"

#include <new>
#include <type_traits>

#include "engine/platform/posix/unique_fd.h"

namespace brisolt {

// The owner is built in the handle's own room, so it must fit there.
static_assert(sizeof(UniqueFd) <= sizeof(std::intptr_t) && alignof(UniqueFd) <= alignof(std::intptr_t));
static_assert(std::is_nothrow_move_constructible_v<UniqueFd> && std::is_nothrow_destructible_v<UniqueFd>);

OpenFile::OpenFile() noexcept
{
    new (_room) UniqueFd();
}

OpenFile::OpenFile(OpenFile&& other) noexcept
{
    new (_room) UniqueFd(std::move(held_fd(other)));
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept
{
    held_fd(*this) = std::move(held_fd(other));
    return *this;
}

OpenFile::~OpenFile()
{
    held_fd(*this).~UniqueFd();
}

} // namespace brisolt
