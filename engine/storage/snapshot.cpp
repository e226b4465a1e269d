/*
 * Turns a folder tree into one checksummed run of bytes and back, and finds what changed between a
 * stored tree and a later one. Writer and Reader mirror each other, so a change to the order or
 * width of a field on one side must be made on the other. Reading checks the header first, then
 * the checksum, and only then rebuilds the tree through FolderTreeBuilder. Listing stops at the
 * header and does not verify the checksum. Comparing needs two trees of the same folder and size
 * kind, and walks them together in name order.
 */
#include "engine/storage/snapshot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string_view>

#include "engine/core/checksum.h"
#include "engine/core/file_categories.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/file_reader.h"
#include "engine/platform/local_clock.h"
#include "engine/platform/user_folders.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

constexpr std::string_view MAGIC{"BRSNAP\r\n", 8};
constexpr std::uint32_t VERSION = 1;
constexpr std::uint64_t LARGEST_FILE = std::uint64_t{16} << 30; // far beyond any real snapshot
constexpr std::size_t CHECKSUM_SIZE = 8;
// The magic and the fixed fields take 56 bytes (8 + 2 * 4 + 5 * 8), which leaves 65480 for the
// root's length and text.
constexpr std::size_t HEADER_ROOM = 65536; // holds a header with any root path

/// The fixed part of the header, after the magic.
struct HeaderFacts
{
    std::uint32_t version = 0;
    // 0 for apparent sizes, 1 for allocated ones; read_header refuses anything greater.
    std::uint32_t sizes = 0;
    std::int64_t taken = 0;
    std::int64_t total_size = 0;
    std::int64_t total_files = 0;
    std::uint64_t folders = 0;
    std::uint64_t files = 0;
    std::string root;
};

class Writer
{
public:
    // Lowest byte first, whatever the machine's own order: fixed(0x0102, 4) appends 02 01 00 00.
    void fixed(std::uint64_t value, int bytes = 8)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
    // Seven bits to a byte, lowest group first, with the high bit set on every byte but the last.
    // 300 becomes AC 02, and a value below 128, 0 included, takes one byte.
    void number(std::uint64_t value)
    {
        while (value >= 0x80) {
            out.push_back(static_cast<char>((value & 0x7f) | 0x80));
            value >>= 7;
        }
        out.push_back(static_cast<char>(value));
    }
    void text(std::string_view bytes)
    {
        number(bytes.size());
        out.append(bytes);
    }

    std::string out;
};

/// Reads what Writer wrote; any read past the end, or a number that does not fit, marks it bad.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : _bytes(bytes) {}

    // _take moves _at forward first, so the bytes wanted lie just behind it.
    std::uint64_t fixed(int bytes = 8)
    {
        if (!_take(static_cast<std::size_t>(bytes)))
            return 0;
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= std::uint64_t{static_cast<unsigned char>(_bytes[_at - bytes + i])} << (8 * i);
        return value;
    }
    std::uint64_t number()
    {
        std::uint64_t value = 0;
        // The shifts run from 0 to 63, so a number has ten bytes at most. If the tenth still says
        // that more follow, the reader is marked bad.
        for (int shift = 0; shift < 64; shift += 7) {
            if (!_take(1))
                return 0;
            const auto byte = static_cast<unsigned char>(_bytes[_at - 1]);
            value |= std::uint64_t{byte & 0x7fu} << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
        _bad = true;
        return 0;
    }
    // The view returned points into the reader's input and is valid only as long as those bytes
    // are.
    std::string_view text()
    {
        const std::uint64_t length = number();
        // The length is compared with what is left before _at moves, so a damaged length cannot
        // carry the position past the end.
        if (length > left()) {
            _bad = true;
            return {};
        }
        _at += length;
        return _bytes.substr(_at - length, length);
    }
    std::size_t left() const { return _bytes.size() - _at; }
    bool bad() const { return _bad; }
    void fail() { _bad = true; }

private:
    bool _take(std::size_t count)
    {
        // Failure sticks: after one bad read, later ones give 0 or an empty text without moving.
        // Callers can therefore read several fields in a row and ask bad() once at the end.
        if (_bad || count > left()) {
            _bad = true;
            return false;
        }
        _at += count;
        return true;
    }

    std::string_view _bytes;
    std::size_t _at = 0;
    bool _bad = false;
};

