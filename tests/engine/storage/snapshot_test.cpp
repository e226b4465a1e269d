/*
 * Takes real folders in a temporary tree through a scan, a snapshot file, a read back and a
 * comparison with a later scan. write_snapshot returns an error text, empty on success;
 * read_snapshot gives a snapshot or an error. Trees are compared as text through describe_tree, so
 * a failure prints both sides. Damage and change cases come from tables whose functions alter the
 * sound file or the folder between two steps.
 */
#include "engine/storage/snapshot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/storage.h"
#include "tests/support/temp_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace brisolt {
namespace {

/// Every folder and file of a tree with its figures, one line each, in the tree's order.
std::string describe_tree(const FolderTree& tree)
{
    std::ostringstream out;
    // The measure comes first, so two trees with equal figures but different size kinds still
    // differ.
    out << "kind " << static_cast<int>(tree.size_kind()) << "\n";
    for (FolderIndex i = 0; i < tree.folder_count(); ++i) {
        out << "folder " << tree.path(i).native() << " " << tree.size(i) << "/" << tree.file_count(i)
            << (tree.unreadable(i) ? " unreadable" : "") << " children " << tree.child_count(i) << "\n";
        for (std::size_t k = 0; k < tree.own_file_count(i); ++k) {
            const FolderFile file = tree.file(i, k);
            out << "  file " << file.name << " " << file.size << " " << static_cast<int>(file.category) << "\n";
        }
    }
    return out.str();
}

std::string bytes_of(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content, so a shortened version leaves no old tail. The temporary stream
// closes at the end of the statement, which puts the bytes in the file before the next read.
void put_bytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Turns folders of the temporary tree into scans and snapshots, with the same options for both
// sides of a comparison.
class SnapshotTest : public test::TempTree
{
protected:
    FolderTree scan(const fs::path& folder, SizeKind sizes = SizeKind::apparent)
    {
        StorageScanOptions options;
        options.keep_tree = true;
        options.sizes = sizes;
        StorageAnalyzer analyzer;
        return analyzer.analyze_directory(folder, options).tree;
    }

    /// A snapshot of `folder` as it is now, through a file.
    Snapshot keep(const fs::path& folder, SizeKind sizes = SizeKind::apparent)
    {
        const fs::path file = path("kept/scan.snapshot");
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a Snapshot cannot do.
        EXPECT_EQ(write_snapshot(file, scan(folder, sizes), 1700000000), "");
        SnapshotRead read = read_snapshot(file);
        EXPECT_EQ(read.error, "");
        // What a local optional holds is not moved by itself on return; the explicit move spares a
        // copy of the tree.
        return std::move(*read.snapshot);
    }
};

TEST_F(SnapshotTest, RoundTripKeepsEveryFolderAndFile)
{
    // A hex escape takes in all hex digits that follow, so the slash and the space also serve to
    // end the escapes. Names have to survive as plain bytes, valid UTF-8 or not.
    write_file("data/caf\xe9/\xff name.bin", "abc");
    write_file("data/a/report.pdf", std::string(300, 'x'));
    write_file("data/a/report.pdf.bak", std::string(300, 'x'));
    write_file("data/a/b/c/song.mp3", std::string(70, 'x'));
    write_file("data/top.jpg", "12");
    fs::create_directories(path("data/empty"));
    // The second round writes over the file of the first, so replacing a snapshot is tested too.
    for (const SizeKind kind : {SizeKind::apparent, SizeKind::allocated}) {
        const FolderTree tree = scan(path("data"), kind);
        const fs::path file = path("kept/one.snapshot");
        ASSERT_EQ(write_snapshot(file, tree, 1234567), "");
        const SnapshotRead read = read_snapshot(file);
        ASSERT_EQ(read.error, "");
        ASSERT_TRUE(read.snapshot.has_value());
        EXPECT_EQ(read.snapshot->root, path("data"));
        EXPECT_EQ(read.snapshot->taken, 1234567);
        EXPECT_EQ(describe_tree(read.snapshot->tree), describe_tree(tree));
    }
}

TEST_F(SnapshotTest, RoundTripKeepsUnreadableMarks)
{
    // Built by hand, so the mark does not depend on permissions or on the user running the test.
    FolderTreeBuilder builder(path("r"), SizeKind::apparent);
    const FolderIndex locked = builder.add_folder(FolderTree::ROOT, "locked");
    builder.add_file(FolderTree::ROOT, "a", 5, 0);
    builder.mark_unreadable(locked);
    const FolderTree tree = builder.take();
    ASSERT_EQ(write_snapshot(path("s.snapshot"), tree, 1), "");
    const SnapshotRead read = read_snapshot(path("s.snapshot"));
    ASSERT_TRUE(read.snapshot.has_value()) << read.error;
    EXPECT_EQ(describe_tree(read.snapshot->tree), describe_tree(tree));
    EXPECT_TRUE(read.snapshot->tree.unreadable(1));
}

// One way to spoil a snapshot file and a part of the error text it must lead to. The name ends the
// test's name, so it must be unique and made of letters, digits or underscores.
struct DamageCase
{
    const char* name;
    std::function<std::string(const std::string&)> damage; // from the sound file's bytes
    const char* message;
};

// Remains of up to 20 bytes must be reported as cut short, longer ones as damaged. BodyCut keeps
// size / 2 + 40 bytes, which removes something only from a file of more than 80: 200 bytes leave
// 140, while 80 would stay whole. Garbage keeps the length, so the content must give it away.
const DamageCase kDamageCases[] = {
    {"Empty", [](const std::string&) { return std::string(); }, "cut short"},
    {"HalfOfTheMagic", [](const std::string& sound) { return sound.substr(0, 4); }, "cut short"},
    {"HeaderCut", [](const std::string& sound) { return sound.substr(0, 20); }, "cut short"},
    {"BodyCut", [](const std::string& sound) { return sound.substr(0, sound.size() / 2 + 40); }, "damaged"},
    {"LastByteMissing", [](const std::string& sound) { return sound.substr(0, sound.size() - 1); }, "damaged"},
    {"Garbage", [](const std::string& sound) { return std::string(sound.size(), '\x5a'); }, "Not a snapshot"},
    {"OneByteChanged",
     [](const std::string& sound) {
         std::string bytes = sound;
         // Flipping one bit changes the byte whatever it held and leaves the length alone, so the
         // length cannot reveal the damage.
         bytes[bytes.size() - 20] ^= 0x01;
         return bytes;
     },
     "damaged"},
    {"ExtraBytes", [](const std::string& sound) { return sound + "more"; }, "damaged"},
    {"NewerVersion",
     [](const std::string& sound) {
         std::string bytes = sound;
         // The refusal must name the version, although the bytes also differ from what was
         // written.
         bytes[8] = 2; // the version follows the magic
         return bytes;
     },
     "newer version"},
};

class SnapshotDamageTest : public SnapshotTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(SnapshotDamageTest, IsRefusedWithAMessage)
{
    write_file("data/a/one.txt", "hello");
    write_file("data/two.txt", "hi");
    const fs::path file = path("kept/scan.snapshot");
    ASSERT_EQ(write_snapshot(file, scan(path("data")), 10), "");
    const std::string damaged = GetParam().damage(bytes_of(file));
    put_bytes(file, damaged);

    const SnapshotRead read = read_snapshot(file);
    EXPECT_FALSE(read.snapshot.has_value());
    EXPECT_THAT(read.error, HasSubstr(GetParam().message));
    // A refused file stays as it was: reading neither repairs nor removes it.
    EXPECT_EQ(bytes_of(file), damaged);
}

INSTANTIATE_TEST_SUITE_P(Damages, SnapshotDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& damage_case) { return std::string(damage_case.param.name); });

TEST_F(SnapshotTest, MissingOrFolderIsRefused)
{
    EXPECT_THAT(read_snapshot(path("nothing.snapshot")).error, HasSubstr("No such"));
    // A folder does exist, so the refusal has to come from what it is rather than from a failed
    // lookup.
    fs::create_directories(path("folder.snapshot"));
    EXPECT_THAT(read_snapshot(path("folder.snapshot")).error, HasSubstr("Not a snapshot"));
}

/// One difference as "path kind before after", with "/" after folders.
std::vector<std::string> describe_differences(const SnapshotComparison& comparison)
{
    // Indexed by the value of the change, so the order must follow the enumerators, and a new one
    // needs its word here.
    static const char* const kinds[] = {"grew", "shrank", "appeared", "went"};
    std::vector<std::string> lines;
    for (const SnapshotDifference& difference : comparison.differences)
        lines.push_back(difference.path.native() + (difference.is_folder ? "/ " : " ") +
                        kinds[static_cast<int>(difference.change)] + " " + std::to_string(difference.before) + " " +
                        std::to_string(difference.after));
    return lines;
}

void write_bytes(const fs::path& file, std::size_t count)
{
    fs::create_directories(file.parent_path());
    put_bytes(file, std::string(count, 'x'));
}

// An edit made to the folder between two scans and the exact lines expected from it, in order.
struct CompareCase
{
    const char* name;
    std::function<void(const fs::path& data)> change;
    std::vector<std::string> expected;
};

// The cases start from a/one.txt with 10 bytes, b/big.bin with 100 and two.txt with 20.
// Differences are ordered by the amount of change without its sign, a folder before its file when
// both changed equally: growing one.txt to 50 gives 40 for a/ and 40 for the file. The scanned
// folder itself is not listed.
const CompareCase kCompareCases[] = {
    {"NothingChanged", [](const fs::path&) {}, {}},
    {"FileGrew",
     [](const fs::path& data) { write_bytes(data / "a/one.txt", 50); },
     {"a/ grew 10 50", "a/one.txt grew 10 50"}},
    {"FileShrankAndAnotherGrewLess",
     [](const fs::path& data) {
         write_bytes(data / "b/big.bin", 40);
         write_bytes(data / "two.txt", 25);
     },
     {"b/ shrank 100 40", "b/big.bin shrank 100 40", "two.txt grew 20 25"}},
    {"FileAppearedAndWent",
     [](const fs::path& data) {
         fs::remove(data / "two.txt");
         write_bytes(data / "b/new.dat", 7);
     },
     {"two.txt went 20 0", "b/ grew 100 107", "b/new.dat appeared 0 7"}},
    {"FolderAppearedIsOneDifference",
     [](const fs::path& data) {
         // 30 + 3 gives one line of 33 for the topmost new folder; neither its subfolder x nor its
         // files are listed.
         write_bytes(data / "fresh/x/1", 30);
         write_bytes(data / "fresh/2", 3);
     },
     {"fresh/ appeared 0 33"}},
    {"FolderWentIsOneDifference", [](const fs::path& data) { fs::remove_all(data / "b"); }, {"b/ went 100 0"}},
};

class SnapshotCompareTest : public SnapshotTest, public ::testing::WithParamInterface<CompareCase>
{
};

TEST_P(SnapshotCompareTest, ListsTheDifferencesBiggestFirst)
{
    write_file("data/a/one.txt", std::string(10, 'x'));
    write_file("data/b/big.bin", std::string(100, 'x'));
    write_file("data/two.txt", std::string(20, 'x'));
    // The snapshot file lies in kept, beside data, so writing it adds nothing to the later scan.
    const Snapshot before = keep(path("data"));
    GetParam().change(path("data"));
    const SnapshotComparison comparison = compare_with_snapshot(before, scan(path("data")));
    EXPECT_EQ(comparison.error, "");
    EXPECT_EQ(comparison.before_total, 130);
    EXPECT_EQ(describe_differences(comparison), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, SnapshotCompareTest, ::testing::ValuesIn(kCompareCases),
                         [](const auto& compare_case) { return std::string(compare_case.param.name); });

TEST_F(SnapshotTest, ComparingWithAnotherFolderOrAnotherMeasureIsRefused)
{
    write_file("data/a.txt", "1");
    write_file("other/a.txt", "1");
    const Snapshot before = keep(path("data"));

    const SnapshotComparison other = compare_with_snapshot(before, scan(path("other")));
    EXPECT_THAT(other.error, HasSubstr("another folder"));
    EXPECT_TRUE(other.differences.empty());

    const SnapshotComparison usage = compare_with_snapshot(before, scan(path("data"), SizeKind::allocated));
    EXPECT_THAT(usage.error, HasSubstr("disk usage"));

    // The same folder spelt differently is the same folder.
    EXPECT_EQ(compare_with_snapshot(before, scan(path("data/../data/"))).error, "");
}

TEST_F(SnapshotTest, ListsKeptSnapshotsNewestFirst)
{
    write_file("data/a.txt", "12345");
    write_file("other/b/c.txt", "1");
    const fs::path folder = path("kept");
    ASSERT_EQ(write_snapshot(snapshot_file_name(folder, path("data"), 100), scan(path("data")), 100), "");
    ASSERT_EQ(write_snapshot(snapshot_file_name(folder, path("other"), 200), scan(path("other")), 200), "");
    // The right ending with wrong content, then a file of another kind: both are passed over
    // without spoiling the list.
    write_file("kept/garbage.snapshot", "not at all");
    write_file("kept/notes.txt", "x");

    const std::vector<SnapshotSummary> kept = list_snapshots(folder);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].root, path("other"));
    EXPECT_EQ(kept[0].taken, 200);
    EXPECT_EQ(kept[0].total_files, 1);
    // The root counts here: other and other/b.
    EXPECT_EQ(kept[0].folders, 2);
    EXPECT_EQ(kept[1].root, path("data"));
    EXPECT_EQ(kept[1].total_size, 5);
    EXPECT_EQ(kept[1].file.parent_path(), folder);
    EXPECT_TRUE(list_snapshots(path("missing")).empty());
}

TEST_F(SnapshotTest, DefaultFolderFollowsTheDataHome)
{
    const char* saved_data = std::getenv("XDG_DATA_HOME");
    // Copied, because setenv may invalidate the text that getenv pointed to.
    const std::string kept_data = saved_data ? saved_data : "";
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(default_snapshot_folder(), fs::path("/data/home/brisolt-files/snapshots"));
    ::setenv("XDG_DATA_HOME", "relative", 1);
    // A relative value is ignored in favour of the folder under HOME, which can be checked only
    // when HOME is absolute.
    const char* home = std::getenv("HOME");
    if (home != nullptr && fs::path(home).is_absolute()) {
        EXPECT_EQ(default_snapshot_folder(), fs::path(home) / ".local/share/brisolt-files/snapshots");
    }
    // Tells an unset variable from an empty one, so later tests find the environment as it was.
    // The checks above are EXPECTs, which do not leave the test before this point.
    if (saved_data != nullptr)
        ::setenv("XDG_DATA_HOME", kept_data.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace brisolt
