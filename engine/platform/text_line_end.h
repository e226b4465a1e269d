#pragma once

#include <string_view>

namespace brisolt {

/// The platform's line end for text files the program writes ("\n" here, CR LF on Windows).
std::string_view text_line_end() noexcept;

} // namespace brisolt
