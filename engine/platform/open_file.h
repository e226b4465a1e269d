#pragma once

#include <cstdint>

namespace brisolt {

/// One open file kept inside a platform class (a platform seam), so that the class's
/// header says nothing about how the platform names an open file. Only the platform
/// sources open a file into it and use it, through the platform's owner of an open file,
/// which lives inside the handle itself: a reader made per file costs no allocation.
/// Holds nothing until a file is opened into it; closes the file when it goes; a
/// moved-from handle holds nothing.
class OpenFile
{
public:
    OpenFile() noexcept;
    OpenFile(OpenFile&& other) noexcept;
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();

private:
    friend struct OpenFileAccess;

    alignas(std::intptr_t) unsigned char _room[sizeof(std::intptr_t)]; // the platform's owner
};

} // namespace brisolt