void write_header(Writer& out, const HeaderFacts& facts)
{
    out.out.append(MAGIC);
    out.fixed(facts.version, 4);
    out.fixed(facts.sizes, 4);
    out.fixed(static_cast<std::uint64_t>(facts.taken));
    out.fixed(static_cast<std::uint64_t>(facts.total_size));
    out.fixed(static_cast<std::uint64_t>(facts.total_files));
    out.fixed(facts.folders);
    out.fixed(facts.files);
    out.text(facts.root);
}

/// Reads the header; an empty text when it is sound, else what is wrong.
std::string read_header(Reader& in, std::string_view bytes, HeaderFacts& facts)
{
    // A short file that matches the start of the magic counts as a truncated snapshot: "BRS" and
    // an empty file are cut short, "BRX" is another kind of file.
    if (bytes.size() < MAGIC.size())
        return MAGIC.substr(0, bytes.size()) == bytes ? "The snapshot is cut short" : "Not a snapshot file";
    if (bytes.substr(0, MAGIC.size()) != MAGIC)
        return "Not a snapshot file";
    in.fixed(); // the magic
    facts.version = static_cast<std::uint32_t>(in.fixed(4));
    if (in.bad())
        return "The snapshot is cut short";
    // Tested before the remaining fields are read, so that a newer layout is reported as newer and
    // not as damage.
    if (facts.version > VERSION)
        return "The snapshot was made by a newer version of this program";
    facts.sizes = static_cast<std::uint32_t>(in.fixed(4));
    facts.taken = static_cast<std::int64_t>(in.fixed());
    facts.total_size = static_cast<std::int64_t>(in.fixed());
    facts.total_files = static_cast<std::int64_t>(in.fixed());
    facts.folders = in.fixed();
    facts.files = in.fixed();
    facts.root = std::string(in.text());
    if (in.bad())
        return "The snapshot is cut short";
    // write_snapshot stores VERSION, a 0 or 1 for the sizes and at least one folder, so other
    // values here mean damage even though every field could be read.
    if (facts.version == 0 || facts.sizes > 1 || facts.folders == 0 || facts.root.empty())
        return "The snapshot is damaged";
    return {};
}

std::string system_message(const std::error_code& error)
{
    return error.message();
}

/// Folders and files by name, for matching one tree against another.
std::string_view folder_name(const FolderTree& tree, FolderIndex folder)
{
    return tree.name(folder);
}

} // namespace

fs::path snapshot_root(const fs::path& folder)
{
    std::error_code error;
    fs::path absolute = fs::absolute(folder, error);
    // When no absolute form can be had, the path as given is normalized instead.
    if (error)
        absolute = folder;
    // Works on the text alone and resolves no links: "/a/./b/../c/" becomes "/a/c/", and the loop
    // below trims it to "/a/c". A lone "/" stays, because one character is always left.
    std::string text = absolute.lexically_normal().native();
    while (text.size() > 1 && text.back() == fs::path::preferred_separator)
        text.pop_back();
    return fs::path(text);
}

bool snapshot_is_of(const Snapshot& snapshot, const fs::path& folder)
{
    const fs::path& a = snapshot.root;
    const fs::path& b = folder;
    // The normalized texts are compared first; links are resolved on disk only when those differ.
    if (snapshot_root(a) == snapshot_root(b))
        return true;
    std::error_code error_a, error_b;
    const fs::path real_a = fs::weakly_canonical(a, error_a);
    const fs::path real_b = fs::weakly_canonical(b, error_b);
    // A failure to resolve either path counts as a different folder.
    return !error_a && !error_b && real_a == real_b;
}

