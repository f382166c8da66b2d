#include "patients/recentpatients.h"

namespace glimra {

namespace {
bool isHeading(const QString &item) { return item.contains(QStringLiteral("Listi yfir")); }
} // namespace

bool RecentPatients::parse(const QString &item, int *number, QString *name)
{
    if (isHeading(item))
        return false;
    const qsizetype eq = item.indexOf(u'=');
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
    QStringList out;
    out << item;
    int patients = 1;
    for (const QString &old : m_items) {
        if (isHeading(old)) {
            out << old;
            continue;
        }
        int n = 0;
        if (old == item || (parse(old, &n, nullptr) && n == number))
            continue;
        if (patients >= kMax)
            continue;
        out << old;
        ++patients;
    }
    // A heading stays first when the list had one there.
    if (!m_items.isEmpty() && isHeading(m_items.first())) {
        out.removeOne(m_items.first());
        out.prepend(m_items.first());
    }
    m_items = out;
}

QStringList RecentPatients::dropDown(int openPatient, bool numberField) const
{
    QStringList out;
    for (const QString &item : m_items) {
        int n = 0;
        QString name;
        if (!parse(item, &n, &name) || n == openPatient)
            continue;
        out << (numberField ? QString::number(n) + u' ' + name : name);
    }
    return out;
}

} // namespace glimra
