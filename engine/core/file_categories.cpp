#include "engine/core/file_categories.h"

#include <algorithm>

#include "engine/core/letter_case.h"

namespace brisolt {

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
