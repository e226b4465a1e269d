/*
 * Decides which copy of a duplicate group stays and which ones get checked. read_copy_facts looks
 * at the disk once and resolve_request settles the folders; drop_reference_groups and
 * select_copies then work from those results alone. Resolved locations serve the folder tests,
 * while lengths and ties use the paths as spelled. Groups have to be dropped before selecting,
 * since unmatched_groups holds indices into the result's groups and a later erase would shift
 * them.
 */
#include "engine/duplicates/keep_rules.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "engine/core/utf8.h"
#include "engine/platform/file_times.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// Characters of a path as spelled: UTF-8 sequences, a stray byte counting as one.
std::size_t path_length(const fs::path& path)
{
    std::string_view text = path.native();
    std::size_t characters = 0;
    while (!text.empty()) {
        // At least one byte goes per turn, so the loop ends even when the helper finds no valid
        // sequence and answers 0.
        text.remove_prefix(std::max<std::size_t>(1, utf8_sequence_length(text)));
        ++characters;
    }
    return characters;
}

// Falls back to the file's own path when it has no facts. The reference returned points into one
// of the two arguments, so both must outlive it.
const fs::path& location_of(const fs::path& file, const CopyFactsMap& facts)
{
    const auto found = facts.find(file);
    return found == facts.end() ? file : found->second.location;
}

bool inside_any(const fs::path& location, const std::vector<fs::path>& folders)
{
    return std::any_of(folders.begin(), folders.end(),
                       [&location](const fs::path& folder) { return path_inside(location, folder); });
}

/// Whether copy `a` should stay rather than copy `b` by `rule`, before the tie-break.
/// Returns nothing when the rule sees them as equal.
std::optional<bool> rule_prefers(KeepRule rule, const fs::path& a, const fs::path& b, const CopyFactsMap& facts)
{
    // Says whether the first value is the smaller one; NEWEST and LONGEST_PATH get the opposite
    // order by swapping the arguments. With lengths 12 for a and 20 for b, SHORTEST_PATH compares
    // 12 < 20 and prefers a, LONGEST_PATH compares 20 < 12 and does not.
    const auto compare = [](auto x, auto y) -> std::optional<bool> {
        if (x == y)
            return std::nullopt;
        return x < y;
    };
    switch (rule) {
    case KeepRule::NEWEST:
        // at() throws for a file without facts; select_in_group keeps this from happening by
        // offering only files it found in the map.
        return compare(facts.at(b).modified, facts.at(a).modified);
    case KeepRule::OLDEST:
        return compare(facts.at(a).modified, facts.at(b).modified);
    case KeepRule::SHORTEST_PATH:
        return compare(path_length(a), path_length(b));
    case KeepRule::LONGEST_PATH:
        return compare(path_length(b), path_length(a));
    case KeepRule::IN_FOLDER:
        break; // only copies inside the folder compete; the tie-break decides among them
    }
    return std::nullopt;
}

/// The copy of `candidates` (present copies, not empty) that stays.
const fs::path& choose(const std::vector<const fs::path*>& candidates, KeepRule rule, const CopyFactsMap& facts)
{
    // Falling through to the path text orders any two different paths, so min_element finds the
    // same copy whatever order the candidates come in.
    const auto better = [rule, &facts](const fs::path* a, const fs::path* b) {
        if (const auto prefers = rule_prefers(rule, *a, *b, facts))
            return *prefers;
        return a->native() < b->native();
    };
    return **std::min_element(candidates.begin(), candidates.end(), better);
}

