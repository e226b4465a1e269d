/*
 * Computes SHA-256 through OpenSSL's EVP interface, in pieces, so that large files need not be
 * held in memory. Each stream owns one EVP context, which update() advances and finish() closes;
 * after that, reset() must come before more data. To read a running value, finish a clone() and go
 * on feeding the original. feed_file() drives a stream from a file range through the caller's
 * buffer.
 */
#include "engine/files/sha256_stream.h"

#include <algorithm>
#include <stdexcept>

#include "engine/files/file_hash.h"
#include "engine/platform/file_range_reader.h"

#include <openssl/evp.h>

namespace brisolt {

namespace {

/// The digest implementation, looked up once: initialising with a fetched digest skips the
/// provider lookup (and its lock) that every initialisation by name would make.
const EVP_MD* sha256()
{
    // A failed fetch is kept too, so every later call throws as well.
    static const EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (md == nullptr)
        throw std::runtime_error("the sha256 digest is not available");
    return md;
}

} // namespace

struct Sha256Stream::Context
{
    Context() : evp(EVP_MD_CTX_new())
    {
        if (evp == nullptr)
            throw std::runtime_error("cannot create a sha256 digest");
        init();
    }
    void init()
    {
        if (EVP_DigestInit_ex2(evp, sha256(), nullptr) != 1)
            throw std::runtime_error("cannot initialise the sha256 digest");
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() { EVP_MD_CTX_free(evp); }

    EVP_MD_CTX* evp;
};

Sha256Stream::Sha256Stream() : _context(std::make_unique<Context>())
{
}
// Defaulted here, where Context is complete, as unique_ptr needs to delete it. A moved-from stream
// has no context: only assign to it or destroy it.
Sha256Stream::Sha256Stream(Sha256Stream&&) noexcept = default;
Sha256Stream& Sha256Stream::operator=(Sha256Stream&&) noexcept = default;
Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::reset()
{
    _context->init();
}

void Sha256Stream::update(const void* data, std::size_t size)
{
    EVP_DigestUpdate(_context->evp, data, size);
}

Sha256Digest Sha256Stream::finish()
{
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(_context->evp, digest.data(), &length);
    return digest;
}

Sha256Stream Sha256Stream::clone() const
{
    Sha256Stream copy;
    if (EVP_MD_CTX_copy_ex(copy._context->evp, _context->evp) != 1)
        throw std::runtime_error("cannot copy the sha256 digest");
    return copy;
}

bool feed_file(Sha256Stream& digest, const std::filesystem::path::string_type& path, std::uint64_t offset,
               std::uint64_t limit, std::uint64_t& fed, const CancelFlag& cancel_event, unsigned char* buffer,
               std::size_t buffer_size)
{
    FileRangeReader file(path, offset);
    std::uint64_t left = limit;
    for (;;) {
        // The minimum is taken in 64 bits, so the cast cannot truncate a large remainder.
        const std::size_t wanted =
            limit == 0 ? buffer_size : static_cast<std::size_t>(std::min<std::uint64_t>(buffer_size, left));
        const std::size_t got = file.read(buffer, wanted);
        if (got == 0)
            return true;
        if (cancel_event.is_set())
            throw HashInterrupted();
        digest.update(buffer, got);
        fed += got;
        if (got < wanted)
            return true; // the file ended inside this read
        // With limit 100 and a 64-byte buffer, the reads ask for 64, then 36, and the result is
        // false even if the file ends exactly there.
        if (limit != 0 && (left -= got) == 0)
            return false;
    }
}

} // namespace brisolt
