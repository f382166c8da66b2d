#pragma once
// The journal of submissions to the insurer, kept in the copies' folder (SIpath) beside the copies,
// so that the same lines are never sent twice without the user being told: an entry is written
// (whole, under another name first) before a real submission and completed with the insurer's
// document number once it is accepted. An entry left open means the answer never came: the
// insurer may hold the document. Every workstation that shares the folder reads the same journal.
//
// One file per submission key, "SI_sending_<key>.txt", lines "name=value" in UTF-8.
#include "insurer/sireikningur.h"

#include <QList>
#include <QString>
#include <optional>

namespace glimra {

struct SI_journal_entry {
    QString key; // what was sent (SI_journal_key)
    QString invoice; // the invoice (or credit note) number
    QString patientKt;
    qint64 total = 0; // the dentist's total, krónur
    QString started; // when the submission began, dd.MM.yyyy HH:mm:ss
    QString workstation;
    bool completed = false; // the insurer accepted it
    QString documentNumber; // the insurer's document number, when accepted
    QString note; // what is known of an open entry (the last error)
};

// The key of an invoice: the patient and the items as the insurer gets them (dates, fee items,
// quantities, teeth, surfaces, prices), not the invoice number, so the same card lines are
// recognised under another number too.
QString SI_journal_key(const QString &patientKt, const QList<SI_item_record> &items);
// The key of a credit note: the document it credits.
QString SI_journal_credit_key(const QString &reference);

// This workstation's name in the journal.
QString SI_workstation_name();

class SI_send_journal {
public:
    explicit SI_send_journal(QString folder) : m_folder(std::move(folder)) {}

    // The entry of a key; none when there is none. An entry that cannot be read is reported as an
    // open entry whose note says so (never taken as "not sent").
    std::optional<SI_journal_entry> find(const QString &key) const;

    enum class Claim { Claimed, Exists, Failed };
    // Writes an open entry. Without replace it is written only when no entry of the key exists
    // (of two workstations claiming at once one wins; the other gets Exists). With replace an
    // existing entry is replaced whole.
    Claim open(const SI_journal_entry &entry, bool replace, QString *error);
    // The insurer accepted: the entry completed with the document number.
    bool complete(const QString &key, const QString &documentNumber, QString *error);
    // No answer came: the entry stays open with what is known.
    bool leaveOpen(const QString &key, const QString &note, QString *error);
    // The insurer refused: nothing was stored there, the entry goes.
    bool remove(const QString &key, QString *error);

    QString pathOf(const QString &key) const;

private:
    bool write(const SI_journal_entry &entry, bool replace, bool *existed, QString *error);
    QString m_folder;
};

// What the user is told about an earlier submission of the same lines, ending in the question
// whether to send them anyway.
QString SI_journal_question(const SI_journal_entry &entry, bool credit);

} // namespace glimra
