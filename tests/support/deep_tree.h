#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/temp_tree.h"

namespace brisolt::test {

/// A chain of nested folders deeper than the system takes in one path (PATH_MAX, 4096
/// bytes): paths to its lower folders and files are refused whole with ENAMETOOLONG. So it
/// is built, counted and removed through descriptors (mkdirat, openat, unlinkat relative to
/// the folder above), never by whole paths. Removed when it goes.
class DeepTree
{
public:
    static constexpr int LEVELS = 200;
    static constexpr std::size_t NAME_BYTES = 60;

    /// Makes LEVELS nested folders inside the existing folder `top`, each named with
    /// NAME_BYTES bytes. Throws std::system_error when the system refuses.
    explicit DeepTree(std::filesystem::path top);
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;
    ~DeepTree();

    /// The path of the chain's folder `level` levels down (0: the top).
    std::filesystem::path folder(int level) const;

    /// Writes `bytes` into the file `rel` ("name" or "sub/name", folders made as needed)
    /// of the chain's folder `level`; returns its path.
    std::filesystem::path write_file(int level, const std::string& rel, const std::string& bytes) const;

    /// The regular files (not links) at every depth below the top, and their bytes.
    struct Totals
    {
        std::int64_t files = 0;
        std::int64_t bytes = 0;
    };
    Totals totals() const;

    /// Removes the chain with everything in it; the top stays. True when nothing is left.
    bool remove();

private:
    std::filesystem::path _top;
    bool _removed = false;
};

/// The name of the chain's folder at `level` (1 for the first below the top).
std::string deep_name(int level);

/// How many descriptors the process has open.
std::size_t open_descriptors();

/// A temporary tree whose folder "deep" holds a DeepTree with files at several depths:
/// one file each at levels 0, 30, 64, 65, 100 and 150 (past PATH_MAX from level 70 on),
/// side folders at levels 100 (two) and 150 (one) with a file each, so that deep folders
/// have more than one subfolder, and at the bottom `deepest.txt` and two equal files (the
/// only files of equal size). Removed, deep part first, in TearDown.
class DeepTreeTest : public TempTree
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// The folder that holds the chain.
    std::filesystem::path top() const { return path("deep"); }
    DeepTree& deep() { return *_deep; }

    std::filesystem::path deepest; ///< the file at the bottom that is not a twin
    std::filesystem::path twin1;   ///< the two equal files at the bottom
    std::filesystem::path twin2;

private:
    std::unique_ptr<DeepTree> _deep;
};

} // namespace brisolt::test
