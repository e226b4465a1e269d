#pragma once

#include "brisolt/version.h"

namespace brisolt {

/// The product's identity. The application object carries the name, version and
/// organisation, under which the settings store and the per-user data folder resolve.
inline constexpr const char* APP_NAME = "Brisolt Files";
inline constexpr const char* APP_VERSION = VERSION;
inline constexpr const char* ORG_NAME = "Brisolt";
/// The name of the desktop entry and of the icon the desktop shows for the window.
inline constexpr const char* APP_ID = "app.brisolt.Files";
/// Spanish source texts, translated where they are shown.
inline constexpr const char* APP_SLOGAN = "Organiza tus archivos sin complicaciones.";
inline constexpr const char* APP_DESCRIPTION =
    "Una aplicación de escritorio para renombrar, organizar y encontrar duplicados.";

/// The product's own addresses, shown by the About dialog.
inline constexpr const char* APP_WEBSITE = "https://brisolt.app/files";
inline constexpr const char* APP_SUPPORT_MAIL = "support@brisolt.app";
inline constexpr const char* APP_DONATE_URL = "https://brisolt.app/support-us";

} // namespace brisolt
