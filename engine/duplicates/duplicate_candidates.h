#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/duplicates/path_store.h"
#include "engine/platform/file_identity.h"

namespace brisolt {

/// One file kept for comparison, measured once: where its path lies in the scan's
/// PathStore, its size and identity (about 56 bytes: a scan may hold millions).
struct KeptFile
{
    std::uint64_t name = 0;    // see PathRef
    std::uint32_t folder = 0;  // see PathRef
    bool through_link = false; // the path is a symbolic link to the file
    std::int64_t size = 0;
    FileIdentity identity;
    std::int64_t modified_ns = 0; // the file's modification time, for the digest cache
    std::int64_t changed_ns = 0;  // the file's status change time, for the digest cache

    PathRef path() const { return {name, folder}; }
};

/// The files worth reading: every size bucket that still holds two or more files once
/// repeated identities are dropped, bucket after bucket in the order in which each size was
/// first met, files in the order they were kept.
struct CandidateSet
{
    std::vector<std::size_t> files;       // indices into the kept list, in candidate order
    std::vector<std::size_t> bucket_ends; // for each bucket, the end of its run in `files`
    std::int64_t repeated_files = 0;      // kept paths dropped because an earlier one leads to the same file
    std::int64_t repeated_bytes = 0;      // their sizes, added up
};

/// Groups `kept` by size. Paths that lead to one file (links, hard links) are one candidate:
/// the first path met stands for the file, except that a direct path takes the place of a
/// link met before it (in the link's place). Files of a size no other file has are never
/// opened.
CandidateSet select_candidates(const std::vector<KeptFile>& kept);

} // namespace brisolt