std::string write_snapshot(const fs::path& file, const FolderTree& tree, std::int64_t taken)
{
    if (tree.empty())
        return "There is no scan to keep";
    HeaderFacts facts;
    facts.version = VERSION;
    facts.sizes = tree.size_kind() == SizeKind::allocated ? 1 : 0;
    facts.taken = taken;
    facts.total_size = tree.size(FolderTree::ROOT);
    facts.total_files = tree.file_count(FolderTree::ROOT);
    facts.folders = tree.folder_count();
    // A separate sum over each folder's own files, which read_snapshot checks against the number
    // of file entries it meets.
    for (FolderIndex i = 0; i < tree.folder_count(); ++i)
        facts.files += tree.own_file_count(i);
    // Stored in absolute form, since a relative root such as "docs" would mean another folder when
    // the snapshot is read from another working directory.
    facts.root = snapshot_root(fs::path(std::string(tree.name(FolderTree::ROOT)))).native();

    Writer out;
    write_header(out, facts);
    // Folders in their order, each after its parent, so that reading them back numbers them alike.
    for (FolderIndex i = 0; i < tree.folder_count(); ++i) {
        // The root has no parent and its name is already in the header, so its entry is the
        // unreadable flag alone.
        if (i != FolderTree::ROOT) {
            out.number(tree.parent(i));
            out.text(tree.name(i));
        }
        out.number(tree.unreadable(i) ? 1 : 0);
    }
    for (FolderIndex i = 0; i < tree.folder_count(); ++i) {
        out.number(tree.own_file_count(i));
        // Starts empty for each folder, so the first name is written in full. The reader clears
        // its name at the same point, and the two must stay in step.
        std::string_view previous;
        for (std::size_t k = 0; k < tree.own_file_count(i); ++k) {
            const FolderFile entry = tree.file(i, k);
            std::size_t shared = 0;
            // Counts the leading bytes shared with the name before. After "report1.txt", the name
            // "report2.txt" is written as 6 and "2.txt".
            while (shared < previous.size() && shared < entry.name.size() && previous[shared] == entry.name[shared])
                ++shared;
            out.number(shared);
            out.text(entry.name.substr(shared));
            out.number(static_cast<std::uint64_t>(entry.size));
            out.number(entry.category);
            previous = entry.name;
        }
    }
    // Computed over everything so far, magic and header included, before its own 8 bytes are
    // appended.
    out.fixed(Checksum::of(out.out));
    const std::error_code error = write_file_atomically(file, out.out);
    return error ? "Could not write " + file.string() + ": " + system_message(error) : std::string();
}

