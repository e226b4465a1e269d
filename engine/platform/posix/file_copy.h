#pragma once

#include "engine/platform/posix/unique_fd.h"

#include <sys/stat.h>

namespace brisolt {

/// Fills `out`, a new empty file open for reading and writing, with the regular file `in`
/// that fstat described as `source`, as a move keeps it: the first source.st_size bytes
/// with the source's holes (copied as data where its file system cannot tell them), the
/// user extended attributes and POSIX ACLs (each one the destination refuses or cannot
/// hold is left out), the owner where allowed, the permission bits and the times. Then
/// flushes the file to disk and closes `out`, checking each step. Returns 0 or the
/// system's error. The file positions of both descriptors are left anywhere.
int copy_regular_file(int in, const struct stat& source, UniqueFd& out) noexcept;

} // namespace brisolt
