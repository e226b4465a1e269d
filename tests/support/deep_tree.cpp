/*
 * Walks a deep folder chain one name at a time, each step relative to the open descriptor of the
 * folder above. Fd owns those descriptors, so a walk that throws still closes them. Building and
 * writing go down with one moving descriptor, while counting and removing recurse through
 * for_each_in and keep the folders above open. Construction and writing report failure by
 * exception, removal by its result. The fixture sets the chain up inside a TempTree and must take
 * the deep part down first.
 */
#include "tests/support/deep_tree.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace brisolt::test {
namespace {

/// One descriptor, closed when it goes.
class Fd
{
public:
    explicit Fd(int fd = -1) : _fd(fd) {}
    Fd(Fd&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        // The old descriptor moves into the temporary on the right and is closed with it, so
        // `folder = open_folder(folder.get(), ...)` keeps the parent open until the subfolder has
        // been opened.
        std::swap(_fd, other._fd);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    int get() const { return _fd; }

private:
    int _fd;
};

[[noreturn]] void fail(const std::string& what)
{
    // errno is read only here, so a caller must not run anything that may change it after the
    // failed call.
    throw std::system_error(errno, std::generic_category(), what);
}

Fd open_folder(int at, const std::string& name)
{
    Fd folder(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0)
        fail("openat " + name);
    return folder;
}

/// The chain's folder `level`, reached one name at a time from the top.
Fd open_level(const fs::path& top, int level)
{
    Fd folder(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        fail("open " + top.string());
    for (int i = 1; i <= level; ++i)
        folder = open_folder(folder.get(), deep_name(i));
    return folder;
}

/// Calls `visit(folder, name, info)` for each entry of the open folder `at` (not "." or "..").
template <typename Visit> bool for_each_in(int at, const Visit& visit)
{
    // The copy shares its read position with `at` and nothing rewinds it, so callers pass a
    // freshly opened descriptor.
    const int copy = ::dup(at); // closedir closes the descriptor it was given
    DIR* listing = copy < 0 ? nullptr : ::fdopendir(copy);
    if (listing == nullptr) {
        if (copy >= 0)
            ::close(copy);
        return false;
    }
    bool ok = true;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info
        {
        };
        // `ok` stands last so that a failed entry does not stop the visits to the ones after it.
        ok = ::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && visit(at, name, info) && ok;
    }
    ::closedir(listing);
    return ok;
}

void add_totals(int at, DeepTree::Totals& totals)
{
    for_each_in(at, [&totals](int folder, const std::string& name, const struct stat& info) {
        if (S_ISREG(info.st_mode)) {
            ++totals.files;
            totals.bytes += static_cast<std::int64_t>(info.st_size);
        } else if (S_ISDIR(info.st_mode)) {
            // The temporary descriptor lives until the inner call returns. With the copy made for
            // listing, each depth holds two, about 400 at the bottom of 200 levels.
            add_totals(open_folder(folder, name).get(), totals);
        }
        return true;
    });
}

/// Removes the entry `name` of the open folder `at` with everything below it.
bool remove_at(int at, const std::string& name)
{
    struct stat info
    {
    };
    // A missing entry counts as removed. Links are not followed, so a link itself is unlinked and
    // its target stays.
    if (::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(at, name.c_str(), 0) == 0;
    ::fchmodat(at, name.c_str(), 0700, 0); // a test may have locked it
    const Fd folder(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const bool emptied =
        folder.get() >= 0 && for_each_in(folder.get(), [](int inner, const std::string& entry, const struct stat&) {
            return remove_at(inner, entry);
        });
    return emptied && ::unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0;
}

} // namespace

std::string deep_name(int level)
{
    std::string name = "level" + std::to_string(level) + "-";
    // Level 7 gives "level7-", 7 bytes, and 53 times 'n'. The prefix must stay within NAME_BYTES,
    // or the unsigned subtraction wraps.
    name.append(DeepTree::NAME_BYTES - name.size(), 'n');
    return name;
}

std::size_t open_descriptors()
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        // The iterator's own descriptor is counted too, in each call alike, so it cancels out when
        // two counts are compared.
        ++count;
    }
    return count;
}

DeepTree::DeepTree(fs::path top) : _top(std::move(top))
{
    Fd folder = open_level(_top, 0);
    for (int level = 1; level <= LEVELS; ++level) {
        if (::mkdirat(folder.get(), deep_name(level).c_str(), 0755) != 0)
            fail("mkdirat " + deep_name(level));
        folder = open_folder(folder.get(), deep_name(level));
    }
}

DeepTree::~DeepTree()
{
    remove();
}

fs::path DeepTree::folder(int level) const
{
    fs::path path = _top;
    for (int i = 1; i <= level; ++i)
        path /= deep_name(i);
    return path;
}

fs::path DeepTree::write_file(int level, const std::string& rel, const std::string& bytes) const
{
    Fd at = open_level(_top, level);
    std::size_t start = 0;
    // For "side1/e.txt" the loop makes and enters "side1", and `start` ends at 6, where "e.txt"
    // begins. A folder that exists already is reused.
    for (std::size_t slash; (slash = rel.find('/', start)) != std::string::npos; start = slash + 1) {
        const std::string name = rel.substr(start, slash - start);
        if (::mkdirat(at.get(), name.c_str(), 0755) != 0 && errno != EEXIST)
            fail("mkdirat " + name);
        at = open_folder(at.get(), name);
    }
    const Fd file(::openat(at.get(), rel.c_str() + start, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.get() < 0 || ::write(file.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        fail("write " + rel);
    return folder(level) / rel;
}

DeepTree::Totals DeepTree::totals() const
{
    Totals totals;
    add_totals(open_level(_top, 0).get(), totals);
    return totals;
}

bool DeepTree::remove()
{
    if (_removed)
        return true;
    const Fd top(::open(_top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Removal starts at level 1, so files written straight into the top stay. Success is
    // remembered, which makes the destructor's call after a successful remove() do nothing; after
    // a failure the next call tries again.
    _removed = top.get() >= 0 && remove_at(top.get(), deep_name(1));
    return _removed;
}

void DeepTreeTest::SetUp()
{
    TempTree::SetUp();
    make_tree({"deep"});
    _deep = std::make_unique<DeepTree>(top());
    // Every file but the twins has a size of its own, so that they are the only group.
    const std::pair<int, const char*> files[] = {
        {0, "top.txt"},       {30, "a.txt"},        {64, "b.bin"},  {65, "c.bin"},       {100, "d.txt"},
        {100, "side1/e.txt"}, {100, "side2/f.txt"}, {150, "g.txt"}, {150, "side/h.txt"},
    };
    std::size_t size = 1;
    // The nine files get 1 to 9 bytes and deepest.txt gets 10, far from the twins' 5000.
    for (const auto& [level, rel] : files)
        _deep->write_file(level, rel, std::string(size++, 'x'));
    deepest = _deep->write_file(DeepTree::LEVELS, "deepest.txt", std::string(size++, 'x'));
    twin1 = _deep->write_file(DeepTree::LEVELS, "twin1.dat", std::string(5000, 't'));
    twin2 = _deep->write_file(DeepTree::LEVELS, "twin2.dat", std::string(5000, 't'));
}

void DeepTreeTest::TearDown()
{
    // The whole-path removal of TempTree cannot reach this deep.
    if (_deep) {
        // The destructor drops the result, so remove() is called here to check it. EXPECT lets the
        // steps below run even when it fails.
        EXPECT_TRUE(_deep->remove()) << "the deep tree could not be removed";
    }
    _deep.reset();
    TempTree::TearDown();
}

} // namespace brisolt::test
