#pragma once
// The treatment card in the data folder: the lines of rec.db and their extra texts in LTexti.db,
// with what a new line does to the patient's row. Every write is one unit of work under the
// folder lock (datastore/unitofwork.h): a line with what it touches, a quick-entry batch, a
// payment with the insurer's share line, a deletion with the extra texts of the deleted lines.
//
// Several workstations edit the same card:
//   - Line numbers are taken under the lock: the next number is above every number the card ever
//     used (the highest stored line and the patient's rec_num, which keeps the highest number
//     handed out, so a deleted line's number is never given again) and above the card's own
//     lower bound. Two workstations never get the same number.
//   - An edit, a deletion or an extra text is refused when the stored line is no longer what the
//     card read (another workstation changed, posted or deleted it meanwhile); the card is then
//     read again and the user sees why. Nothing is overwritten silently.
#include "card/cardmodel.h"
#include "chart/tooth/gagnatenging.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

namespace glimra {

class Table;

// "Of margar línur í korti!" — the card cannot take another line number (32-bit line numbers).
extern const char *const kOfMargarLinur;
// "Það er búið að bókfæra þessa línu!"
extern const char *const kBokfaertLina;
// Another workstation changed the line since the card was read.
extern const char *const kLinaBreyttAnnars;
// Another workstation deleted the line since the card was read.
extern const char *const kLinaEyddAnnars;
// The patient's row is not in the store.
extern const char *const kSjuklingurEkkiTil;
// Another workstation changed the extra text since the window read it.
extern const char *const kTextiBreyttAnnars;

// Why a write was refused, and whether the card should be read again before the user goes on.
struct CardWriteError {
    QString message;
    bool reload = false; // the store differs from the card in memory
};

// A rec.db row as the card keeps it (the table's current record).
RecLine readRec(const Table &r);
// The stored line is still what the card read (the extra-text bit and the mark aside: the text
// window sets the one, the other lives in memory only).
bool sameAsLoaded(const RecLine &stored, const RecLine &loaded);

// Reads every line of the patient in line-number order. False with *villa when the store could
// not be read (never an empty card for a read that failed).
bool lesaKortLinur(const GagnaTenging &t, int punique, std::vector<RecLine> *rows, QString *villa);

// What storing a new line does to the patient's row.
enum class PatientTouch {
    Payment, // last_date := the line's date (payments and discounts)
    Procedure, // last_date and complete_date := the date, "treatment completed" cleared, the
               // examination date for an examination procedure, the recall date moved
};

// One line to write.
struct LineWrite {
    bool isNew = true;
    // number, text, rdate, effect, rsum, flags, flagsb. A new line's num is taken by the store;
    // an edit keeps the stored TR, bokf, the extra-text bit 13 and flagsb bytes 4-7.
    RecLine values;
    RecLine loaded; // an edit: the row as the card read it
    PatientTouch touch = PatientTouch::Procedure;
    bool examination = false; // a new examination line
};

// What a write did.
struct CardWriteResult {
    QList<int> nums; // the line numbers written, in order
    int recallDay = 0; // the patient's recall date when a new examination line moved it, else 0
};

// Writes the lines in one unit of work, in order: for each new line the patient's row and a rec.db
// row with the next free number (at least minNum), for an edit the row found by its number and
// checked against what the card read. A line with a chart effect then goes through
// updatetanngard (cardhooks.h) in the same unit. All or nothing.
bool geymaLinur(const GagnaTenging &t, int punique, const QList<LineWrite> &lines, int minNum, CardWriteResult *result,
    CardWriteError *villa);

// Deletes the lines (as the card read them) and their extra texts in one unit of work. Refused
// as a whole when any of them is posted in the store (N + " af þessum línum eru ókrediteraðar!")
// or is no longer what the card read.
bool eydaLinum(const GagnaTenging &t, int punique, const std::vector<RecLine> &lines, CardWriteError *villa);

// ---- Extra text (LTexti.db) ----------------------------------------------------------------------
// The extra text of line num (empty when it has none).
bool lesaLTexta(const GagnaTenging &t, int punique, int num, QString *text, QString *villa);
// Stores the extra text of line num and sets (text not empty) or clears the line's bit 13, in one
// unit. loadedText is the text the window read: when the store holds another text now, nothing is
// written. A line that is no longer there gets no text.
bool geymaLTexta(
    const GagnaTenging &t, int punique, int num, const QString &text, const QString &loadedText, CardWriteError *villa);

} // namespace glimra
