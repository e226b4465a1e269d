/*
 * Sorts files into folders below a target, as a preview or for real. Both ways derive a placement
 * from the extension, the category or a date, join it to the target folder, pass over files
 * already there and only then claim a target name. The preview collects pairs and notes and
 * creates nothing, while the real run goes through the shared batch loop, creates folders and
 * moves the files.
 */
#include "engine/files/file_engine.h"

#include "engine/core/batch_outcome.h"
#include "engine/core/calendar_time.h"
#include "engine/core/file_categories.h"
#include "engine/core/letter_case.h"
#include "engine/core/name_parts.h"
#include "engine/files/rename_rules.h"
#include "engine/platform/file_identity.h"
#include "engine/platform/file_move.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

fs::path folder_of(const fs::path& path)
{
    // A bare name such as "a.txt" has an empty parent; "." stands for the same folder and can be
    // looked up on disk.
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

/// Whether organizing would leave `file` where it is: the target has its name and its
/// folder. Folders are compared by identity (device and inode), so that a destination
/// spelled differently ("." or with a trailing slash) or reached through a link to the
/// file's folder still finds the file in place instead of moving it to a numbered name
/// beside itself.
bool already_in_place(const fs::path& target, const fs::path& file)
{
    // The text comparisons come first because they need no disk access; normalizing makes
    // "/a/./b.txt" equal to "/a/b.txt".
    if (paths_equal(target, file) || paths_equal(target.lexically_normal(), file.lexically_normal()))
        return true;
    // With a different name the file has to move whatever its folder, so the folder lookups are
    // spared.
    if (!paths_equal(target.filename(), file.filename()))
        return false;
    const std::optional<IdentifiedFile> target_folder = identify_file(folder_of(target));
    const std::optional<IdentifiedFile> file_folder = identify_file(folder_of(file));
    // Both folders need an identity: if either has none, the file counts as not in place.
    return target_folder && file_folder && target_folder->identity == file_folder->identity;
}

/// Creates `folder` and its missing parents; an existing folder is fine.
std::error_code make_folder(const fs::path& folder)
{
    // An empty folder, the parent of a bare file name, is skipped and leaves the error clear,
    // which callers read as success.
    std::error_code error;
    if (!folder.empty())
        fs::create_directories(folder, error);
    return error;
}

} // namespace

std::string FileEngine::subfolder_for(const fs::path& file, const std::string& mode)
{
    MoveOperation operation;
    operation.mode = mode;
    return placement_for(file, operation, nullptr).subfolder;
}

FactNeeds FileEngine::organize_fact_needs(const MoveOperation& operation)
{
    FactNeeds needs;
    if (operation.create_subfolders && operation.mode == "date") {
        // The status is wanted even when the photo's date is, since the modification time is the
        // fallback for a photo without one.
        needs.status = true;
        needs.photo = operation.photo_date;
    }
    return needs;
}

FileEngine::Placement FileEngine::placement_for(const fs::path& file, const MoveOperation& operation,
                                                const FileFacts* facts)
{
    // Lowercased so that "A.JPG" and "b.jpg" share the subfolder "jpg". The text keeps its leading
    // dot, so a size of one or less means there is no extension to speak of.
    const std::string extension = lowercase(extension_of(file_name_of(file)));
    const std::string& mode = operation.mode;
    if (mode == "extension") {
        if (extension.size() > 1)
            return {extension.substr(1), "Extension " + extension};
        return {"no_extension", "No extension"};
    }
    if (mode == "category") {
        // The operation's own categories take precedence over the built-in ones. A file without an
        // extension still gets a category; only its rule text differs.
        const std::string category =
            operation.categories ? operation.categories->categorize(extension) : categorize_extension(extension);
        return {category, extension.size() > 1 ? "Category " + category + " (" + extension + ")" : "No extension"};
    }
    if (mode == "date")
        return _date_placement(file, operation, facts);
    // An unknown mode yields an empty subfolder and rule, which puts the file directly into the
    // target folder.
    return {};
}

FileEngine::Placement FileEngine::_date_placement(const fs::path& file, const MoveOperation& operation,
                                                  const FileFacts* facts)
{
    // Holds facts read here, so that the pointer set below stays valid until the function returns.
    std::optional<FileFacts> own;
    if (facts == nullptr)
        facts = &own.emplace(read_file_facts(file, organize_fact_needs(operation)));
    const auto folder = [](const CalendarTime& time) { return format_calendar_time(time, "%Y/%m"); };
    const auto month = [](const CalendarTime& time) { return format_calendar_time(time, "%Y-%m"); };
    // The photo's date wins over the modification time: one taken in March 2024 goes to "2024/03"
    // with the rule "Photo taken 2024-03". The slash makes two nested folders, the dash is for the
    // note only.
    if (operation.photo_date && facts->photo_taken)
        return {folder(*facts->photo_taken), "Photo taken " + month(*facts->photo_taken)};
    if (!facts->modified)
        return {"undated", "No date"};
    const std::string modified = "Modified " + month(*facts->modified);
    // The rule mentions the missing photo date only when one was asked for, so the user can tell a
    // fallback from the plain modification date.
    return {folder(*facts->modified), operation.photo_date ? "No photo date: " + modified : modified};
}

