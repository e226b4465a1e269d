#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brisolt {

/// One row of FILE_CATEGORIES: a category name and its lowercase extensions (with period).
struct FileCategory
{
    std::string_view name;
    std::vector<std::string_view> extensions;
};

/// The eight categories in their fixed order; no extension belongs to two of them.
extern const std::vector<FileCategory> FILE_CATEGORIES;

/// The category for the files no row claims.
inline constexpr std::string_view OTHER_CATEGORY = "other";

/// The category name for an extension given with its period (any letter case), or
/// "other". Never fails.
std::string categorize_extension(std::string_view ext);

/// A table of categories that the user may change: FILE_CATEGORIES to begin with, to
/// which extensions and categories can be added. No extension belongs to two categories:
/// adding one to a category takes it out of any other. Plain value; not thread-safe to
/// change while shared.
class CategoryMap
{
public:
    /// One category: its name and its lowercase extensions (with period), in the order added.
    struct Row
    {
        std::string name;
        std::vector<std::string> extensions;
    };

    /// The table of FILE_CATEGORIES.
    static CategoryMap defaults();

    /// The categories in their order.
    const std::vector<Row>& rows() const { return _rows; }

    /// Adds an empty category at the end; false (and nothing changes) when `name` is not a
    /// usable folder name or is taken (also "other", which stands for every other file).
    bool add_category(std::string_view name);
    /// Adds `extension` ("JPG", ".jpg": any case, period optional) to the category `name`,
    /// taking it out of any other; false when there is no such category or the extension
    /// is empty or holds a separator or a space.
    bool add_extension(std::string_view name, std::string_view extension);

    /// The category of an extension given with its period (any letter case), or "other".
    std::string categorize(std::string_view extension) const;

    /// One line per category, "name: .ext1 .ext2"; read back by from_text().
    std::string to_text() const;
    /// The table written by to_text(), or nullopt when the text is not one.
    static std::optional<CategoryMap> from_text(std::string_view text);

    bool operator==(const CategoryMap& other) const;

private:
    std::vector<Row> _rows;
};

} // namespace brisolt
