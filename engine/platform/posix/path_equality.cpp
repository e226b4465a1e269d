#include "engine/platform/path_equality.h"

#include <functional>

namespace brisolt {

// File names on Linux are byte strings: "Foto.jpg" and "foto.jpg" are two files.

bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return a.native() == b.native();
}

bool path_texts_equal(std::string_view a, std::string_view b)
{
    return a == b;
}

std::string path_key(const std::filesystem::path& path)
{
    return path.native();
}

std::string_view path_key_of_text(std::string_view native, std::string& /*buffer*/)
{
    return native;
}

std::size_t PathHash::operator()(const std::filesystem::path& path) const
{
    return std::hash<std::string>{}(path.native());
}

} // namespace brisolt
