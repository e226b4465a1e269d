#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>

namespace brisolt::test {

/// A unique folder on another volume than the system temporary folder (a tmpfs at
/// /dev/shm), removed with everything below it when this object goes. available() is
/// false, with reason() telling why, when no such volume exists here.
class SecondVolumeFolder
{
public:
    SecondVolumeFolder()
    {
        const std::filesystem::path base = "/dev/shm";
        struct stat here
        {
        }, there{};
        if (::stat(std::filesystem::temp_directory_path().c_str(), &here) != 0 || ::stat(base.c_str(), &there) != 0) {
            _reason = "/dev/shm is not available as a second volume";
            return;
        }
        if (here.st_dev == there.st_dev) {
            _reason = "/dev/shm is on the same volume as the temporary folder";
            return;
        }
        std::string pattern = (base / "brisolt-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            _reason = "cannot create a folder in /dev/shm";
            return;
        }
        _root = pattern;
    }
    SecondVolumeFolder(const SecondVolumeFolder&) = delete;
    SecondVolumeFolder& operator=(const SecondVolumeFolder&) = delete;
    ~SecondVolumeFolder()
    {
        std::error_code ec;
        if (!_root.empty())
            std::filesystem::remove_all(_root, ec);
    }

    bool available() const { return !_root.empty(); }
    const std::string& reason() const { return _reason; }
    const std::filesystem::path& root() const { return _root; }
    std::filesystem::path path(const std::filesystem::path& rel) const { return _root / rel; }

private:
    std::filesystem::path _root;
    std::string _reason;
};

} // namespace brisolt::test
