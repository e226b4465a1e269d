#include "engine/walk/walk_crew.h"

#include <algorithm>
#include <utility>

#include "engine/platform/directory_listing.h"

namespace brisolt {
namespace {

// Names measured at a time: few enough that the threads finish a folder together, enough
// that taking them costs nothing beside the size queries.
constexpr std::size_t RUN = 16;
// Folders with fewer files than this are measured by the thread that read them alone.
constexpr std::size_t SHARED_FROM = 2 * RUN;
// More helpers than this gain nothing: the system serves the queries of one disk.
constexpr std::size_t MAX_HELPERS = 3;
// Emptied folders kept for the buffers of the next ones read.
constexpr std::size_t MAX_SPARE = 32;

} // namespace

void ListedFolder::clear()
{
    subdirs.clear();
    files.clear();
    measured.clear();
    listing.reset();
    listed = false;
}

bool list_folder(std::shared_ptr<DirectoryListing> opened, ListedFolder& into)
{
    DirectoryListing& listing = *opened;
    into.listing = std::move(opened);
    ListedEntry entry;
    while (listing.next(entry)) {
        EntryKind kind = entry.kind;
        // Links and entries of unknown kind count as folders only when they lead to one;
        // everything else, broken links included, counts as a file.
        if (kind == EntryKind::SYMLINK || kind == EntryKind::UNKNOWN)
            kind = listing.kind_of(entry.name.data(), true);
        (kind == EntryKind::DIRECTORY ? into.subdirs : into.files).add(entry.name);
    }
    return !listing.failed();
}

/// One folder to read: asked for by the walk, or opened by it.
class WalkCrew::Request
{
public:
    enum class State
    {
        waiting, // asked for; nobody has begun it
        begun,
        done, // read, and its files measured
    };

    Place place;
    std::shared_ptr<const DirectoryListing> parent; // what it is opened through; let go once opened
    std::string name;                               // its name in `parent`
    std::shared_ptr<DirectoryListing> opened;       // or the folder already open
    ListedFolder folder;

    // Guarded by the crew's mutex.
    State state = State::waiting;
    bool ahead = false;  // begun before the walk got there: counted in WalkCrew::_ahead
    bool shared = false; // its files are offered to every thread in runs (WalkCrew::_runs)

    // Measuring in runs.
    std::size_t count = 0;            // files to go through
    std::atomic<std::size_t> next{0}; // the first file of the next run not yet taken
    std::atomic<std::size_t> gone{0}; // files gone through
};

namespace {

/// Orders the queue's heap so that the folder the walk enters first is on top.
bool enters_later(const WalkCrew::Ticket& a, const WalkCrew::Ticket& b);

} // namespace

WalkCrew::WalkCrew(std::size_t helpers, bool measure, MeasureFilter wanted)
    : _measuring(measure), _wanted(std::move(wanted))
{
    _helpers.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i)
        _helpers.emplace_back([this] { _help(); });
}

WalkCrew::~WalkCrew()
{
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _work.notify_all();
    for (std::thread& helper : _helpers)
        helper.join();
}

std::size_t WalkCrew::helpers_for_this_machine()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? std::min<std::size_t>(cores - 1, MAX_HELPERS) : 0;
}

WalkCrew::Ticket WalkCrew::ask(std::shared_ptr<const DirectoryListing> parent, std::string_view name, Place place)
{
    auto request = std::make_shared<Request>();
    request->place = std::move(place);
    request->parent = std::move(parent);
    request->name = name;
    if (_helpers.empty())
        return request; // read when taken
    {
        const std::lock_guard lock(_mutex);
        if (!_spare.empty()) {
            request->folder = std::move(_spare.back());
            _spare.pop_back();
        }
        _queue.push_back(request);
        std::push_heap(_queue.begin(), _queue.end(), enters_later);
    }
    _work.notify_one();
    return request;
}

bool WalkCrew::read(std::shared_ptr<DirectoryListing> opened, ListedFolder& into)
{
    auto request = std::make_shared<Request>();
    request->opened = std::move(opened);
    std::swap(request->folder, into); // its buffers
    take(request, into);
    return into.listed;
}

