#pragma once

class QApplication;

namespace brisolt {

/// The application's one style sheet: fonts, colours and the style roles that widgets
/// take by object name (`pageTitle`, `muted`, ...) or by a boolean dynamic property set to
/// true (`card`, `primary`, `nav`, ...). One rule per line; where two rules are equally
/// specific the later one wins, so the order is part of the contract.
/// Installed once on the application object, before any window exists.
extern const char* const APP_QSS;

/// Installs APP_QSS on the application. Where the sheet's "Segoe UI" is not installed,
/// Qt is told which similar families to use in its place (the widest common fallback
/// would clip fixed-width controls such as the sidebar brand). Call once, before any
/// window exists. GUI thread only.
void install_app_style(QApplication& app);

} // namespace brisolt
