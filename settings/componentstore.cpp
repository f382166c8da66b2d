/*
 * Keeps widget properties and loose values in QSettings, either the platform's native store for
 * the user or a given INI file. restore and save walk "object.property" entries inside one section
 * group, finding each object under a root by its object name. save and setValue write only values
 * that differ from what is stored, and save then syncs to disk.
 */
#include "settings/componentstore.h"

namespace glimra {

namespace {
QObject *findNamed(QObject *root, const QString &name)
{
    // The root itself may carry the name; otherwise the first descendant at any depth with that
    // name is used.
    if (root->objectName() == name)
        return root;
    return root->findChild<QObject *>(name);
}

// Whether the store already holds this value under key, as it reads back. A value written again
// unchanged would still mark the store changed and write the file with a disk sync on every exit.
bool holds(const QSettings &s, const QString &key, const QVariant &value)
{
    if (!s.contains(key))
        return false;
    QVariant stored = s.value(key);
    // On a type mismatch the stored value is converted first, because an INI file reads numbers
    // and booleans back as text. If the conversion fails, the value counts as different.
    if (stored.metaType() != value.metaType() && !stored.convert(value.metaType()))
        return false;
    return stored == value;
}
} // namespace

ComponentStore::ComponentStore()
    : m_settings(std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vellan"), QStringLiteral("Vorp")))
{
}

ComponentStore::ComponentStore(const QString &iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

void ComponentStore::restore(QObject *root, const QString &section, const QStringList &entries)
{
    m_settings->beginGroup(section);
    for (const QString &entry : entries) {
        if (!m_settings->contains(entry))
            continue;
        // The last dot splits the entry: "B_prenta.enabled" gives the object "B_prenta" and the
        // property "enabled".
        const int dot = entry.lastIndexOf(QLatin1Char('.'));
        QObject *obj = findNamed(root, entry.left(dot));
        if (!obj)
            continue;
        const QByteArray prop = entry.mid(dot + 1).toLatin1();
        QVariant v = m_settings->value(entry);
        const QVariant current = obj->property(prop.constData());
        // The stored value is converted to the property's current type, so an INI "true" sets a
        // bool property as a bool.
        if (current.isValid() && v.canConvert(current.metaType()))
            v.convert(current.metaType());
        obj->setProperty(prop.constData(), v);
    }
    m_settings->endGroup();
}

void ComponentStore::save(QObject *root, const QString &section, const QStringList &entries)
{
    m_settings->beginGroup(section);
    for (const QString &entry : entries) {
        const int dot = entry.lastIndexOf(QLatin1Char('.'));
        QObject *obj = findNamed(root, entry.left(dot));
        if (!obj)
            continue;
        const QVariant v = obj->property(entry.mid(dot + 1).toLatin1().constData());
        if (!holds(*m_settings, entry, v))
            m_settings->setValue(entry, v);
    }
    m_settings->endGroup();
    // sync writes the changes to disk at once.
    m_settings->sync();
}

QVariant ComponentStore::value(const QString &section, const QString &name, const QVariant &def) const
{
    return m_settings->value(section + QLatin1Char('/') + name, def);
}

void ComponentStore::setValue(const QString &section, const QString &name, const QVariant &value)
{
    const QString key = section + QLatin1Char('/') + name;
    if (!holds(*m_settings, key, value))
        m_settings->setValue(key, value);
}

} // namespace glimra
