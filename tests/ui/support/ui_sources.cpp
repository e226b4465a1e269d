/*
 * Reads the .h and .cpp files below ui/ and takes them apart with a small hand-written scanner,
 * enough to find comments and literals without parsing C++. ui_sources() blanks the comments once
 * with lex(), and literals() runs lex() again on a copy to collect the strings. Blanking replaces
 * characters one for one, so an offset found in the code stays valid for where() and
 * call_arguments(). read_quoted() does the quote and escape handling for lex(), call_arguments()
 * and literal_value() alike.
 */
#include "tests/ui/support/ui_sources.h"

#include <algorithm>
#include <utility>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "tests/support/source_tree.h"

#include <gtest/gtest.h>

namespace brisolt::test {
namespace {

QChar unescaped(QChar c)
{
    switch (c.unicode()) {
    case 'n':
        return QLatin1Char('\n');
    case 't':
        return QLatin1Char('\t');
    case 'r':
        return QLatin1Char('\r');
    case '0':
        return QChar(0);
    default: // \" \' \\ and the rarer escapes, which ui/ does not use, stand for themselves
        return c;
    }
}

/// Reads the quoted literal that opens at `open` (a '"' or '\''); returns the offset just
/// past its closing quote and stores its value.
qsizetype read_quoted(const QString& text, qsizetype open, QString* value)
{
    // The value is appended to, never assigned, so an empty literal leaves a null string null;
    // literal_value() depends on this.
    const QChar quote = text.at(open);
    qsizetype at = open + 1;
    while (at < text.size() && text.at(at) != quote) {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // literal.
        if (text.at(at) == QLatin1Char('\\') && at + 1 < text.size()) {
            *value += unescaped(text.at(at + 1));
            at += 2;
        } else {
            *value += text.at(at++);
        }
    }
    // Without a closing quote the loop stops at the end of the text, and the limit keeps the
    // returned offset inside it.
    return std::min(at + 1, text.size());
}

/// R"delim(...)delim" opening at `open` (the quote); returns the offset past its end.
qsizetype read_raw(const QString& text, qsizetype open, QString* value)
{
    // For R"x(a)x" the delimiter is x, so the literal ends at )x" and its value is a. Backslashes
    // are kept as they stand, since raw literals have no escapes.
    const qsizetype paren = text.indexOf(QLatin1Char('('), open);
    const QString close = QLatin1Char(')') + text.mid(open + 1, paren - open - 1) + QLatin1Char('"');
    const qsizetype end = text.indexOf(close, paren);
    *value = text.mid(paren + 1, end - paren - 1);
    return end + close.size();
}

void blank(QString& code, qsizetype from, qsizetype to)
{
    // Line breaks survive, or where() would count too few lines after a block comment.
    for (qsizetype at = from; at < to; ++at) {
        if (code.at(at) != QLatin1Char('\n'))
            code[at] = QLatin1Char(' ');
    }
}

bool is_name_char(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

/// Blanks the comments of `file` and returns the pieces of its string literals, unjoined.
std::vector<Literal> lex(SourceFile& file)
{
    QString& code = file.code;
    std::vector<Literal> pieces;
    qsizetype at = 0;
    while (at < code.size()) {
        const QChar c = code.at(at);
        const QChar next = at + 1 < code.size() ? code.at(at + 1) : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            const qsizetype end = code.indexOf(QLatin1Char('\n'), at);
            blank(code, at, end < 0 ? code.size() : end);
            at = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = code.indexOf(QStringLiteral("*/"), at + 2);
            const qsizetype stop = end < 0 ? code.size() : end + 2;
            blank(code, at, stop);
            // An R that ends a longer name does not open a raw literal.
            at = stop;
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"') && (at == 0 || !is_name_char(code.at(at - 1)))) {
            Literal piece;
            piece.begin = at + 1;
            piece.end = read_raw(code, at + 1, &piece.text);
            pieces.push_back(piece);
            at = piece.end;
        } else if (c == QLatin1Char('"')) {
            Literal piece;
            piece.begin = at;
            piece.end = read_quoted(code, at, &piece.text);
            pieces.push_back(piece);
            at = piece.end;
        } else if (c == QLatin1Char('\'') && !(at > 0 && code.at(at - 1).isDigit())) { // not a digit separator
            // Character literals are skipped but not returned; otherwise the quote in '"' would
            // open a string that swallows the code after it.
            QString ignored;
            at = read_quoted(code, at, &ignored);
        } else {
            ++at;
        }
    }
    return pieces;
}

bool on_preprocessor_line(const QString& code, qsizetype at)
{
    // On the first line no break is found and lastIndexOf() gives -1, which the + 1 turns into
    // offset 0.
    const qsizetype line_start = code.lastIndexOf(QLatin1Char('\n'), at - 1) + 1;
    return code.mid(line_start, at - line_start).trimmed().startsWith(QLatin1Char('#'));
}

} // namespace

std::vector<SourceFile> ui_sources()
{
    const QDir tree(QString::fromStdString(source_path(".").string()));
    std::vector<SourceFile> files;
    QDirIterator it(tree.filePath(QStringLiteral("ui")), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) {
            // A file that cannot be read fails the test but does not stop the walk, so the
            // remaining files are still returned.
            ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
            continue;
        }
        SourceFile source{QDir::cleanPath(tree.relativeFilePath(file.fileName())), QString::fromUtf8(file.readAll())};
        lex(source); // blanks the comments
        files.push_back(std::move(source));
    }
    // QDirIterator promises no order; sorting keeps failure messages the same from one run to the
    // next.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.name < b.name; });
    // Checks that loop over the files would pass without testing anything if the list were empty.
    EXPECT_FALSE(files.empty()) << "no sources below " << tree.filePath(QStringLiteral("ui")).toStdString();
    return files;
}

