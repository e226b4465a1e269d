#pragma once

// The window's sources (ui/) read at test time, for tests that check what the code
// writes against the translation tables and the style sheet.

#include <vector>

#include <QString>
#include <QStringList>

namespace brisolt::test {

/// One file below ui/ of the source tree.
struct SourceFile
{
    QString name; ///< path inside the source tree, "ui/views/home_view.cpp"
    QString code; ///< the file's text with every comment blanked out; line breaks and offsets kept
};

/// A string literal of a source file.
struct Literal
{
    QString text;        ///< the value: escapes resolved, adjacent literals joined as the compiler joins them
    qsizetype begin = 0; ///< offset of its opening quote in SourceFile::code
    qsizetype end = 0;   ///< offset just past the closing quote of its last piece
};

/// Every .h and .cpp file below ui/, sorted by name. Fails the test when there is none.
std::vector<SourceFile> ui_sources();

/// The string literals of `file` in order, those of preprocessor lines (#include) left out.
std::vector<Literal> literals(const SourceFile& file);

/// "ui/views/home_view.cpp:12": where offset `at` of `file` stands, for failure messages.
QString where(const SourceFile& file, qsizetype at);

/// The top-level arguments, trimmed, of the call whose "(" stands at `open` in `code`.
/// Commas inside brackets, braces, parentheses and literals do not split.
QStringList call_arguments(const QString& code, qsizetype open);

/// The value of `argument` when it is one string literal, bare or wrapped as
/// QStringLiteral("..."), QLatin1String("...") or QString::fromLatin1/fromUtf8("...");
/// a null QString otherwise.
QString literal_value(const QString& argument);

} // namespace brisolt::test