void select_in_group(const DuplicateGroup& group, std::size_t index, const KeepRequest& request,
                     const CopyFactsMap& facts, KeepSelection& selection)
{
    // Pointers into group.files rather than copies of the paths: the kept copy is recognised
    // further down by its address.
    std::vector<const fs::path*> candidates;
    for (const auto& file : group.files) {
        if (facts.count(file) == 0)
            selection.vanished.push_back(file);
        else if (request.rule != KeepRule::IN_FOLDER || path_inside(facts.at(file).location, request.keep_folder))
            candidates.push_back(&file);
    }
    // Under IN_FOLDER this also covers a group whose copies have all vanished, so its index is
    // listed too. Under the other rules such a group leaves only its vanished entries.
    if (candidates.empty()) {
        if (request.rule == KeepRule::IN_FOLDER)
            selection.unmatched_groups.push_back(index);
        return;
    }
    const fs::path& kept = choose(candidates, request.rule, facts);
    selection.kept.push_back(kept);
    for (const auto& file : group.files) {
        if (&file == &kept || facts.count(file) == 0)
            continue;
        if (!inside_any(facts.at(file).location, request.reference_folders))
            selection.selected.push_back(file);
    }
}

} // namespace

// Walks both paths component by component until the folder's run out. For /a/bc/d and /a/b, the
// root and "a" agree, then "bc" against "b" ends it with false, where a plain text prefix would
// have matched.
bool path_inside(const fs::path& path, const fs::path& folder)
{
    auto part = path.begin();
    for (auto wanted = folder.begin(); wanted != folder.end(); ++wanted) {
        if (wanted->empty() && std::next(wanted) == folder.end())
            break; // a trailing separator: "/a/b/" is the folder /a/b
        if (part == path.end() || !paths_equal(*part, *wanted))
            return false;
        ++part;
    }
    return true;
}

fs::path resolve_folder(const fs::path& folder)
{
    std::error_code error;
    // canonical fails for a folder that does not exist, among other reasons; the textual form then
    // still gives path_inside something to compare.
    fs::path resolved = fs::canonical(folder, error);
    if (!error)
        return resolved;
    return absolute_normal_path(folder);
}

CopyFactsMap read_copy_facts(const DuplicateScanResult& result)
{
    CopyFactsMap facts;
    // Copies share folders, and resolving one asks the system once per component: each
    // folder is resolved once (nullopt: it could not be, past the length limit say).
    std::unordered_map<std::string, std::optional<fs::path>> folders;
    for (const auto& group : result.groups) {
        for (const auto& file : group.files) {
            const auto modified = modification_time(file);
            // Without an entry in the map, the later steps treat the file as vanished.
            if (!modified)
                continue;
            std::error_code error;
            const fs::path absolute = fs::absolute(file, error);
            // try_emplace without a value stores nullopt for a new folder. A failed resolution
            // leaves it there, so the failure is remembered as well and not tried again for the
            // folder's next file.
            const auto [folder, added] = folders.try_emplace(absolute.parent_path().native());
            if (added) {
                fs::path resolved = fs::weakly_canonical(absolute.parent_path(), error);
                if (!error)
                    folder->second = std::move(resolved);
            }
            // The file's own name stays: a link is judged by where it lies, not where it leads.
            fs::path location = folder->second ? *folder->second / file.filename() : absolute.lexically_normal();
            facts.emplace(file, CopyFacts{*modified, std::move(location)});
        }
    }
    return facts;
}

KeepRequest resolve_request(KeepRequest request)
{
    if (request.rule == KeepRule::IN_FOLDER)
        request.keep_folder = resolve_folder(request.keep_folder);
    for (auto& folder : request.reference_folders)
        folder = resolve_folder(folder);
    return request;
}

// Without reference folders there is nothing to remove, and facts are not consulted. Otherwise one
// copy outside them is enough for a group to stay.
void drop_reference_groups(DuplicateScanResult& result, const KeepRequest& request, const CopyFactsMap& facts)
{
    if (request.reference_folders.empty())
        return;
    const auto only_references = [&](const DuplicateGroup& group) {
        return std::all_of(group.files.begin(), group.files.end(), [&](const fs::path& file) {
            return inside_any(location_of(file, facts), request.reference_folders);
        });
    };
    auto& groups = result.groups;
    groups.erase(std::remove_if(groups.begin(), groups.end(), only_references), groups.end());
}

KeepSelection select_copies(const DuplicateScanResult& result, const KeepRequest& request, const CopyFactsMap& facts)
{
    KeepSelection selection;
    for (std::size_t i = 0; i < result.groups.size(); ++i)
        select_in_group(result.groups[i], i, request, facts, selection);
    return selection;
}

} // namespace brisolt