std::vector<Literal> literals(const SourceFile& file)
{
    // lex() writes to the file it is given, so it works on a copy; the offsets are the same in
    // both.
    SourceFile blanked{file.name, file.code};
    std::vector<Literal> joined;
    for (Literal& piece : lex(blanked)) {
        // Pieces join when only white space lies between them, line breaks and blanked comments
        // included: "ab" at 0 to 4 and "cd" at 5 to 9 become abcd at 0 to 9.
        const bool adjacent =
            !joined.empty() && blanked.code.mid(joined.back().end, piece.begin - joined.back().end).trimmed().isEmpty();
        if (adjacent) {
            joined.back().text += piece.text;
            joined.back().end = piece.end;
        } else {
            joined.push_back(piece);
        }
    }
    const auto preprocessor = [&](const Literal& literal) { return on_preprocessor_line(blanked.code, literal.begin); };
    joined.erase(std::remove_if(joined.begin(), joined.end(), preprocessor), joined.end());
    return joined;
}

QString where(const SourceFile& file, qsizetype at)
{
    return file.name + QLatin1Char(':') + QString::number(file.code.left(at).count(QLatin1Char('\n')) + 1);
}

// Depth counts the brackets opened inside the call, so the closing one met at depth 0 is the
// call's own: (a, g(b, c)) gives a and g(b, c).
QStringList call_arguments(const QString& code, qsizetype open)
{
    QStringList arguments;
    QString current;
    int depth = 0;
    for (qsizetype at = open + 1; at < code.size(); ++at) {
        const QChar c = code.at(at);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            QString ignored;
            const qsizetype end = read_quoted(code, at, &ignored);
            // The literal is copied with its quotes and escapes untouched, so literal_value() can
            // read the argument later.
            current += code.mid(at, end - at);
            // The loop's own increment then moves on to the character after the closing quote.
            at = end - 1;
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (depth == 0)
                break;
            --depth;
        }
        if (c == QLatin1Char(',') && depth == 0) {
            arguments << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // An empty call gives no arguments, but once a comma has been seen the last one is kept even
    // when blank.
    if (!current.trimmed().isEmpty() || !arguments.isEmpty())
        arguments << current.trimmed();
    return arguments;
}

QString literal_value(const QString& argument)
{
    // The dot must match line breaks too, as a wrapped literal may stand on a line of its own.
    static const QRegularExpression wrapped(
        QStringLiteral("^(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)\\s*\\((.*)\\)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const auto match = wrapped.match(argument);
    const QString inner = match.hasMatch() ? match.captured(1).trimmed() : argument;
    if (inner.size() < 2 || !inner.startsWith(QLatin1Char('"')))
        return QString();
    QString value;
    // For "a" "b" reading stops at offset 3 of 7, so the argument is rejected.
    if (read_quoted(inner, 0, &value) != inner.size())
        return QString(); // more than one literal, or an expression
    // An empty literal must come back empty but not null, because null tells the caller that the
    // argument is no single literal.
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace brisolt::test
