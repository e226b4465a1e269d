#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/core/cancel_flag.h"

namespace brisolt {

/// Raised by compute_file_hash when its cancel flag stops it.
class HashInterrupted : public std::runtime_error
{
public:
    HashInterrupted() : std::runtime_error("Hash calculation cancelled") {}
};

inline constexpr std::size_t HASH_CHUNK_SIZE = 65536;

/// The digest of one file's contents as lowercase hexadecimal text, read in chunks of
/// `chunk_size` bytes. The flag (when given) is tested after each non-empty read and
/// before that chunk is digested; a set flag raises HashInterrupted. An unknown
/// `algorithm` raises std::invalid_argument before the file is opened; a file that
/// cannot be opened or read raises std::filesystem::filesystem_error with the
/// system's text. Accepted algorithms: "sha256", "sha1", "sha512", "md5".
std::string compute_file_hash(const std::filesystem::path& path, const std::string& algorithm = "sha256",
                              std::size_t chunk_size = HASH_CHUNK_SIZE, const CancelFlag* cancel_event = nullptr);

/// Lowercase hexadecimal text of `size` bytes.
std::string to_hex(const unsigned char* bytes, std::size_t size);

} // namespace brisolt
