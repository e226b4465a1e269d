#include "engine/walk/scanning.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/name_list.h"
#include "engine/platform/directory_listing.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

bool is_set(const CancelFlagPtr& flag)
{
    return flag && flag->is_set();
}

// The walk keeps the folders of the first levels open while subfolders of them are left to
// visit, and opens those through them. A folder deeper than this stays open only while it
// is the deepest one (its entries are handed out and its first subfolder is opened through
// it); a later subfolder of it is opened through its nearest open ancestor. So a tree of
// any depth holds at most this many folders open, and one more while the walk is deeper.
constexpr std::size_t MAX_OPEN_FOLDERS = 64;

/// One folder of the recursive walk: the text its entries' paths begin with, its subfolders
/// (kept until each has been visited) and its other entries (kept until handed out). The
/// folder stays open while its entries are handed out, so that consumers can measure them
/// through it, and while its subfolders are visited, which are opened through it.
struct Folder
{
    std::string prefix;
    std::size_t number = 0;       // see NamedEntry::folder_number
    std::size_t first_subdir = 0; // the number its first subfolder was handed out with
    std::size_t next_subdir = 0;  // the next subfolder to visit once everything is handed out
    WalkCrew::Place place;        // see WalkCrew::Place
    ListedFolder listed;          // the listing stays open while entries or subfolders are left
    // Once its subfolders are handed out: which of them are entered, and those asked for ahead.
    bool gated = false;
    std::vector<char> entered;
    std::vector<WalkCrew::Ticket> asked;
};

class RecursiveWalk final : public EntrySource
{
public:
    RecursiveWalk(fs::path directory, CancelFlagPtr cancel_event, FolderGate enter = {},
                  UnlistedFolderHandler on_unlisted = {})
        : _root(std::move(directory)), _cancel_event(std::move(cancel_event)), _enter(std::move(enter)),
          _on_unlisted(std::move(on_unlisted))
    {
    }

    /// Reads folders with helper threads (see WalkOptions::read_ahead and measure_files).
    void use_crew(const WalkOptions& options)
    {
        const std::size_t helpers = options.helpers.value_or(WalkCrew::helpers_for_this_machine());
        _crew = std::make_unique<WalkCrew>(helpers, options.measure_files, options.measure_only);
        _read_ahead = options.read_ahead && helpers > 0; // with no helper, nobody reads ahead
    }

