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

/// One sidebar section: its Spanish label (the translation source), the name of its
/// icon, resources/icons/<icon>.svg, and what it is for (read by screen readers).
struct SectionEntry
{
    Section section;
    const char* icon;
    const char* label;
    const char* description;
};

/// The sections in sidebar order; Ctrl+1 ... Ctrl+6 follow this order.
inline constexpr std::array<SectionEntry, 6> SECTIONS{{
    {Section::HOME, "home", "Inicio", "Muestra las herramientas y la zona para soltar archivos."},
    {Section::RENAME, "rename", "Renombrar", "Renombra archivos en lotes con prefijos, sufijos o patrones."},
    {Section::ORGANIZE, "organize", "Organizar", "Organiza archivos por extensión o categoría."},
    {Section::DUPLICATES, "duplicates", "Duplicados", "Encuentra y elimina archivos duplicados."},
    {Section::STORAGE, "storage", "Almacenamiento", "Analiza el uso de almacenamiento."},
    {Section::SEARCH, "search", "Buscar", "Busca archivos por nombre, extensión y tamaño."},
}};

} // namespace brisolt

Q_DECLARE_METATYPE(brisolt::Section)
