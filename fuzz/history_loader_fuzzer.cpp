// Feeds arbitrary bytes to the history loader. Loading must never crash, and whatever
// loads must be written back as valid UTF-8 that loads again to the same history and is
// written the same way a second time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/text_format.h"
#include "engine/history/history_json.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto record = brisolt::parse_history(bytes);
    if (!record)
        return 0;
    require(record->max_entries >= 1);
    for (const auto& entry : record->entries)
        require(brisolt::checked_history_fragment(entry).has_value());
    const std::string text = brisolt::serialize_history(*record);
    require(brisolt::is_valid_utf8(text));
    const auto again = brisolt::parse_history(text);
    require(again.has_value() && *again == *record);
    require(brisolt::serialize_history(*again) == text);
    return 0;
}
