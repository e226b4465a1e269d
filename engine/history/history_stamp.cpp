/*
 * Makes the random identifiers and the time texts of history entries. A time point is first split
 * into local calendar fields and microseconds, from which both the history timestamp and the file
 * name stamp are printed; the latter drops the microseconds. The display form works on finished
 * timestamp text alone. Calls need no particular order.
 */
#include "engine/history/history_stamp.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>

#include "engine/platform/local_clock.h"

namespace brisolt {
namespace {

using Bytes = std::array<std::uint8_t, 16>;

/// Sixteen random bytes from the operating system's source. A fresh draw every time,
/// so a forked child never repeats its parent's identifiers.
Bytes random_bytes()
{
    Bytes bytes{};
    try {
        std::random_device source;
        // Each 32-bit draw fills four bytes, lowest first: 0x11223344 gives 44 33 22 11.
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            const std::uint32_t word = source();
            for (std::size_t k = 0; k < 4; ++k)
                bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
        }
    } catch (const std::exception&) {
        // No random device: a generator seeded from the clock still gives distinct ids.
        thread_local std::mt19937_64 fallback(
            static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
        // Refills the whole array, including bytes drawn before the exception.
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(fallback());
    }
    return bytes;
}

struct SplitTime
{
    std::tm local;
    int microseconds;
};

SplitTime split(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    // Rounds down, not towards zero, so the remainder is never negative: 0.25 s before the epoch
    // becomes second -1 plus 750000 microseconds.
    const auto seconds = floor<std::chrono::seconds>(when);
    const auto micros = duration_cast<microseconds>(when - seconds).count();
    return {to_local_time(system_clock::to_time_t(seconds)), static_cast<int>(micros)};
}

} // namespace

std::string make_uuid4()
{
    Bytes bytes = random_bytes();
    // The high half of the byte is replaced and the low half stays random: 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // variant 10xx
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Two digits per byte, so hyphens before these bytes give groups of 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += HEX[bytes[i] >> 4];
        text += HEX[bytes[i] & 0xF];
    }
    return text;
}

std::string format_history_timestamp(const std::tm& local, int microseconds)
{
    char text[96];
    // tm_year counts from 1900 and tm_mon from 0: 126 and 2 print as 2026-03.
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                               local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // Continues at the terminating NUL; zero padding keeps the place value, so 42 becomes
    // ".000042".
    if (microseconds != 0)
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), ".%06d", microseconds);
    return std::string(text, static_cast<std::size_t>(length));
}

std::string history_timestamp(std::chrono::system_clock::time_point when)
{
    const SplitTime time = split(when);
    return format_history_timestamp(time.local, time.microseconds);
}

std::string shown_history_time(const std::string& timestamp)
{
    std::string text = timestamp.substr(0, 19);
    // The length test keeps index 10 within shorter texts.
    if (text.size() > 10 && text[10] == 'T')
        text[10] = ' ';
    return text;
}

std::string file_name_stamp(std::chrono::system_clock::time_point when)
{
    // Times within the same second give the same stamp.
    const std::tm local = split(when).local;
    char text[96];
    const int length = std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900,
                                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return std::string(text, static_cast<std::size_t>(length));
}

} // namespace brisolt
