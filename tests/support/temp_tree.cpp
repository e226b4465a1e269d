/*
 * Gives each test a private folder and the helpers to fill, read and list it. SetUp stores the
 * folder in _root, against which the other methods resolve their relative paths, and TearDown
 * removes it. A derived fixture with its own SetUp must therefore call this one first.
 */
#include "tests/support/temp_tree.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace brisolt::test {

void TempTree::SetUp()
{
    std::string pattern = (fs::temp_directory_path() / "brisolt-test-XXXXXX").string();
    // A failed assertion leaves SetUp here with _root still empty, which TearDown takes as nothing
    // to remove.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "mkdtemp failed";
    _root = fs::path(pattern);
}

void TempTree::TearDown()
{
    if (_root.empty())
        return;
    std::error_code ec;
    // Restore permissions that a test took away, or the removal stops half-way.
    for (auto it = fs::recursive_directory_iterator(_root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Runs before the iterator steps into the folder, so a locked one can be entered. Links
        // are left out because permissions() follows them and could change a folder outside the
        // tree.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(_root, ec);
}

void TempTree::make_tree(const std::vector<std::string>& dirs, const std::vector<std::string>& files)
{
    for (const auto& dir : dirs)
        fs::create_directories(path(dir));
    for (const auto& file : files)
        write_file(file);
}

fs::path TempTree::write_file(const fs::path& rel, const std::string& bytes)
{
    const fs::path target = path(rel);
    if (target.has_parent_path())
        fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened is reported here too; the test goes on.
    EXPECT_TRUE(out.good()) << "cannot write " << target;
    return target;
}

fs::path TempTree::make_symlink(const fs::path& rel, const fs::path& target)
{
    // The link's parent folder must exist already, unlike in write_file.
    const fs::path link = path(rel);
    fs::create_symlink(target, link);
    return link;
}

std::string TempTree::read_all(const fs::path& rel) const
{
    std::ifstream in(path(rel), std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

std::vector<std::string> TempTree::list_tree() const
{
    std::vector<std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(_root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string rel = it->path().lexically_relative(_root).string();
        // is_directory() follows links, so a link to a folder needs the second check to be listed
        // without a slash.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            rel += '/';
        entries.push_back(rel);
    }
    // Directory iteration has no fixed order; sorting makes listings comparable.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<std::string> TempTree::names_in(const fs::path& rel) const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path(rel)))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void TempTree::open_to_everyone() const
{
    // mkdtemp creates the root as 0700, which would keep other users out of everything below.
    fs::permissions(_root, fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(_root)) {
        if (entry.is_directory() && !entry.is_symlink())
            fs::permissions(entry.path(), fs::perms::all);
    }
}

std::string describe(const std::vector<std::string>& entries)
{
    std::string text;
    for (const auto& entry : entries)
        text += "  " + entry + "\n";
    return text.empty() ? "  (empty)\n" : text;
}

} // namespace brisolt::test
