#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace brisolt {

// Identifiers and times of history entries. Thread-safe.

/// A fresh random version-4 UUID in canonical form: 32 lowercase hexadecimal digits in
/// groups of 8-4-4-4-12 joined by hyphens.
std::string make_uuid4();

/// "2026-03-14T09:26:53.589793" for a local time with its microseconds; when the
/// microseconds are 0 the period and the six digits are left out ("2026-03-14T09:26:53").
std::string format_history_timestamp(const std::tm& local, int microseconds);

/// The history timestamp of the local time at `when`.
std::string history_timestamp(std::chrono::system_clock::time_point when);

/// A history timestamp as people read it, to the second: "2026-03-14 09:26:53" from
/// "2026-03-14T09:26:53.589793". Any other text comes back cut to 19 characters.
std::string shown_history_time(const std::string& timestamp);

/// A local time fit for a file name on every platform: "20260314-092653".
std::string file_name_stamp(std::chrono::system_clock::time_point when);

} // namespace brisolt
