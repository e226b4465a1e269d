#include "engine/files/file_engine.h"

#include <unordered_map>

#include "engine/core/batch_outcome.h"
#include "engine/files/rename_order.h"
#include "engine/files/rename_rules.h"
#include "engine/platform/no_replace_rename.h"
#include "engine/text/regex.h"

namespace fs = std::filesystem;

namespace brisolt {
namespace {

/// The file's new name, or the message that refuses the file before any change.
GeneratedName new_name_for(const fs::path& file, const RenameOperation& operation, const NameContext& context)
{
    if (auto refusal = check_recordable_path(file))
        return {{}, std::move(refusal), std::nullopt};
    GeneratedName result = generate_name(file, operation, context);
    if (!result.refusal)
        result.refusal = validate_filename(result.name);
    if (!result.refusal)
        result.refusal = check_recordable_text(result.name);
    return result;
}

/// A batch in the order its numbers follow, with what each file's name needs. Refers to
/// the listed files rather than copying them: a preview builds one on every keystroke.
struct OrderedBatch
{
    const std::vector<fs::path>* listed = nullptr; ///< the files as given
    std::vector<std::size_t> order;                ///< positions in `listed`, in numbering order
    std::vector<FileFacts> facts;                  ///< per listed file when the settings need any, else empty
    std::vector<std::int64_t> number_steps;        ///< the position each file's number counts
    std::optional<Regex> regex;                    ///< find_text compiled, for use_regex

    std::size_t size() const { return order.size(); }
    const fs::path& file(std::size_t position) const { return (*listed)[order[position]]; }

    /// The files in numbering order, as a list of their own.
    std::vector<fs::path> ordered_files() const
    {
        std::vector<fs::path> files;
        files.reserve(order.size());
        for (const std::size_t position : order)
            files.push_back((*listed)[position]);
        return files;
    }

    NameContext context(std::size_t position) const
    {
        NameContext context;
        context.index = static_cast<std::int64_t>(position);
        context.number_position = number_steps[position];
        context.facts = facts.empty() ? nullptr : &facts[order[position]];
        context.regex = regex ? &*regex : nullptr;
        return context;
    }
};

/// Reads what the settings need of every file once (from `cache` when given), then orders.
OrderedBatch order_batch(const std::vector<fs::path>& files, const RenameOperation& operation, FileFactsCache* cache)
{
    OrderedBatch batch;
    batch.listed = &files;
    if (operation.mode == "replace" && operation.use_regex && !operation.find_text.empty())
        batch.regex.emplace(operation.find_text);
    const FactNeeds needs = rename_fact_needs(operation);
    if (needs.any() && cache != nullptr) {
        batch.facts = cache->get_all(files, needs);
    } else if (needs.any()) {
        batch.facts.reserve(files.size());
        for (const fs::path& file : files)
            batch.facts.push_back(read_file_facts(file, needs));
    }
    batch.order = rename_order(files, operation, batch.facts);
    std::unordered_map<std::string, std::int64_t> per_folder;
    batch.number_steps.reserve(files.size());
    for (std::size_t position = 0; position < batch.size(); ++position) {
        if (!operation.number_per_folder) {
            batch.number_steps.push_back(static_cast<std::int64_t>(position));
            continue;
        }
        const fs::path& file = batch.file(position);
        const std::string& whole = file.native();
        const std::string folder = whole.substr(0, whole.size() - file_name_of(file).size());
        batch.number_steps.push_back(per_folder[folder]++);
    }
    return batch;
}

/// The text of `file` with its last component replaced by `name`. Kept as text until a
/// target is chosen: parsing a path costs more than the rest of a preview's work for the
/// file, and a preview builds one of these per file on every keystroke.
std::string sibling(const fs::path& file, const std::string& name)
{
    const std::string& whole = file.native();
    const std::size_t folder_length = whole.size() - file_name_of(file).size();
    std::string target;
    target.reserve(folder_length + name.size());
    target.append(whole, 0, folder_length).append(name);
    return target;
}

/// The preview of a rename; refusals and notes are collected when `full` is true.
Preview preview_of(const std::vector<fs::path>& listed, const RenameOperation& operation, FileFactsCache* cache,
                   bool full)
{
    const OrderedBatch batch = order_batch(listed, operation, cache);
    Preview preview;
    PathPairs& pairs = preview.pairs;
    pairs.reserve(batch.size());
    UsedTargets used = UsedTargets::for_preview(batch.size());
    PresenceProbe& sources = used.probe();
    for (std::size_t index = 0; index < batch.size(); ++index) {
        const fs::path& file = batch.file(index);
        if (!sources.present(file)) {
            if (full)
                preview.refused.emplace_back(file, FILE_NOT_FOUND);
            continue;
        }
        GeneratedName name = new_name_for(file, operation, batch.context(index));
        if (name.refusal) {
            if (full)
                preview.refused.emplace_back(file, std::move(*name.refusal));
            continue;
        }
        std::string target = sibling(file, name.name);
        if (path_texts_equal(target, file.native())) {
            // Said only where the user asked for something the name does not have.
            if (full && name.note)
                preview.refused.emplace_back(file, std::move(*name.note));
            continue;
        }
        if (full && name.note)
            preview.notes.emplace_back(pairs.size(), std::move(*name.note));
        pairs.emplace_back(file, used.claim_text(std::move(target)));
    }
    return preview;
}

} // namespace

PathPairs FileEngine::preview_rename(const std::vector<fs::path>& files, const RenameOperation& operation) const
{
    return preview_of(files, operation, nullptr, false).pairs;
}

Preview FileEngine::preview_rename_with_refusals(const std::vector<fs::path>& files, const RenameOperation& operation,
                                                 FileFactsCache* facts) const
{
    return preview_of(files, operation, facts, true);
}

OperationResult FileEngine::execute_rename(const std::vector<fs::path>& files, const RenameOperation& operation)
{
    const OrderedBatch batch = order_batch(files, operation, nullptr);
    return _run_batch(batch.ordered_files(),
                      [&](const fs::path& file, std::size_t index, UsedTargets& used, OperationResult& result) {
                          _rename_one(file, index, files.size(), operation, batch.context(index), used, result);
                      });
}

void FileEngine::_rename_one(const fs::path& file, std::size_t index, std::size_t total,
                             const RenameOperation& operation, const NameContext& context, UsedTargets& used,
                             OperationResult& result) const
{
    if (!path_present(file))
        return add_failure(result, file, FILE_NOT_FOUND);
    _report_item("Renombrando", index, total, file);
    const GeneratedName name = new_name_for(file, operation, context);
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