fs::path FileEngine::_organize_target(const fs::path& file, const MoveOperation& operation, const Placement& placement)
{
    fs::path folder = operation.target_dir;
    if (operation.create_subfolders && !placement.subfolder.empty())
        folder /= placement.subfolder;
    // A subfolder of "2024/03" below "/out" gives "/out/2024/03/a.jpg" for "a.jpg", whatever
    // folder the file came from.
    return folder / file.filename();
}

PathPairs FileEngine::preview_organize(const std::vector<fs::path>& files, const MoveOperation& operation) const
{
    return preview_organize_with_rules(files, operation).pairs;
}

Preview FileEngine::preview_organize_with_rules(const std::vector<fs::path>& files, const MoveOperation& operation,
                                                FileFactsCache* facts) const
{
    Preview preview;
    preview.pairs.reserve(files.size());
    UsedTargets used = UsedTargets::for_preview(files.size());
    // The existence tests go through the probe that belongs to the claimed targets, so it must not
    // outlive them.
    PresenceProbe& sources = used.probe();
    const FactNeeds needs = organize_fact_needs(operation);
    for (const fs::path& file : files) {
        if (!sources.present(file) || check_recordable_path(file))
            continue;
        std::optional<FileFacts> read;
        // Facts are read only for the "date" mode with subfolders; the other settings work from
        // the name alone.
        if (needs.any())
            read = facts != nullptr ? facts->get(file, needs) : read_file_facts(file, needs);
        Placement placement =
            operation.create_subfolders ? placement_for(file, operation, read ? &*read : nullptr) : Placement{};
        fs::path target = _organize_target(file, operation, placement);
        // Tested before a name is claimed, so a file that stays where it is reserves nothing.
        if (already_in_place(target, file) || check_recordable_path(target))
            continue;
        // The note carries the index its pair is about to get, so it has to be added before the
        // pair: with 3 pairs present, the note says 3 and the pair becomes number 3.
        if (!placement.rule.empty())
            preview.notes.emplace_back(preview.pairs.size(), std::move(placement.rule));
        preview.pairs.emplace_back(file, used.claim(std::move(target)));
    }
    return preview;
}

OperationResult FileEngine::execute_organize(const std::vector<fs::path>& files, const MoveOperation& operation)
{
    return _run_batch(files, [&](const fs::path& file, std::size_t index, UsedTargets& used, OperationResult& result) {
        _organize_one(file, index, files.size(), operation, used, result);
    });
}

void FileEngine::_organize_one(const fs::path& file, std::size_t index, std::size_t total,
                               const MoveOperation& operation, UsedTargets& used, OperationResult& result) const
{
    // A missing file fails before the progress report, so it is counted as an error without being
    // announced.
    if (!path_present(file))
        return add_failure(result, file, FILE_NOT_FOUND);
    _report_item("Organizando", index, total, file);
    // No facts are handed over, so the "date" mode reads them from disk now, for this file alone.
    const Placement placement = operation.create_subfolders ? placement_for(file, operation, nullptr) : Placement{};
    fs::path target = _organize_target(file, operation, placement);
    // Both paths are checked before anything is created on disk, so a refused file leaves no new
    // folder. The source's refusal wins when both have one.
    std::optional<std::string> refusal = check_recordable_path(file);
    if (!refusal)
        refusal = check_recordable_path(target);
    if (refusal)
        return add_failure(result, file, *refusal);
    // The folder is made before the in-place test: it exists afterwards even for a
    // file that turns out to be there already.
    if (const std::error_code error = make_folder(target.parent_path()))
        return add_failure(result, file, failure_message(error));
    // Skipped files count as neither success nor error, and they return before a name is claimed.
    if (already_in_place(target, file)) {
        ++result.skipped;
        return;
    }
    // Reserved even when the move fails, as the preview reserved it.
    target = used.claim(std::move(target));
    if (const std::error_code error = move_file_no_replace(file, target))
        return add_failure(result, file, failure_message(error));
    add_success(result, file, target);
}

} // namespace brisolt
