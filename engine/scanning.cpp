#include "engine/scanning.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/directory_listing.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

bool is_set(const CancelFlagPtr& flag)
{
    return flag && flag->is_set();
}

/// Names of one folder's entries, packed into one buffer (one allocation per folder rather
/// than one per name); each name is followed by a NUL.
class NameList
{
public:
    void add(std::string_view name)
    {
        _starts.push_back(_bytes.size());
        _bytes.append(name.data(), name.size());
        _bytes.push_back('\0');
    }
    std::size_t size() const { return _starts.size(); }
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t end = i + 1 < _starts.size() ? _starts[i + 1] - 1 : _bytes.size() - 1;
        return std::string_view(_bytes).substr(_starts[i], end - _starts[i]);
    }
    void release()
    {
        _bytes = {};
        _starts = {};
    }

private:
    std::string _bytes;
    std::vector<std::size_t> _starts;
};

// Folders this deep and deeper are opened by their full path rather than through their
// parent, so that a very deep tree never holds more than this many folders open.
constexpr std::size_t MAX_OPEN_FOLDERS = 64;

/// One folder of the recursive walk: its path, the names of its subfolders (kept until each
/// has been visited) and the names of its other entries (kept until handed out). The
/// folder stays open while its entries are handed out, so that consumers can measure them
/// through it, and while its subfolders are visited, which are opened through it.
struct Folder
{
    fs::path path;
    NameList subdirs;
    NameList files;
    std::size_t next_subdir = 0; // the next subfolder to visit once everything is handed out
    std::unique_ptr<DirectoryListing> listing; // open while entries or subfolders are left; may be null
};

/// Lists `folder` completely, after opening it as `listing`. Returns false when the folder
/// cannot be opened or reading its entries fails part-way; the folder is then passed over
/// whole. Keeps the folder open when `keep_open`.
bool list_folder(Folder& folder, std::unique_ptr<DirectoryListing> opened, bool keep_open)
{
    DirectoryListing& listing = *opened;
    ListedEntry entry;
    while (listing.next(entry)) {
        EntryKind kind = entry.kind;
        // Links and entries of unknown kind count as folders only when they lead to one;
        // everything else, broken links included, counts as a file.
        if (kind == EntryKind::SYMLINK || kind == EntryKind::UNKNOWN)
            kind = listing.kind_of(entry.name.data(), true);
        (kind == EntryKind::DIRECTORY ? folder.subdirs : folder.files).add(entry.name);
    }
    if (listing.failed())
        return false;
    if (keep_open)
        folder.listing = std::move(opened);
    return true;
}

class RecursiveWalk final : public EntrySource
{
public:
    RecursiveWalk(fs::path directory, CancelFlagPtr cancel_event)
        : _root(std::move(directory)), _cancel_event(std::move(cancel_event))
    {
    }

    bool advance(ScanEntry& entry) override
    {
        NamedEntry named;
        if (!advance_name(named))
            return false;
        // Within one folder only the last component changes; replacing it in place reuses the
        // path's storage instead of building a new path for every entry.
        if (_next_handed == 1)
            entry.path = *named.folder / named.name;
        else
            entry.path.replace_filename(named.name);
        entry.is_file = named.is_file;
        return true;
    }

    bool advance_name(NamedEntry& entry) override
    {
        if (!_started)
            _start();
        for (;;) {
            if (is_set(_cancel_event)) {
                _folders.clear();
                return false;
            }
            if (_hand_out(entry))
                return true;
            if (!_enter_next_folder())
                return false;
        }
    }

private:
    void _start()
    {
        _started = true;
        Folder root;
        root.path = _root;
        // The folder given is opened even when it is a link; only links below it are refused.
        if (list_folder(root, std::make_unique<DirectoryListing>(_root, true), true))
            _begin_folder(std::move(root));
    }

    void _begin_folder(Folder folder)
    {
        _folders.push_back(std::move(folder));
        _next_handed = 0;
    }

