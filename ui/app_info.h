#pragma once

namespace brisolt {

/// Names under which settings and the per-user data folder are resolved.
inline constexpr const char* APP_NAME = "Brisolt Files";
inline constexpr const char* APP_VERSION = "1.0.0";
inline constexpr const char* ORG_NAME = "Brisolt";

} // namespace brisolt
