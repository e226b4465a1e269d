#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brisolt::test {

/// A unique folder under the system temporary folder, created in SetUp and removed
/// (with everything below it, permissions restored first) in TearDown.
class TempTree : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Absolute path of `rel` inside the tree.
    std::filesystem::path path(const std::filesystem::path& rel) const { return _root / rel; }
    const std::filesystem::path& root() const { return _root; }

    /// Creates every folder of `dirs` and an empty file for every entry of `files`.
    void make_tree(const std::vector<std::string>& dirs, const std::vector<std::string>& files = {});
    /// Writes `bytes` to `rel`, creating its folders; returns the absolute path.
    std::filesystem::path write_file(const std::filesystem::path& rel, const std::string& bytes = {});
    /// Creates a symbolic link at `rel` that points to `target` (taken literally).
    std::filesystem::path make_symlink(const std::filesystem::path& rel, const std::filesystem::path& target);
    /// Reads the whole file at `rel`.
    std::string read_all(const std::filesystem::path& rel) const;
    /// All entries below the root as sorted relative paths (folders end with '/').
    std::vector<std::string> list_tree() const;
    /// The names in the folder `rel` (not below it), sorted; links are listed, never followed.
    /// An absolute `rel` names a folder outside the tree.
    std::vector<std::string> names_in(const std::filesystem::path& rel = ".") const;
    /// Opens the tree to every user (folders 0777), so that an unprivileged child can work in it.
    void open_to_everyone() const;

private:
    std::filesystem::path _root;
};

/// Prints a tree listing for assertion messages.
std::string describe(const std::vector<std::string>& entries);

} // namespace brisolt::test
