#pragma once
// The waiting list (BidListi.db): patients who want an earlier appointment, at most once each,
// oldest first. Every change is one unit of work under the folder lock and decides on the table as
// stored (a patient another workstation put on the list meanwhile keeps the date they were added).
#include "foundation/result.h"

#include <QList>
#include <QString>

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