    /// Hands out the next entry of the deepest folder: its subfolders, then its files.
    /// False once all are out (the folder's file names are then released).
    bool _hand_out(NamedEntry& entry)
    {
        if (_folders.empty())
            return false;
        Folder& folder = _folders.back();
        const std::size_t subdirs = folder.subdirs.size();
        if (_next_handed >= subdirs + folder.files.size()) {
            folder.files.release();
            return false;
        }
        entry.is_file = _next_handed >= subdirs;
        entry.name = entry.is_file ? folder.files[_next_handed - subdirs] : folder.subdirs[_next_handed];
        entry.folder = &folder.path;
        entry.listing = folder.listing.get();
        ++_next_handed;
        return true;
    }

    /// Lists the next folder in depth-first order and makes it the deepest folder; false
    /// when no folder is left to visit.
    bool _enter_next_folder()
    {
        while (!_folders.empty()) {
            Folder& parent = _folders.back();
            if (parent.next_subdir == parent.subdirs.size()) {
                _folders.pop_back();
                continue;
            }
            const std::string_view name = parent.subdirs[parent.next_subdir++];
            Folder child;
            child.path = parent.path / name;
            // Not following a link here is what keeps links to folders from being entered;
            // a folder that cannot be listed is passed over with its subtree. The name is
            // followed by a NUL in the list, so it can be opened as it stands.
            auto listing = parent.listing ? std::make_unique<DirectoryListing>(*parent.listing, name.data(), false)
                                           : std::make_unique<DirectoryListing>(child.path, false);
            if (parent.next_subdir == parent.subdirs.size())
                parent.listing.reset(); // its last subfolder is open: it is needed no more
            if (list_folder(child, std::move(listing), _folders.size() < MAX_OPEN_FOLDERS)) {
                _begin_folder(std::move(child));
                return true;
            }
        }
        return false;
    }

    fs::path _root;
    CancelFlagPtr _cancel_event;
    std::vector<Folder> _folders; // the folder being handed out and its ancestors, deepest last
    std::size_t _next_handed = 0; // index into subdirs, then files, of the deepest folder
    bool _started = false;
};

class SingleFolderListing final : public EntrySource
{
public:
    SingleFolderListing(fs::path directory, CancelFlagPtr cancel_event)
        : _directory(std::move(directory)), _cancel_event(std::move(cancel_event))
    {
    }

    bool advance(ScanEntry& entry) override
    {
        NamedEntry named;
        if (!advance_name(named))
            return false;
        entry.path = _directory / named.name;
        entry.is_file = named.is_file;
        return true;
    }

    bool advance_name(NamedEntry& entry) override
    {
        if (!_listing)
            _listing = std::make_unique<DirectoryListing>(_directory, true);
        ListedEntry listed;
        while (!_done && _listing->next(listed)) {
            if (is_set(_cancel_event))
                break;
            EntryKind kind = listed.kind;
            if (kind == EntryKind::UNKNOWN)
                kind = _listing->kind_of(listed.name.data(), false);
            if (kind == EntryKind::UNKNOWN)
                continue; // its kind cannot be read: left out
            entry = {&_directory, listed.name, kind == EntryKind::REGULAR, _listing.get()};
            return true;
        }
        _done = true;
        return false;
    }

private:
    fs::path _directory;
    CancelFlagPtr _cancel_event;
    std::unique_ptr<DirectoryListing> _listing; // opened at the first request, open until the end
    bool _done = false;
};

} // namespace

const ScanEntry* EntrySequence::next()
{
    if (!_source)
        return nullptr;
    if (_source->advance(_current))
        return &_current;
    _source.reset(); // releases open listings and pending names at once
    return nullptr;
}

namespace {

std::unique_ptr<EntrySource> make_source(const fs::path& directory, bool recursive, CancelFlagPtr cancel_event)
{
    if (recursive)
        return std::make_unique<RecursiveWalk>(directory, std::move(cancel_event));
    return std::make_unique<SingleFolderListing>(directory, std::move(cancel_event));
}

} // namespace

EntrySequence iter_entries(const fs::path& directory, bool recursive, CancelFlagPtr cancel_event)
{
    return EntrySequence(make_source(directory, recursive, std::move(cancel_event)));
}

void for_each_entry(const fs::path& directory, bool recursive, CancelFlagPtr cancel_event,
                    const EntryVisitor& visit)
{
    const std::unique_ptr<EntrySource> source = make_source(directory, recursive, std::move(cancel_event));
    for (NamedEntry entry; source->advance_name(entry);) {
        if (!visit(entry))
            return;
    }
}

} // namespace brisolt
