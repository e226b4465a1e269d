#pragma once

#include <array>

#include <QMetaType>

namespace brisolt {

/// The sections of the window, in sidebar order.
enum class Section
{
    HOME,
    RENAME,
    ORGANIZE,
    DUPLICATES,
    STORAGE,
    SEARCH,
};

/// One sidebar section: its Spanish label (the translation source) and the name of its
/// icon, resources/icons/<icon>.svg.
struct SectionEntry
{
    Section section;
    const char* icon;
    const char* label;
};

/// The sections in sidebar order; Ctrl+1 ... Ctrl+6 follow this order.
inline constexpr std::array<SectionEntry, 6> SECTIONS{{
    {Section::HOME, "home", "Inicio"},
    {Section::RENAME, "rename", "Renombrar"},
    {Section::ORGANIZE, "organize", "Organizar"},
    {Section::DUPLICATES, "duplicates", "Duplicados"},
    {Section::STORAGE, "storage", "Almacenamiento"},
    {Section::SEARCH, "search", "Buscar"},
}};

} // namespace brisolt

Q_DECLARE_METATYPE(brisolt::Section)