    bool advance(ScanEntry& entry) override
    {
        NamedEntry named;
        if (!advance_name(named))
            return false;
        // Within one folder only the last component changes; replacing it in place reuses the
        // path's storage instead of building a new path for every entry.
        if (_next_handed == 1)
            entry.path = named.path();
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

    std::size_t unreadable_folders() const override { return _unreadable; }

private:
    void _start()
    {
        _started = true;
        Folder& root = _push_folder();
        root.prefix = path_prefix_of(_root);
        // The folder given is opened even when it is a link; only links below it are refused.
        if (!_list(root, std::make_shared<DirectoryListing>(_root, true)))
            _pass_over();
    }

    /// Reads `folder`, opened as `opened` (see list_folder), with the crew when there is one.
    bool _list(Folder& folder, std::shared_ptr<DirectoryListing> opened)
    {
        if (_crew)
            return _crew->read(std::move(opened), folder.listed);
        folder.listed.listed = list_folder(std::move(opened), folder.listed);
        return folder.listed.listed;
    }

    /// Lets go of the deepest folder, which could not be listed.
    void _pass_over()
    {
        const DirectoryListing& listing = *_folders.back().listed.listing;
        if (listing.unreadable())
            ++_unreadable;
        if (_on_unlisted && (listing.unreadable() || listing.gone()))
            _on_unlisted(_folders.back().number,
                         listing.unreadable() ? UnlistedReason::unreadable : UnlistedReason::gone);
        _pop_folder();
    }

    /// A new deepest folder, empty, made from one left by an earlier folder when there is one
    /// (its buffers are reused).
    Folder& _push_folder()
    {
        _next_handed = 0;
        if (_spare.empty())
            return _folders.emplace_back();
        _folders.push_back(std::move(_spare.back()));
        _spare.pop_back();
        return _folders.back();
    }

    void _pop_folder()
    {
        Folder& folder = _folders.back();
        folder.listed.clear();
        folder.next_subdir = 0;
        folder.gated = false;
        folder.entered.clear();
        folder.asked.clear();
        _spare.push_back(std::move(folder));
        _folders.pop_back();
    }

    /// Hands out the next entry of the deepest folder: its subfolders, then its files.
    /// False once all are out (the folder's file names are then let go).
    bool _hand_out(NamedEntry& entry)
    {
        if (_folders.empty())
            return false;
        Folder& folder = _folders.back();
        ListedFolder& listed = folder.listed;
        const std::size_t subdirs = listed.subdirs.size();
        if (_next_handed == subdirs && !folder.gated)
            _gate_subfolders(folder);
        if (_next_handed >= subdirs + listed.files.size()) {
            listed.files.clear();
            listed.measured.clear();
            return false;
        }
        entry.is_file = _next_handed >= subdirs;
        entry.name = entry.is_file ? listed.files[_next_handed - subdirs] : listed.subdirs[_next_handed];
        entry.measured = nullptr;
        if (entry.is_file && !listed.measured.empty()) {
            const MeasuredFile& measured = listed.measured[_next_handed - subdirs];
            entry.measured = measured.asked ? &measured.stat : nullptr;
        }
        entry.prefix = folder.prefix;
        entry.folder_number = folder.number;
        if (!entry.is_file) { // a folder's subfolders are handed out one after another
            if (_next_handed == 0)
                folder.first_subdir = _folders_handed + 1;
            ++_folders_handed;
        }
        entry.listing = listed.listing.get();
        ++_next_handed;
        return true;
    }

    /// Once the subfolders of `folder` are handed out: asks the gate which of them are entered,
    /// and asks the crew to read those ahead where they can be opened through `folder`.
    void _gate_subfolders(Folder& folder)
    {
        folder.gated = true;
        const NameList& subdirs = folder.listed.subdirs;
        folder.entered.assign(subdirs.size(), 1);
        if (_enter) {
            for (std::size_t i = 0; i < subdirs.size(); ++i)
                folder.entered[i] = _enter(folder.first_subdir + i) ? 1 : 0;
        }
        // Deeper folders are opened by the walk alone, through their nearest open ancestor.
        if (!_read_ahead || _folders.size() >= MAX_OPEN_FOLDERS)
            return;
        folder.asked.resize(subdirs.size());
        WalkCrew::Place place = folder.place;
        place.push_back(0);
        for (std::size_t i = 0; i < subdirs.size(); ++i) {
            if (folder.entered[i] == 0)
                continue;
            place.back() = static_cast<std::uint32_t>(i);
            folder.asked[i] = _crew->ask(folder.listed.listing, subdirs[i], place);
        }
    }

    /// Lists the next folder in depth-first order and makes it the deepest folder; false
    /// when no folder is left to visit.
    bool _enter_next_folder()
    {
        while (!_folders.empty()) {
            Folder& parent = _folders.back();
            if (parent.next_subdir == parent.listed.subdirs.size()) {
                _pop_folder();
                continue;
            }
            const std::size_t index = parent.next_subdir++;
            if (parent.entered[index] == 0)
                continue; // left out by the consumer: never opened
            const std::size_t number = parent.first_subdir + index;
            const std::string_view name = parent.listed.subdirs[index];
            _prefix.assign(parent.prefix).append(name);
            _prefix.push_back(fs::path::preferred_separator);
            WalkCrew::Ticket ticket = index < parent.asked.size() ? std::move(parent.asked[index]) : nullptr;
            std::shared_ptr<DirectoryListing> opened;
            if (!ticket)
                opened = _open_subfolder(name);
            else
                _let_go_of_parent_when_done();
            Folder& child = _push_folder(); // `parent` and `name` may have moved with it
            child.prefix.swap(_prefix);
            child.number = number;
            if (_read_ahead) { // only a walk that reads ahead tells the crew where folders lie
                const WalkCrew::Place& above = _folders[_folders.size() - 2].place;
                child.place.assign(above.begin(), above.end());
                child.place.push_back(static_cast<std::uint32_t>(index));
            }
            const bool listed =
                ticket ? (_crew->take(ticket, child.listed), child.listed.listed) : _list(child, std::move(opened));
            if (listed)
                return true;
            _pass_over();
        }
        return false;
    }

    /// Opens the subfolder whose path `_prefix` holds (with a closing separator) of the deepest
    /// folder: through that folder when it is open, else through its nearest open ancestor
    /// (by the names in between), else by the whole path. Not following a link here is what
    /// keeps links to folders from being entered.
    std::shared_ptr<DirectoryListing> _open_subfolder(std::string_view name)
    {
        Folder& parent = _folders.back();
        if (parent.listed.listing) {
            // The name is followed by a NUL in the list, so it can be opened as it stands.
            auto listing = std::make_shared<DirectoryListing>(*parent.listed.listing, name.data(), false);
            _let_go_of_parent_when_done();
            return listing;
        }
        const std::string path = _prefix.substr(0, _prefix.size() - 1);
        for (std::size_t i = _folders.size() - 1; i-- > 0;) {
            const Folder& ancestor = _folders[i];
            if (ancestor.listed.listing)
                return std::make_shared<DirectoryListing>(*ancestor.listed.listing,
                                                          path.c_str() + ancestor.prefix.size(), false);
        }
        return std::make_shared<DirectoryListing>(fs::path(path), false);
    }

    /// Lets go of the deepest folder once a subfolder of it is open and it is needed no more:
    /// a folder of the first levels stays open for its later subfolders, and for the deeper
    /// ones below its last subfolder when that lies past them.
    void _let_go_of_parent_when_done()
    {
        Folder& parent = _folders.back();
        const std::size_t depth = _folders.size(); // of the subfolder; the folder given is 0
        const bool last = parent.next_subdir == parent.listed.subdirs.size();
        if (depth > MAX_OPEN_FOLDERS || (last && depth < MAX_OPEN_FOLDERS))
            parent.listed.listing.reset();
    }

    fs::path _root;
    CancelFlagPtr _cancel_event;
    FolderGate _enter;                  // may be empty: every folder is entered
    UnlistedFolderHandler _on_unlisted; // may be empty
    std::vector<Folder> _folders;       // the folder being handed out and its ancestors, deepest last
    std::vector<Folder> _spare;         // folders done with, kept for their buffers
    std::string _prefix;                // the prefix of the next folder, while it is put together
    std::size_t _next_handed = 0;       // index into subdirs, then files, of the deepest folder
    std::size_t _folders_handed = 0;    // entries handed out with is_file false
    std::size_t _unreadable = 0;        // folders that could not be opened or read
    bool _started = false;
    std::unique_ptr<WalkCrew> _crew; // with helper threads or a measured walk
    bool _read_ahead = false;        // the crew reads folders ahead of the walk
};

class SingleFolderListing final : public EntrySource
{
public:
    SingleFolderListing(fs::path directory, CancelFlagPtr cancel_event)
        : _directory(std::move(directory)), _prefix(path_prefix_of(_directory)), _cancel_event(std::move(cancel_event))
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