void WalkCrew::take(const Ticket& ticket, ListedFolder& into)
{
    std::unique_lock lock(_mutex);
    if (ticket->state == Request::State::waiting) {
        ticket->state = Request::State::begun;
        lock.unlock();
        _read(ticket);
        lock.lock();
    }
    while (ticket->state != Request::State::done) {
        if (!_help_once(lock))
            _done.wait(lock);
    }
    if (ticket->ahead) {
        ticket->ahead = false;
        if (_ahead-- == LOOKAHEAD)
            _work.notify_one(); // room for one more folder ahead
    }
    into.clear();
    std::swap(into, ticket->folder);
    if (_spare.size() < MAX_SPARE)
        _spare.push_back(std::move(ticket->folder));
}

void WalkCrew::_read(const Ticket& request)
{
    Request& r = *request;
    std::shared_ptr<DirectoryListing> opened = std::move(r.opened);
    if (!opened)
        opened = std::make_shared<DirectoryListing>(*r.parent, r.name.c_str(), false);
    r.parent.reset();
    r.folder.listed = list_folder(std::move(opened), r.folder);
    _measure(request);
}

void WalkCrew::_measure(const Ticket& request)
{
    Request& r = *request;
    if (!_measuring || !r.folder.listed || r.folder.files.size() == 0) {
        _finish(r);
        return;
    }
    r.count = r.folder.files.size();
    r.folder.measured.assign(r.count, MeasuredFile{});
    if (!_helpers.empty() && r.count >= SHARED_FROM) {
        {
            const std::lock_guard lock(_mutex);
            r.shared = true;
            _runs.push_back(request);
        }
        _work.notify_all();
        _done.notify_one(); // the walk helps too when it waits for a folder
    }
    _measure_runs(r);
}

void WalkCrew::_measure_runs(Request& r)
{
    for (;;) {
        const std::size_t begin = r.next.fetch_add(RUN, std::memory_order_relaxed);
        if (begin >= r.count)
            break;
        const std::size_t end = std::min(begin + RUN, r.count);
        for (std::size_t i = begin; i < end; ++i) {
            const std::string_view name = r.folder.files[i];
            if (_wanted && !_wanted(name))
                continue;
            MeasuredFile& out = r.folder.measured[i];
            out.asked = true;
            out.stat = r.folder.listing->measure(name.data()); // names are followed by a NUL
        }
        // The thread that goes through the last file hands the folder over; the others'
        // results are seen by it through this count.
        if (r.gone.fetch_add(end - begin, std::memory_order_acq_rel) + (end - begin) == r.count)
            _finish(r);
    }
    const std::lock_guard lock(_mutex);
    if (r.shared) { // every run is taken: nobody need look here any more
        r.shared = false;
        _runs.erase(std::find_if(_runs.begin(), _runs.end(), [&](const Ticket& t) { return t.get() == &r; }));
    }
}

void WalkCrew::_finish(Request& request)
{
    {
        const std::lock_guard lock(_mutex);
        request.state = Request::State::done;
    }
    _done.notify_one(); // only the walk waits for a folder
}

WalkCrew::Ticket WalkCrew::_next_waiting()
{
    while (!_queue.empty()) {
        std::pop_heap(_queue.begin(), _queue.end(), enters_later);
        Ticket request = std::move(_queue.back());
        _queue.pop_back();
        if (request->state == Request::State::waiting) // else the walk took it itself
            return request;
    }
    return nullptr;
}

bool WalkCrew::_help_once(std::unique_lock<std::mutex>& lock)
{
    if (!_runs.empty()) {
        const Ticket request = _runs.front();
        lock.unlock();
        _measure_runs(*request);
        lock.lock();
        return true;
    }
    if (_ahead >= LOOKAHEAD)
        return false;
    const Ticket request = _next_waiting();
    if (!request)
        return false;
    request->state = Request::State::begun;
    request->ahead = true;
    ++_ahead;
    lock.unlock();
    _read(request);
    lock.lock();
    return true;
}

void WalkCrew::_help()
{
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        if (!_help_once(lock))
            _work.wait(lock);
    }
}

namespace {

bool enters_later(const WalkCrew::Ticket& a, const WalkCrew::Ticket& b)
{
    return b->place < a->place;
}

} // namespace

} // namespace brisolt
