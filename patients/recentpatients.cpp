/*
 * Keeps a newest-first list of "number=name" items. opened puts a patient on top and drops that
 * patient's older item. parse splits an item and rejects headings. dropDown turns the list into
 * the search box's choices without headings or the open patient.
 */
#include "patients/recentpatients.h"

namespace glimra {

namespace {
// Any item containing this text counts as a heading, wherever it sits in the list.
bool isHeading(const QString &item) { return item.contains(QStringLiteral("Listi yfir")); }
} // namespace

bool RecentPatients::parse(const QString &item, int *number, QString *name)
{
    if (isHeading(item))
        return false;
    const qsizetype eq = item.indexOf(u'=');
    // eq <= 0 rejects both a missing '=' and an empty number part such as "=Jón".
    if (eq <= 0)
        return false;
    bool ok = false;
    const int n = item.left(eq).trimmed().toInt(&ok);
    if (!ok)
        return false;
    if (number)
        *number = n;
    if (name)
        *name = item.mid(eq + 1);
    return true;
}

void RecentPatients::opened(int number, const QString &name)
{
    const QString item = QString::number(number) + u'=' + name;
    // A heading stays first when the list had one there; it is an item of the list like any.
    QStringList out;
    const bool headingFirst = !m_items.isEmpty() && isHeading(m_items.first());
    // Only a heading in first place is kept pinned. A heading elsewhere is copied like any other
    // item.
    if (headingFirst)
        out << m_items.first();
    out << item;
    // [heading, "5=A", "7=B"] after opened(7, "B2") becomes [heading, "7=B2", "5=A"]. The loop
    // stops once out holds kMax items, heading included.
    for (qsizetype i = headingFirst ? 1 : 0; i < m_items.size() && out.size() < kMax; ++i) {
        const QString &old = m_items.at(i);
        int n = 0;
        if (old == item || (!isHeading(old) && parse(old, &n, nullptr) && n == number))
            continue;
        out << old;
    }
    m_items = out;
}

QStringList RecentPatients::dropDown(int openPatient, bool numberField) const
{
    QStringList out;
    for (const QString &item : m_items) {
        int n = 0;
        QString name;
        // parse also drops headings and malformed items, so they never reach the drop-down.
        if (!parse(item, &n, &name) || n == openPatient)
            continue;
        out << (numberField ? QString::number(n) + u' ' + name : name);
    }
    return out;
}

} // namespace glimra