SnapshotRead read_snapshot(const fs::path& file)
{
    SnapshotRead result;
    const SmallFile read = read_regular_file(file, LARGEST_FILE);
    switch (read.status) {
    case SmallFileStatus::read:
        break;
    case SmallFileStatus::missing:
        result.error = "No such snapshot file";
        return result;
    case SmallFileStatus::not_regular:
        result.error = "Not a snapshot file";
        return result;
    case SmallFileStatus::too_large:
        result.error = "Not a snapshot file (too large)";
        return result;
    case SmallFileStatus::failed:
        result.error = "Could not read the snapshot: " + system_message(read.error);
        return result;
    }
    // The readers and the texts they hand out are views into read.bytes, so `read` has to outlive
    // all the parsing below.
    const std::string_view bytes = read.bytes;
    Reader in(bytes);
    HeaderFacts facts;
    // Comes before the checksum so that a foreign file or a newer version gets its own message
    // instead of being called damaged.
    if (std::string problem = read_header(in, bytes, facts); !problem.empty()) {
        result.error = std::move(problem);
        return result;
    }
    // The length test has to come first: on a shorter file, the subtractions after it would wrap
    // around.
    if (bytes.size() < CHECKSUM_SIZE + MAGIC.size() ||
        Reader(bytes.substr(bytes.size() - CHECKSUM_SIZE)).fixed() !=
            Checksum::of(bytes.substr(0, bytes.size() - CHECKSUM_SIZE))) {
        result.error = "The snapshot is damaged or cut short";
        return result;
    }
    in = Reader(bytes.substr(0, bytes.size() - CHECKSUM_SIZE));
    // Read again to bring the new reader past the header. This reader ends before the checksum, so
    // left() counts only folder and file entries. If the header fails to fit now, the reader stays
    // bad and the checks below end in damage.
    read_header(in, bytes, facts);

    // Every folder and file takes a few bytes at least: counts beyond what is left are damage.
    const auto damaged = [&result] {
        result.error = "The snapshot is damaged";
        return result;
    };
    // A folder takes at least one byte and a file at least four, so a count of a million in a body
    // of 1000 bytes is refused before any loop runs. Staying below NO_FOLDER also lets every
    // folder number fit a FolderIndex.
    if (facts.folders > in.left() || facts.files > in.left() || facts.folders >= NO_FOLDER)
        return damaged();
    try {
        FolderTreeBuilder builder(fs::path(facts.root), facts.sizes == 1 ? SizeKind::allocated : SizeKind::apparent);
        for (std::uint64_t i = 0; i < facts.folders && !in.bad(); ++i) {
            if (i != 0) {
                const std::uint64_t parent = in.number();
                const std::string_view name = in.text();
                // A parent must already have been added: folder 3 may name 0, 1 or 2. This is the
                // order the builder needs, and it rules out cycles.
                if (parent >= i || name.empty())
                    return damaged();
                // The index returned is not needed: the builder numbers folders in the order they
                // are added, so it equals i.
                builder.add_folder(static_cast<FolderIndex>(parent), name);
            }
            if (in.number() != 0)
                builder.mark_unreadable(static_cast<FolderIndex>(i));
        }
        std::uint64_t files = 0;
        std::string name;
        for (std::uint64_t i = 0; i < facts.folders && !in.bad(); ++i) {
            const std::uint64_t count = in.number();
            if (count > in.left())
                return damaged();
            name.clear();
            for (std::uint64_t k = 0; k < count && !in.bad(); ++k) {
                const std::uint64_t shared = in.number();
                const std::string_view rest = in.text();
                const std::uint64_t size = in.number();
                const std::uint64_t category = in.number();
                // `shared` may not reach past the previous name, a category equal to
                // FILE_CATEGORIES.size() means "other", and a size above INT64_MAX would turn
                // negative in the cast. Zeros from a read that ran out can pass here; the bad()
                // test after the loops then discards the tree.
                if (shared > name.size() || category > FILE_CATEGORIES.size() ||
                    size > static_cast<std::uint64_t>(INT64_MAX))
                    return damaged();
                // Rebuilds the name in place: with "report1.txt" held, 6 and "2.txt" cut it to
                // "report" and extend it to "report2.txt".
                name.resize(shared);
                name.append(rest);
                builder.add_file(static_cast<FolderIndex>(i), name, static_cast<std::int64_t>(size),
                                 static_cast<std::uint8_t>(category));
            }
            files += count;
        }
        // Bytes left over are damage just as missing ones are, and the entries met must add up to
        // the header's count.
        if (in.bad() || in.left() != 0 || files != facts.files)
            return damaged();
        Snapshot snapshot;
        snapshot.root = fs::path(facts.root);
        snapshot.taken = facts.taken;
        snapshot.tree = builder.take();
        // take() works these totals out from the entries, so comparing them ties the header, which
        // is all that list_snapshots shows, to the real contents.
        if (snapshot.tree.size(FolderTree::ROOT) != facts.total_size ||
            snapshot.tree.file_count(FolderTree::ROOT) != facts.total_files)
            return damaged();
        result.snapshot = std::move(snapshot);
    } catch (const std::logic_error&) {
        // The builder throws this for a name longer than 65535 bytes, for example, so the
        // exception is reported as damage and does not reach the caller.
        return damaged();
    }
    return result;
}

fs::path default_snapshot_folder()
{
    const fs::path data = user_folder("XDG_DATA_HOME", fs::path(".local") / "share");
    // An empty path is passed on as it is; joining onto it would give a folder relative to the
    // working directory.
    return data.empty() ? data : data / "brisolt-files" / "snapshots";
}

fs::path snapshot_file_name(const fs::path& folder, const fs::path& root, std::int64_t taken)
{
    const std::tm local = to_local_time(static_cast<std::time_t>(taken));
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // Sixteen hex digits and the closing null.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(Checksum::of(snapshot_root(root).native())));
    // The hash is taken from the normalized root, so "/a/b" and "/a/b/" give the same name for the
    // same time.
    return folder / (std::string(stamp) + "-" + hash + ".snapshot");
}

