/*
 * Streams a file through an OpenSSL digest chosen by name and returns the result as hexadecimal
 * text. The algorithm is resolved and the context initialised before the file is opened, so an
 * unknown name costs no disk access. A read loop then feeds the context chunk by chunk, which
 * bounds memory by the chunk size and not the file size.
 */
#include "engine/files/file_hash.h"

#include <memory>
#include <vector>

#include "engine/platform/file_reader.h"

#include <openssl/evp.h>

namespace fs = std::filesystem;

namespace brisolt {
namespace {

struct DigestContextDeleter
{
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

const EVP_MD* digest_named(const std::string& algorithm)
{
    if (algorithm == "sha256")
        return EVP_sha256();
    if (algorithm == "sha1")
        return EVP_sha1();
    if (algorithm == "sha512")
        return EVP_sha512();
    if (algorithm == "md5")
        return EVP_md5();
    // The match is exact, so "SHA256" ends here too; the caller turns null into an exception.
    return nullptr;
}

} // namespace

std::string to_hex(const unsigned char* bytes, std::size_t size)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first: 0xaf gives index 10, 'a', then index 15, 'f'.
        text[2 * i] = DIGITS[bytes[i] >> 4];
        text[2 * i + 1] = DIGITS[bytes[i] & 0x0f];
    }
    return text;
}

std::string compute_file_hash(const fs::path& path, const std::string& algorithm, std::size_t chunk_size,
                              const CancelFlag* cancel_event)
{
    const EVP_MD* md = digest_named(algorithm);
    if (md == nullptr)
        throw std::invalid_argument("unsupported hash type " + algorithm);
    std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1)
        throw std::runtime_error("cannot initialise the " + algorithm + " digest");

    FileReader file(path);
    // A zero chunk size would leave no room to read into, so it falls back to the default.
    std::vector<unsigned char> buffer(chunk_size > 0 ? chunk_size : HASH_CHUNK_SIZE);
    // An empty file skips the loop, flag test included, and yields the digest of no input.
    while (const std::size_t got = file.read(buffer.data(), buffer.size())) {
        // Tested after the read and before digesting, so a cancel costs at most one chunk.
        if (cancel_event != nullptr && cancel_event->is_set())
            throw HashInterrupted();
        EVP_DigestUpdate(context.get(), buffer.data(), got);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return to_hex(digest, length);
}

} // namespace brisolt