    std::size_t unreadable_folders() const override { return _listing && _listing->unreadable() ? 1 : 0; }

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
            entry = {_prefix, listed.name, 0, kind == EntryKind::REGULAR, _listing.get()};
            return true;
        }
        _done = true;
        return false;
    }

private:
    fs::path _directory;
    std::string _prefix;
    CancelFlagPtr _cancel_event;
    std::unique_ptr<DirectoryListing> _listing; // opened at the first request, open until the end
    bool _done = false;
};

} // namespace

fs::path NamedEntry::path() const
{
    return path_from_prefix(prefix, name);
}

fs::path path_from_prefix(std::string_view prefix, std::string_view name)
{
    std::string text;
    text.reserve(prefix.size() + name.size());
    text.append(prefix).append(name);
    return fs::path(std::move(text));
}

std::string path_prefix_of(const fs::path& directory)
{
    // `/` adds a separator only where one is needed; joining a one-letter name and taking
    // it off again leaves exactly what the paths of the folder's entries begin with.
    std::string text = (directory / "x").string();
    text.pop_back();
    return text;
}

const ScanEntry* EntrySequence::next()
{
    if (!_source)
        return nullptr;
    if (_source->advance(_current))
        return &_current;
    _unreadable = _source->unreadable_folders();
    _source.reset(); // releases open listings and pending names at once
    return nullptr;
}

std::size_t EntrySequence::unreadable_folders() const
{
    return _source ? _source->unreadable_folders() : _unreadable;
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

std::size_t for_each_entry(const fs::path& directory, bool recursive, CancelFlagPtr cancel_event,
                           const EntryVisitor& visit, const FolderGate& enter)
{
    WalkOptions options;
    options.recursive = recursive;
    options.enter = enter;
    return for_each_entry(directory, options, std::move(cancel_event), visit);
}

std::size_t for_each_entry(const fs::path& directory, const WalkOptions& options, CancelFlagPtr cancel_event,
                           const EntryVisitor& visit)
{
    if (!options.recursive) {
        SingleFolderListing source(directory, std::move(cancel_event));
        // One folder: measured one by one, as visited.
        std::optional<EntryStat> measured;
        for (NamedEntry entry; source.advance_name(entry);) {
            if (options.measure_files && entry.is_file && (!options.measure_only || options.measure_only(entry.name))) {
                measured = entry.listing->measure(entry.name.data());
                entry.measured = &measured;
            }
            if (!visit(entry))
                break;
        }
        return source.unreadable_folders();
    }
    RecursiveWalk walk(directory, std::move(cancel_event), options.enter, options.on_unlisted);
    if (options.measure_files || options.read_ahead)
        walk.use_crew(options);
    for (NamedEntry entry; walk.advance_name(entry);) {
        if (!visit(entry))
            break;
    }
    return walk.unreadable_folders();
}

} // namespace brisolt