std::vector<SnapshotSummary> list_snapshots(const fs::path& folder)
{
    std::vector<SnapshotSummary> found;
    std::error_code error;
    // A folder that cannot be opened sets `error` and the loop never starts. An error partway ends
    // the loop but keeps the snapshots found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& file = it->path();
        if (file.extension() != ".snapshot")
            continue;
        // The header is all that is read; 64 KiB hold it with any root path.
        std::string head(HEADER_ROOM, '\0');
        try {
            FileReader reader(file);
            std::size_t got = 0;
            // One read may return fewer bytes than asked for, so reading goes on until the room is
            // full or 0 marks the end of the file.
            while (got < head.size()) {
                const std::size_t count = reader.read(head.data() + got, head.size() - got);
                if (count == 0)
                    break;
                got += count;
            }
            head.resize(got);
        } catch (const fs::filesystem_error&) {
            // One file that cannot be read is passed over and does not end the listing.
            continue;
        }
        const std::string_view bytes = head;
        Reader in(bytes);
        HeaderFacts facts;
        if (!read_header(in, bytes, facts).empty())
            continue;
        // Only the header has been looked at, so a file damaged further on is still listed;
        // read_snapshot is where that shows. The values follow the order of SnapshotSummary's
        // fields.
        found.push_back({file, fs::path(facts.root), facts.taken,
                         facts.sizes == 1 ? SizeKind::allocated : SizeKind::apparent, facts.total_size,
                         facts.total_files, static_cast<std::int64_t>(facts.folders)});
    }
    std::sort(found.begin(), found.end(), [](const SnapshotSummary& a, const SnapshotSummary& b) {
        // Equal times fall back to the file path, so the order does not depend on how the
        // directory lists its entries.
        return a.taken != b.taken ? a.taken > b.taken : a.file < b.file;
    });
    return found;
}

namespace {

/// Walks two trees side by side, folder by folder, gathering the differences.
class TreeComparer
{
public:
    // Keeps references only: both trees and the list have to outlive the comparer.
    TreeComparer(const FolderTree& before, const FolderTree& after, std::vector<SnapshotDifference>& out)
        : _before(before), _after(after), _out(out)
    {
    }

    // Merges two name-sorted lists, always taking the smaller name. With a and c before, b and c
    // after: a went, b appeared, and c is compared in depth. `where` is the path below the root,
    // empty for the root itself, which gets no entry of its own.
    void compare(FolderIndex before, FolderIndex after, const fs::path& where)
    {
        // Files are matched with files and folders with folders, so a file replaced by a folder of
        // the same name gives two differences: one went, one appeared.
        _compare_files(before, after, where);
        std::vector<std::pair<std::string_view, FolderIndex>> old_children = _children(_before, before);
        std::vector<std::pair<std::string_view, FolderIndex>> new_children = _children(_after, after);
        std::size_t i = 0, k = 0;
        while (i < old_children.size() || k < new_children.size()) {
            // The end of either list is tested before its next name is looked at, here and in the
            // branch below.
            if (k == new_children.size() ||
                (i < old_children.size() && old_children[i].first < new_children[k].first)) {
                const FolderIndex gone = old_children[i++].second;
                _add(where / std::string(_before.name(gone)), true, SizeChange::went, _before.size(gone), 0);
            } else if (i == old_children.size() || new_children[k].first < old_children[i].first) {
                const FolderIndex came = new_children[k++].second;
                _add(where / std::string(_after.name(came)), true, SizeChange::appeared, 0, _after.size(came));
            } else {
                const FolderIndex old_folder = old_children[i++].second;
                const FolderIndex new_folder = new_children[k++].second;
                const fs::path path = where / std::string(_after.name(new_folder));
                const std::int64_t was = _before.size(old_folder), is = _after.size(new_folder);
                if (was != is)
                    _add(path, true, is > was ? SizeChange::grew : SizeChange::shrank, was, is);
                // Goes down even when the totals are equal, because changes can cancel out: 10
                // bytes gone and 10 bytes added leave the folder's size as it was.
                compare(old_folder, new_folder, path);
            }
        }
    }

private:
    static std::vector<std::pair<std::string_view, FolderIndex>> _children(const FolderTree& tree, FolderIndex folder)
    {
        std::vector<std::pair<std::string_view, FolderIndex>> children;
        for (std::size_t i = 0; i < tree.child_count(folder); ++i) {
            const FolderIndex child = tree.child(folder, i);
            children.emplace_back(folder_name(tree, child), child);
        }
        // The tree hands out children by size, but the merge in compare() needs both lists in the
        // same name order.
        std::sort(children.begin(), children.end());
        return children;
    }

