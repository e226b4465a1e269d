#include "engine/files/file_engine.h"

#include "engine/core/batch_outcome.h"
#include "engine/files/rename_rules.h"
#include "engine/platform/no_replace_rename.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// The file's new name, or the message that refuses the file before any change.
struct NewName
{
    std::string name;
    std::optional<std::string> refusal;
};

NewName new_name_for(const fs::path& file, const RenameOperation& operation, std::size_t index)
{
    if (auto refusal = check_recordable_path(file))
        return {{}, std::move(refusal)};
    NewName result{generate_new_name(file, operation, static_cast<std::int64_t>(index)), std::nullopt};
    result.refusal = validate_filename(result.name);
    if (!result.refusal)
        result.refusal = check_recordable_text(result.name);
    return result;
}

/// `file` with its last component replaced by `name`. Built as text and parsed once:
/// path::replace_filename and parent_path() / name each cost several times more, and
/// the preview builds one of these per file on every keystroke.
fs::path sibling(const fs::path& file, const std::string& name)
{
    const std::string& whole = file.native();
    const std::size_t folder_length = whole.size() - file_name_of(file).size();
    std::string target;
    target.reserve(folder_length + name.size());
    target.append(whole, 0, folder_length).append(name);
    return fs::path(std::move(target));
}

/// The preview of a rename; refusals are collected when `refused` is not null.
PathPairs preview_pairs(const std::vector<fs::path>& files, const RenameOperation& operation,
                        std::vector<RefusedFile>* refused)
{
    PathPairs pairs;
    pairs.reserve(files.size());
    UsedTargets used = UsedTargets::for_preview(files.size());
    PresenceProbe& sources = used.probe();
    for (std::size_t index = 0; index < files.size(); ++index) {
        const fs::path& file = files[index];
        if (!sources.present(file)) {
            if (refused != nullptr)
                refused->emplace_back(file, FILE_NOT_FOUND);
            continue;
        }
        NewName name = new_name_for(file, operation, index);
        if (name.refusal) {
            if (refused != nullptr)
                refused->emplace_back(file, std::move(*name.refusal));
            continue;
        }
        fs::path target = sibling(file, name.name);
        if (paths_equal(target, file))
            continue;
        pairs.emplace_back(file, used.claim(std::move(target)));
    }
    return pairs;
}

} // namespace

PathPairs FileEngine::preview_rename(const std::vector<fs::path>& files, const RenameOperation& operation) const
{
    return preview_pairs(files, operation, nullptr);
}

Preview FileEngine::preview_rename_with_refusals(const std::vector<fs::path>& files,
                                                 const RenameOperation& operation) const
{
    Preview preview;
    preview.pairs = preview_pairs(files, operation, &preview.refused);
    return preview;
}

OperationResult FileEngine::execute_rename(const std::vector<fs::path>& files, const RenameOperation& operation)
{
    return _run_batch(files, [&](const fs::path& file, std::size_t index, UsedTargets& used, OperationResult& result) {
        _rename_one(file, index, files.size(), operation, used, result);
    });
}

void FileEngine::_rename_one(const fs::path& file, std::size_t index, std::size_t total,
                             const RenameOperation& operation, UsedTargets& used, OperationResult& result) const
{
    if (!path_present(file))
        return add_failure(result, file, FILE_NOT_FOUND);
    _report_item("Renombrando", index, total, file);
    const NewName name = new_name_for(file, operation, index);
    if (name.refusal)
        return add_failure(result, file, *name.refusal);
    fs::path target = sibling(file, name.name);
    if (paths_equal(target, file)) {
        ++result.skipped;
        return;
    }
    // Reserved even when the rename fails, as the preview reserved it.
    target = used.claim(std::move(target));
    if (const std::error_code error = rename_no_replace(file, target))
        return add_failure(result, file, failure_message(error));
    add_success(result, file, target);
}

} // namespace brisolt
