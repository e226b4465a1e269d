/*
 * Looks up file identities by path, keeping the last folder open between calls so that consecutive
 * paths in one folder share its handle; other cases use the whole path.
 */
#include "engine/platform/file_identity.h"

#include <string>

#include "engine/platform/posix/folder_handle.h"

namespace brisolt {

struct FolderIdentifier::Folder
{
    std::filesystem::path::string_type path; // the folder part of the previous path
    FolderHandle handle;                     // that folder, not open when it cannot be opened
};

std::optional<IdentifiedFile> identify_file(const std::filesystem::path& path) noexcept
{
    return FolderHandle::working_folder().identify(path.c_str());
}

FolderIdentifier::FolderIdentifier() : _folder(std::make_unique<Folder>())
{
}

FolderIdentifier::~FolderIdentifier() = default;

std::optional<IdentifiedFile> FolderIdentifier::identify(const std::filesystem::path& path)
{
    const std::string& text = path.native();
    const std::size_t slash = text.find_last_of('/');
    // With no folder part, or nothing after the last slash, there is no name to look up in a
    // folder.
    if (slash == std::string::npos || slash + 1 == text.size())
        return identify_file(path);
    Folder& folder = *_folder;
    if (text.compare(0, slash, folder.path) != 0 || folder.path.size() != slash) {
        // Stored before the open, so a folder that fails to open is not tried again for the next
        // path in it.
        folder.path.assign(text, 0, slash);
        folder.handle = FolderHandle::open(slash == 0 ? "/" : folder.path.c_str(), FolderAccess::LOOKUP);
    }
    if (!folder.handle.is_open())
        return identify_file(path);
    // For /a/b/c.txt slash is 4, so c.txt is looked up in /a/b.
    return folder.handle.identify(text.c_str() + slash + 1);
}

} // namespace brisolt
