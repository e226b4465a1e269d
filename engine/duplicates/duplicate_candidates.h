#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/file_identity.h"

namespace brisolt {

/// One file kept for comparison, measured once: its path as bytes (a std::string costs far
/// less than a std::filesystem::path when 200,000 of them are held), size and identity.
struct KeptFile
{
    std::string path;
    std::int64_t size = 0;
    FileIdentity identity;
};

/// The files worth reading: every size bucket that still holds two or more files once
/// repeated identities are dropped, bucket after bucket in the order in which each size was
/// first met, files in the order they were kept.
struct CandidateSet
{
    std::vector<std::size_t> files;       // indices into the kept list, in candidate order
    std::vector<std::size_t> bucket_ends; // for each bucket, the end of its run in `files`
};

/// Groups `kept` by size. A file whose identity was already met in its bucket (a link or a
/// hard link to an earlier file) is not a candidate: the first path stands for the file.
/// Files of a size no other file has are never opened.
CandidateSet select_candidates(const std::vector<KeptFile>& kept);

} // namespace brisolt
