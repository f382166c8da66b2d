#pragma once
// LastPatients: the patients opened today, one item "number=name" each, newest first, at most
// 20. An item holding "Listi yfir" is a heading and is skipped wherever the list is used.
#include <QString>
#include <QStringList>

namespace glimra {

class RecentPatients {
public:
    static constexpr int kMax = 20;
    static QString heading() { return QStringLiteral("99999=Listi yfir síðustu sjúklinga"); }

    explicit RecentPatients(QStringList items = {}) : m_items(std::move(items)) {}

    const QStringList &items() const { return m_items; }
    void setItems(const QStringList &items) { m_items = items; }
    void clear() { m_items.clear(); }

    // Puts "number=name" at the top (an equal item is removed first) and drops the items beyond
    // the 20th; a heading first in the list stays there and counts as one of the 20.
    void opened(int number, const QString &name);

    // The drop-down of the search box: the names of the recent patients other than the open
    // one, each as its name, or its number, a space and its name when the field is "Númer".
    QStringList dropDown(int openPatient, bool numberField) const;

    // The number and name of an item ("12=Jón" -> 12, "Jón"); false for a heading or a bad item.
    static bool parse(const QString &item, int *number, QString *name);

    // Whether the stored list belongs to another day than today (its Listdate text).
    static bool isStale(const QString &listdate, const QString &today) { return listdate != today; }

private:
    QStringList m_items;
};

} // namespace glimra
