/*
 * Typed reads over a small virtual store interface, with one implementation in a hash and one in
 * an INI file. The typed getters convert what value() returns and answer nullopt for a missing or
 * unconvertible entry, so callers supply their own defaults.
 */
#include "core/storage/preferences.h"

namespace ferrolyn {

std::optional<QString> PreferenceStore::getString(const QString& key) const
{
    auto v = value(key);
    if (!v || !v->canConvert<QString>())
        return std::nullopt;
    return v->toString();
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const
{
    auto v = value(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::Bool)
        return v->toBool();
    // An INI file keeps values as text, so a stored boolean can come back as a string. Only the
    // exact words count: "1" or "True" gives nullopt.
    const QString text = v->toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<qint64> PreferenceStore::getInt(const QString& key) const
{
    auto v = value(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    // Going through text lets numbers and their INI form parse alike: "42" gives 42, while "4.5"
    // or "true" gives nullopt.
    const qint64 n = v->toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> PreferenceStore::getDouble(const QString& key) const
{
    auto v = value(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const double d = v->toString().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<QVariant> MemoryPreferenceStore::value(const QString& key) const
{
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

FilePreferenceStore::FilePreferenceStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

std::optional<QVariant> FilePreferenceStore::value(const QString& key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key);
}

void FilePreferenceStore::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

void FilePreferenceStore::remove(const QString& key)
{
    // QSettings also removes keys nested under this one: removing "a" takes "a/b" with it.
    m_settings->remove(key);
    m_settings->sync();
}

bool FilePreferenceStore::contains(const QString& key) const
{
    return m_settings->contains(key);
}

} // namespace ferrolyn