    static std::vector<std::pair<std::string_view, std::int64_t>> _files(const FolderTree& tree, FolderIndex folder)
    {
        std::vector<std::pair<std::string_view, std::int64_t>> files;
        for (std::size_t i = 0; i < tree.own_file_count(folder); ++i) {
            const FolderFile entry = tree.file(folder, i);
            files.emplace_back(entry.name, entry.size);
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // The same merge as in compare(), over the files held directly by the two folders. A file
    // there both times is listed only when its size differs, so changed contents of equal length
    // do not show.
    void _compare_files(FolderIndex before, FolderIndex after, const fs::path& where)
    {
        const auto old_files = _files(_before, before);
        const auto new_files = _files(_after, after);
        std::size_t i = 0, k = 0;
        while (i < old_files.size() || k < new_files.size()) {
            if (k == new_files.size() || (i < old_files.size() && old_files[i].first < new_files[k].first)) {
                _add(where / std::string(old_files[i].first), false, SizeChange::went, old_files[i].second, 0);
                ++i;
            } else if (i == old_files.size() || new_files[k].first < old_files[i].first) {
                _add(where / std::string(new_files[k].first), false, SizeChange::appeared, 0, new_files[k].second);
                ++k;
            } else {
                const std::int64_t was = old_files[i].second, is = new_files[k].second;
                if (was != is)
                    _add(where / std::string(new_files[k].first), false,
                         is > was ? SizeChange::grew : SizeChange::shrank, was, is);
                ++i;
                ++k;
            }
        }
    }

    void _add(fs::path path, bool is_folder, SizeChange change, std::int64_t before, std::int64_t after)
    {
        _out.push_back({std::move(path), is_folder, change, before, after});
    }

    const FolderTree& _before;
    const FolderTree& _after;
    std::vector<SnapshotDifference>& _out;
};

std::int64_t magnitude(std::int64_t value)
{
    return value < 0 ? -value : value;
}

} // namespace

SnapshotComparison compare_with_snapshot(const Snapshot& earlier, const FolderTree& later)
{
    SnapshotComparison comparison;
    // Has to come first, since the checks and totals below ask for the root folder, which an empty
    // tree does not have.
    if (later.empty() || earlier.tree.empty()) {
        comparison.error = "There is no scan to compare";
        return comparison;
    }
    const fs::path later_root(std::string(later.name(FolderTree::ROOT)));
    if (!snapshot_is_of(earlier, later_root)) {
        comparison.error = "The snapshot is of another folder: " + earlier.root.string();
        return comparison;
    }
    // Apparent and allocated sizes of an unchanged file can differ, so comparing them would list
    // changes that never happened.
    if (earlier.tree.size_kind() != later.size_kind()) {
        comparison.error = earlier.tree.size_kind() == SizeKind::allocated
                               ? "The snapshot counts disk usage, this scan apparent sizes"
                               : "The snapshot counts apparent sizes, this scan disk usage";
        return comparison;
    }
    comparison.before_total = earlier.tree.size(FolderTree::ROOT);
    comparison.after_total = later.size(FolderTree::ROOT);
    // Starting from an empty path makes every path in the differences relative to the folder
    // scanned.
    TreeComparer(earlier.tree, later, comparison.differences).compare(FolderTree::ROOT, FolderTree::ROOT, fs::path());
    std::sort(comparison.differences.begin(), comparison.differences.end(),
              [](const SnapshotDifference& a, const SnapshotDifference& b) {
                  // Ranks by the amount of change in either direction: a loss of 500 bytes comes
                  // before a gain of 300.
                  const std::int64_t size_a = magnitude(a.difference()), size_b = magnitude(b.difference());
                  return size_a != size_b ? size_a > size_b : a.path.native() < b.path.native();
              });
    return comparison;
}

} // namespace brisolt
