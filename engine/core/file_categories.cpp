/*
 * Sorts file extensions into named categories, either by a fixed built-in table or by a copy that
 * can be changed. The fixed table is searched by binary search, the changeable map row by row
 * because its extensions stay in the order added. Changes to a map go through add_category and
 * add_extension, which from_text also uses, so text read back obeys the same rules as direct
 * edits. An extension that no row holds falls to "other".
 */
#include "engine/core/file_categories.h"

#include <algorithm>

#include "engine/core/letter_case.h"

namespace brisolt {

// Extensions must be lowercase, with their period, and sorted within the row: categorize_extension
// uses a binary search and could miss one out of place.
const std::vector<FileCategory> FILE_CATEGORIES = {
    {"documents",
     {".csv", ".doc", ".docx", ".md", ".odp", ".ods", ".odt", ".pdf", ".ppt", ".pptx", ".rtf", ".tex", ".txt", ".xls",
      ".xlsx"}},
    {"images",
     {".bmp", ".cr2", ".gif", ".ico", ".jpeg", ".jpg", ".nef", ".png", ".raw", ".svg", ".tif", ".tiff", ".webp"}},
    {"audio", {".aac", ".flac", ".m4a", ".mp3", ".ogg", ".opus", ".wav", ".wma"}},
    {"video", {".avi", ".flv", ".m4v", ".mkv", ".mov", ".mp4", ".mpeg", ".mpg", ".webm", ".wmv"}},
    {"archives", {".7z", ".bz2", ".gz", ".iso", ".rar", ".tar", ".xz", ".zip"}},
    {"code", {".c",    ".cpp", ".cs", ".css", ".go", ".h",    ".hpp", ".html", ".java", ".js",
              ".json", ".php", ".py", ".rb",  ".rs", ".toml", ".ts",  ".xml",  ".yaml", ".yml"}},
    {"executables", {".apk", ".app", ".deb", ".dmg", ".exe", ".ipa", ".msi", ".rpm"}},
    {"fonts", {".eot", ".otf", ".ttf", ".woff", ".woff2"}},
};

std::string categorize_extension(std::string_view ext)
{
    const std::string key = lowercase(ext);
    // Each row is sorted, so a lookup costs at most eight binary searches.
    for (const auto& category : FILE_CATEGORIES) {
        if (std::binary_search(category.extensions.begin(), category.extensions.end(), std::string_view(key)))
            return std::string(category.name);
    }
    return std::string(OTHER_CATEGORY);
}

} // namespace brisolt

namespace brisolt {
namespace {

/// `extension` lowercased with one leading period, or empty when it cannot be one.
std::string normalized_extension(std::string_view extension)
{
    // One leading period is dropped and put back, so "JPG" and ".jpg" both become ".jpg". Any
    // further period makes the text unusable, as in "tar.gz". An inner space is refused too, since
    // from_text splits on spaces.
    extension = trim_white_space(extension);
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    const bool usable = !extension.empty() && extension.find_first_of("/\\ .\t") == std::string_view::npos;
    return usable ? "." + lowercase(extension) : std::string();
}

// Refuses "other", which is the answer for unclaimed files, and names unfit for a folder. Barring
// the colon also matters to the text form, where it ends the name.
bool usable_category_name(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name != OTHER_CATEGORY &&
           name.find_first_of("/\\<>:\"|?*") == std::string_view::npos && name.back() != ' ' && name.back() != '.';
}

} // namespace

CategoryMap CategoryMap::defaults()
{
    CategoryMap map;
    for (const FileCategory& category : FILE_CATEGORIES) {
        // The map owns copies of the strings, so later changes leave the built-in table alone.
        Row row{std::string(category.name), {}};
        for (const std::string_view extension : category.extensions)
            row.extensions.emplace_back(extension);
        map._rows.push_back(std::move(row));
    }
    return map;
}

bool CategoryMap::add_category(std::string_view name)
{
    name = trim_white_space(name);
    if (!usable_category_name(name))
        return false;
    // Names stay unique because add_extension takes the first row that matches.
    for (const Row& row : _rows)
        if (row.name == name)
            return false;
    _rows.push_back({std::string(name), {}});
    return true;
}

bool CategoryMap::add_extension(std::string_view name, std::string_view extension)
{
    const std::string key = normalized_extension(extension);
    const auto target = std::find_if(_rows.begin(), _rows.end(), [&](const Row& row) { return row.name == name; });
    // Both checks come before the erasing below, so a refused call changes nothing.
    if (key.empty() || target == _rows.end())
        return false;
    // The target row is cleaned as well, so adding an extension it already has moves it to the end
    // instead of doubling it. Adding ".txt" to "code" removes it from "documents".
    for (Row& row : _rows)
        row.extensions.erase(std::remove(row.extensions.begin(), row.extensions.end(), key), row.extensions.end());
    target->extensions.push_back(key);
    return true;
}

std::string CategoryMap::categorize(std::string_view extension) const
{
    // Only the letter case is adjusted: "JPG" without its period matches no row and gives "other".
    const std::string key = lowercase(extension);
    for (const Row& row : _rows)
        if (std::find(row.extensions.begin(), row.extensions.end(), key) != row.extensions.end())
            return row.name;
    return std::string(OTHER_CATEGORY);
}

std::string CategoryMap::to_text() const
{
    std::string text;
    for (const Row& row : _rows) {
        text.append(row.name).append(":");
        for (const std::string& extension : row.extensions)
            text.append(" ").append(extension);
        text.append("\n");
    }
    return text;
}

// Rebuilds the map line by line, and one bad line rejects the whole text. Blank lines are skipped,
// and empty text gives a map with no categories.
std::optional<CategoryMap> CategoryMap::from_text(std::string_view text)
{
    CategoryMap map;
    while (!text.empty()) {
        // A last line without a newline runs to the end of the text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (trim_white_space(line).empty())
            continue;
        const std::size_t colon = line.rfind(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        const std::string name(trim_white_space(line.substr(0, colon)));
        // Fails on a repeated name as well as an unusable one.
        if (!map.add_category(name))
            return std::nullopt;
        std::string_view rest = line.substr(colon + 1);
        while (!(rest = trim_white_space(rest)).empty()) {
            const std::size_t space = std::min(rest.find(' '), rest.size());
            // An extension listed under two categories is not an error: the later line takes it
            // from the earlier one.
            if (!map.add_extension(name, rest.substr(0, space)))
                return std::nullopt;
            rest.remove_prefix(space);
        }
    }
    return map;
}

// Order counts, both of categories and of extensions within them.
bool CategoryMap::operator==(const CategoryMap& other) const
{
    if (_rows.size() != other._rows.size())
        return false;
    for (std::size_t i = 0; i < _rows.size(); ++i)
        if (_rows[i].name != other._rows[i].name || _rows[i].extensions != other._rows[i].extensions)
            return false;
    return true;
}

} // namespace brisolt
