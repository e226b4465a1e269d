/*
 * Saves and reads back small values per section through QSettings, each call opening its own
 * short-lived store object. Folders pass through the same remember and recall as raw bytes, and
 * are checked against the disk when read.
 */
#include "ui/section_memory.h"

#include <string>
#include <system_error>

#include <QByteArray>
#include <QSettings>

#include "ui/app_info.h"

namespace brisolt {
namespace {

QSettings settings_store()
{
    // A QSettings cannot be copied; returning the unnamed object builds it directly in the
    // caller's variable.
    return QSettings(QString::fromUtf8(ORG_NAME), QString::fromUtf8(APP_NAME));
}

QString setting_key(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

} // namespace

void remember(const QString& section, const QString& key, const QVariant& value)
{
    // The change is written out at the latest when this object is destroyed on return.
    QSettings settings = settings_store();
    if (settings.isWritable())
        settings.setValue(setting_key(section, key), value);
}

QVariant recall(const QString& section, const QString& key, const QVariant& fallback)
{
    QSettings settings = settings_store();
    if (settings.status() != QSettings::NoError)
        return fallback;
    return settings.value(setting_key(section, key), fallback);
}

void remember_folder(const QString& section, const QString& key, const std::filesystem::path& folder)
{
    // The native bytes, not a QString: a name that is not valid UTF-8 survives the round trip.
    const auto& native = folder.native();
    remember(section, key,
             QByteArray(reinterpret_cast<const char*>(native.data()),
                        static_cast<qsizetype>(native.size() * sizeof(native[0]))));
}

std::filesystem::path recall_folder(const QString& section, const QString& key)
{
    // With no fallback given, a missing key yields an invalid QVariant, which becomes an empty
    // array and so an empty path.
    const QByteArray bytes = recall(section, key).toByteArray();
    if (bytes.isEmpty())
        return {};
    using Char = std::filesystem::path::value_type;
    // The byte count is turned back into characters: with a two-byte path character, 10 bytes make
    // 5.
    const std::filesystem::path folder(std::basic_string<Char>(reinterpret_cast<const Char*>(bytes.constData()),
                                                               static_cast<std::size_t>(bytes.size()) / sizeof(Char)));
    std::error_code error;
    // The error_code overload answers false for a folder that is gone or cannot be examined, where
    // the other one could throw.
    return std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path();
}

} // namespace brisolt
