#pragma once
// The waiting list (BidListi.db): patients who want an earlier appointment, at most once each,
// oldest first. Every change is one unit of work under the folder lock and decides on the table as
// stored (a patient another workstation put on the list meanwhile keeps the date they were added).
#include "foundation/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace glimra {

class TDataForm;

namespace diary {

struct WaitingEntry {
    int uniq = 0; // " Númer"
    QString name; // " Nafn"; empty when the register has no such patient
    QString phones; // " Símar"
    int dags = 0; // " Dags."
    QString text; // " Texti"
    bool patientFound = false;
};

// The " Símar" column: gsm / hphone / wphone joined by " / ", " /  / " made " / ", double blanks
// made one, cut to 30.
QString waitingListPhones(const QString &gsm, const QString &hphone, const QString &wphone);

// The page of "&Prenta listann" (printed in 12cpi): "Tannlæknir: " and the first practitioner's
// name, "Biðlisti sjúklinga " with today's weekday and date, then the heading, 98 dashes and a
// line per entry (name 32, phones 19, date dd.mm.yyyy 12, text 34, a blank between), or "Enginn
// sjúklingur á biðlista". The lines before the rows are waitingListHeadingLines(entries).
QStringList waitingListPage(const QList<WaitingEntry> &entries, const QString &practitioner, int today);
int waitingListHeadingLines(const QList<WaitingEntry> &entries);

class WaitingList {
public:
    explicit WaitingList(TDataForm &data);

    // LesaLista: the list read again, oldest first (by dagsx).
    Status LesaLista();
    const QList<WaitingEntry> &entries() const { return m_entries; }
    // Faera: on the list with this text (a patient already there keeps the date added).
    Status Faera(int uniq, int dags, const QString &texti);
    // Eyda: off the list (nothing when not on it).
    Status Eyda(int uniq);
    // finna: on the list as last read.
    bool finna(int uniq) const;

private:
    TDataForm &m_data;
    QList<WaitingEntry> m_entries;
};

} // namespace diary
} // namespace glimra
