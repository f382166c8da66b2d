#pragma once
// The per-user component-state store: named sections of stored control properties, in QSettings'
// native format under organisation "Vellan", application "Vorp" (the registry key
// Software\Vellan\Vorp on Windows, a configuration file elsewhere). A window's section is read
// right after the window is created and written when it closes.
#include <QFont>
#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace glimra {

class ComponentStore {
public:
    // The production store.
    ComponentStore();
    // A store in an INI file (tests, portable installations).
    explicit ComponentStore(const QString &iniFile);

    // Each entry names a child object of root and one of its properties: "M_warnexit.checked",
    // "Listdate.text", "LaeknirBox.currentIndex". An entry that is not stored keeps the object's
    // designed value.
    void restore(QObject *root, const QString &section, const QStringList &entries);
    void save(QObject *root, const QString &section, const QStringList &entries);

    QVariant value(const QString &section, const QString &name, const QVariant &def = QVariant()) const;
    void setValue(const QString &section, const QString &name, const QVariant &value);
    void sync() { m_settings->sync(); }
    QSettings &settings() { return *m_settings; }

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace glimra
