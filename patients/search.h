#pragma once
// Finding patients: the field guess of the search box, the search of the page "Sækja"
// (SaekjaClick) as a presenter that gives rows, a status text and what to do next, the
// filtered search HefjaLeitR over the patient table in name order, the flexible name search
// Hefja_nafnaleit through the name index, and the browse list's record cache.
//
// Every search text reaches the store as a bound value of a structured filter or key range:
// quotes, "%", "_", "*" and "öö" in it are found as the characters they are.
#include "datastore/engine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace glimra {

class TDataForm;

// ---- The field list svid ------------------------------------------------------------------
enum SearchField : int {
    FieldNafn = 0,
    FieldHeimili = 1,
    FieldPostnumer = 2,
    FieldKennitala = 3,
    FieldHopur = 4,
    FieldNumer = 5,
    FieldSimanumer = 6,
    FieldTilvisun = 7,
};
// "Nafn", "Heimili", "Póstnúmer", "Kennitala", "Hópur", "Númer", "Símanúmer", "Tilvísun".
QStringList searchFieldCaptions();
// The patient-table field of a search field (empty for the phones).
QString searchFieldColumn(int field);
// The field guess on leaving the search box (strengurExit); field -1 counts as "Nafn".
int strengurExit(const QString &text, int field);

// ---- Result rows --------------------------------------------------------------------------
struct PatientRow {
    int number = 0;
    QString name;
    QString address;
    QString postcode;
    QString kennitala;
};
inline constexpr int kPatientsListRows = 96;

struct SearchResult {
    int count = 0; // every match
    QList<PatientRow> rows; // at most kPatientsListRows, in order
    int single = -1; // the match's number when count is 1
    QString error; // a store failure (count is then 0)
};

// "Alls fannst 21 sjúklingur" / "Alls fundust 150 sjúklingar".
QString Count_text(int count);

// A prefix match on a text field in the Icelandic order: text <= field <= text + "öö", the start
// in small letters so that the letter case of the text does not matter (prefixRange).
Filter Prefix_filter(const QString &field, const QString &text);

// The text a search looks for: what can be seen of the text typed (Visible_text), trimmed.
// Empty with *refusal set when the text typed held only characters that cannot be seen.
QString Search_text(const QString &typed, QString *refusal);

// HefjaLeitR: the patients within the filter (when not empty) and the range on namex (when
// either end is given), in name order: the count, and the first 96 rows when there are several.
SearchResult HefjaLeitR(TDataForm &data, const Filter &filter, const QString &rangeStart, const QString &rangeEnd);
// Hefja_nafnaleit: the flexible name search through Leit.DB. The count is every patient found;
// rows are the first 96, each read from the patient table (a patient missing there shows the
// index entry's name alone, and is logged).
SearchResult Hefja_nafnaleit(TDataForm &data, const QString &text);

// ---- SaekjaClick --------------------------------------------------------------------------
struct SaekjaInput {
    QString text; // strengur
    int field = -1; // svid (-1: none chosen, counts as "Nafn")
    // The field guess of leaving the search box is still to be made: the text changed since the
    // box was left and the user has not chosen a field since. The search makes it first.
    bool guessField = true;
    bool period = false; // FStimabil
    QString from, to; // Fsfra, Fstil in the Day_text form
};

struct SearchOptions {
    bool flexSearch = false; // Options/Flex_search
    bool phoneDash = true; // M_phonedash
};

struct SaekjaOutcome {
    enum Action {
        Stopped, // an input error was shown; nothing searched
        Nothing, // no match (the not-found text was shown)
        OpenOne, // exactly one match: open openNumber
        ShowList, // several: rows to list, focus the list
        NewPatient, // a kennitala without a match and the user wants a new patient
    };
    Action action = Nothing;
    QString boxText; // the text to put back into strengur
    int field = FieldNafn; // the field searched
    int openNumber = -1;
    SearchResult result;
    QString statusText; // the count text (several) and the duration
    QString newKennitala; // NewPatient: Kt_hyphenate of the text when valid, else empty
    QString notFoundText;
    bool focusPeriodBox = false;
};

class PatientSearch {
public:
    explicit PatientSearch(TDataForm &data) : m_data(data) {}

    // Step 3's closing of the open patient (as "Loka stofnupplýsingum sjúklings"); false when
    // the patient stays open (its changes could not be saved and the user keeps them): the
    // search stops there (action Stopped).
    std::function<bool()> closeOpenPatient;
    // Stores the field as "Leitarsvið" of Defaults.
    std::function<void(int field)> storeSearchField;

    SaekjaOutcome SaekjaClick(const SaekjaInput &input, const SearchOptions &options);

private:
    TDataForm &m_data;
};

// ---- The search window TSaekjaSForm -------------------------------------------------------
// Fields "nafn", "heimili", "póstnúmer", "kennitala", "hópur", "númer" in this order.
struct SaekjaSInput {
    QString text;
    int field = 0; // 0..5 of the window's list
    bool period = false;
    QString from, to;
};
// What the browse list is to show: filter, or the name range, and the title.
struct BrowseQuery {
    Filter filter;
    QString rangeStart, rangeEnd; // on namex; both empty: no range
    bool useRange = false;
    int number = -1; // the "númer" field: the patient by number (-1 none)
    bool invalidNumber = false;
    QString refusal; // a text the search refuses: shown instead of searching
};
// The window's search as a query for the browse list.
BrowseQuery saekjaSQuery(const SaekjaSInput &input);

// ---- The browse list's cache ---------------------------------------------------------------
// A ring of at most 70 records (row number, patient number, name, address) over the rows of a
// query in name order, loaded around the row wanted, each load its own unit of work reading
// at most 70 records (the store seeks to the first by its position).
struct BrowseRow {
    int row = 0; // 1-based
    int number = 0;
    QString name;
    QString address;
};

class BrowseCache {
public:
    static constexpr int kSize = 70;
    explicit BrowseCache(TDataForm &data) : m_data(data) {}

    // Counts the matches of the query (its own unit of work) and empties the ring.
    int start(const BrowseQuery &query, QString *error = nullptr);
    int count() const { return m_count; }
    // The record of a row (1-based), loading the ring around it when needed; nullptr when out
    // of range or the store failed.
    const BrowseRow *row(int row);
    // The number of a match when count() is 1 (or -1).
    int single() const { return m_single; }
    // The rows covered now (first, last; 0, -1 when empty) and how many loads were made.
    int first() const { return m_first; }
    int last() const { return m_last; }
    int loads() const { return m_loads; }
    // Records read from the store since start(): a load reads the rows it keeps and no others.
    int recordsRead() const { return m_read; }
    int cached() const { return int(m_ring.size()); }

private:
    bool loadFrom(int startRow, int rows);
    bool extendTo(int wanted);
    std::unique_ptr<Table> openQuery();
    TDataForm &m_data;
    BrowseQuery m_query;
    int m_count = 0;
    int m_single = -1;
    int m_first = 0, m_last = -1;
    int m_loads = 0;
    int m_read = 0;
    std::vector<BrowseRow> m_ring; // kSize slots; row r lives at (r - 1) % kSize
};

} // namespace glimra
