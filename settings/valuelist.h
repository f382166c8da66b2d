#pragma once
// An ordered list of name=value texts whose names compare without regard to letter case: a
// section of the settings file kept in memory (the Defaults list, the printer sections).
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace glimra {

class ValueList {
public:
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    QString value(const QString &name, const QString &def = QString()) const
    {
        const int i = indexOf(name);
        return i < 0 ? def : m_items[i].second;
    }
    void setValue(const QString &name, const QString &value)
    {
        const int i = indexOf(name);
        if (i < 0)
            m_items.append({ name, value });
        else
            m_items[i].second = value;
    }
    void remove(const QString &name)
    {
        const int i = indexOf(name);
        if (i >= 0)
            m_items.removeAt(i);
    }
    void clear() { m_items.clear(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    int size() const { return int(m_items.size()); }
    const QList<QPair<QString, QString>> &items() const { return m_items; }
    QStringList names() const
    {
        QStringList out;
        for (const auto &p : m_items)
            out << p.first;
        return out;
    }

private:
    int indexOf(const QString &name) const
    {
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i].first.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QList<QPair<QString, QString>> m_items;
};

} // namespace glimra
