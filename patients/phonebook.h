#pragma once
// The practice's own phone book SIMAR.DB (Name, Tel, Texti on the index namex): the window
// "Símaskrá" finds entries by the start of a name and walks them by position, edits, adds and
// deletes them, and prints the whole book. Every command is one unit of work under the folder
// lock, on the range from the remembered name to the name + "öö".
#include <QList>
#include <QString>
#include <QStringList>

namespace glimra {

class TDataForm;

struct PhoneBookEntry {
    QString name;
    QString tel;
    QString text;
};

class PhoneBook {
public:
    explicit PhoneBook(TDataForm &data) : m_data(data) {}

    // "Sækja": remembers the name and counts its entries; with any, *shown is the first (position
    // 1). The count, or -1 when the table could not be read (*error).
    int Saekja(const QString &name, PhoneBookEntry *shown, QString *error);
    // "Næsta" (+1) / "Fyrra" (-1): the entry at the new position. False at either end.
    bool move(int step, PhoneBookEntry *shown, QString *error);
    // "Nýtt": the search forgotten (count 0).
    void Nytt();
    // "Geyma": with a search, the entry at the position takes the values (*shown: the entry then
    // at that position); without one, a new entry.
    bool Geyma(const PhoneBookEntry &entry, PhoneBookEntry *shown, QString *error);
    // "Eyða": with a search, the entry at the position is deleted and the count read again;
    // *shown: the entry then at that position (empty when none is left).
    bool Eyda(PhoneBookEntry *shown, QString *error);
    // Every entry in name order ("Prenta").
    bool all(QList<PhoneBookEntry> *out, QString *error);

    bool hasSearch() const { return m_count > 0; }
    int count() const { return m_count; }
    int position() const { return m_position; } // 1-based; 0 with no search
    // The position label: position "/" count.
    QString positionText() const;

private:
    // Reads the entry at the position (under a unit of work of the caller's).
    bool readAt(int position, PhoneBookEntry *out, QString *error);
    int countRange(QString *error);

    TDataForm &m_data;
    QString m_name; // the remembered search name
    int m_count = 0;
    int m_position = 0;
};

// The printed book, laid out in pages of pageLength lines: on each page the first practitioner's
// name, " - Símaskrá " and the date (60 wide) and "síða n" (right, 30 wide), the headings "Nafn"
// (31), "Símar" (31), "Texti" (30), an empty line and 90 "-"; then one line per entry.
QList<QStringList> phoneBookPages(
    const QList<PhoneBookEntry> &entries, const QString &practitioner, int today, int pageLength);

} // namespace glimra
