/*
 * Turns what is typed into the search box into a patient search against the patient table, and
 * also keeps a paged cache for the search window's browse list. SaekjaClick cleans the text,
 * guesses the field with strengurExit, checks the period and closes the open patient through its
 * callbacks. It then runs one of three searches: the flexible name search (Hefja_nafnaleit), a
 * search by patient number, or the filtered search HefjaLeitR. From the result it picks the next
 * action. Each store access runs inside its own UnitOfWork, and its result is committed only after
 * the tables are closed. BrowseCache builds its rows from the query that saekjaSQuery makes and
 * reloads them around the row asked for.
 */
#include "patients/search.h"

#include "datastore/dataform.h"
#include "foundation/dates.h"
#include "foundation/eventlog.h"
#include "foundation/kennitala.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "patients/unitofwork.h"

namespace glimra {

namespace {
const QString kPatient = QStringLiteral("Patient.DB");
// What a result row shows: a search reads only these of the patient's hundred-odd fields.
const QStringList kRowFields = { QStringLiteral("punique"), QStringLiteral("name"), QStringLiteral("address0"),
    QStringLiteral("postcode"), QStringLiteral("id") };

// Reads the table's current record. Every field read here is in kRowFields, because the tables are
// set to read only those fields, so the two lists must change together.
PatientRow rowOf(const Table &t)
{
    PatientRow r;
    r.number = t.integer(QStringLiteral("punique"));
    r.name = t.text(QStringLiteral("name"));
    r.address = t.text(QStringLiteral("address0"));
    r.postcode = t.text(QStringLiteral("postcode"));
    r.kennitala = t.text(QStringLiteral("id"));
    return r;
}

// Accepts a space, the ASCII letters and the Icelandic letters listed below. A digit, hyphen or
// dot makes a text no longer "only letters", so "Jón 3" does not count.
bool isSearchLetter(QChar c)
{
    if (c == u' ')
        return true;
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return true;
    static const QString icelandic = QStringLiteral("ÁÆÉÍÐÓÖÚÝÞáæéíðóöúýþ");
    return icelandic.contains(c);
}
} // namespace

// The captions follow the SearchField values 0 to 7 in order, so the list index is the field.
QStringList searchFieldCaptions()
{
    return { QStringLiteral("Nafn"), QStringLiteral("Heimili"), QStringLiteral("Póstnúmer"),
        QStringLiteral("Kennitala"), QStringLiteral("Hópur"), QStringLiteral("Númer"), QStringLiteral("Símanúmer"),
        QStringLiteral("Tilvísun") };
}

// The default covers FieldNafn and any value out of range. The phones have no single column
// because SaekjaClick searches three phone columns itself.
QString searchFieldColumn(int field)
{
    switch (field) {
    case FieldHeimili:
        return QStringLiteral("address0");
    case FieldPostnumer:
        return QStringLiteral("postcode");
    case FieldKennitala:
        return QStringLiteral("id");
    case FieldHopur:
        return QStringLiteral("pgroup");
    case FieldNumer:
        return QStringLiteral("punique");
    case FieldSimanumer:
        return QString();
    case FieldTilvisun:
        return QStringLiteral("reference");
    default:
        return QStringLiteral("name");
    }
}

// Each step below may override the ones before it, so their order decides the guess. For example,
// "123" typed with Nafn becomes Numer at the digit step; the letter step would send it back to
// Nafn, but only for a text made of letters and spaces.
int strengurExit(const QString &text, int field)
{
    if (field < 0)
        field = FieldNafn;
    // An empty text keeps the field as given (after the -1 rule).
    if (text.isEmpty())
        return field;
    if (Looks_like_id(text))
        field = FieldKennitala;
    // This step is skipped for Postnumer, so a postcode such as "101" chosen by the user stays a
    // postcode search.
    if (field != FieldNumer && field != FieldPostnumer && text.size() >= 1 && text.size() <= 5) {
        bool digits = true;
        for (QChar c : text)
            digits = digits && c >= u'0' && c <= u'9';
        if (digits)
            field = FieldNumer;
    }
    // A text of letters and spaces cannot be a postcode, kennitala, number or phone, so it falls
    // back to Nafn. Heimili, Hopur and Tilvisun keep the user's choice here.
    if (field == FieldPostnumer || field == FieldKennitala || field == FieldNumer || field == FieldSimanumer) {
        bool letters = true;
        for (QChar c : text)
            letters = letters && isSearchLetter(c);
        if (letters)
            field = FieldNafn;
    }
    if (field != FieldHeimili && Ends_with_number(text))
        field = FieldHeimili;
    if (field != FieldSimanumer && Phone_valid(text))
        field = FieldSimanumer;
    return field;
}

// Number_word picks the singular or plural wording from the count, both for the verb and for the
// noun.
QString Count_text(int count)
{
    return Number_word(count, QStringLiteral("Alls fannst"), QStringLiteral("Alls fundust")) + u' '
        + QString::number(count) + u' '
        + Number_word(count, QStringLiteral("sjúklingur"), QStringLiteral("sjúklingar"));
}

// Both bounds come from prefixRange and are added as two bound terms (field >= start AND field <=
// end). The text never becomes part of a query string.
Filter Prefix_filter(const QString &field, const QString &text)
{
    const PrefixRange r = prefixRange(text);
    Filter f;
    f.where(field, FilterOp::Ge, r.start).where(field, FilterOp::Le, r.end);
    return f;
}

// A blank typed text gives an empty result with no refusal. The refusal is set only when something
// was typed but none of it can be seen, and only when the refusal pointer is given.
QString Search_text(const QString &typed, QString *refusal)
{
    const QString text = Visible_text(typed).trimmed();
    if (text.isEmpty() && !typed.trimmed().isEmpty() && refusal)
        *refusal = QStringLiteral("Leitartextinn inniheldur engin sýnileg tákn.");
    return text;
}

// The filter is applied only when it is not empty. Rows come in namex order, and the first page is
// sized to hold exactly the rows the list shows.
SearchResult HefjaLeitR(TDataForm &data, const Filter &filter, const QString &rangeStart, const QString &rangeEnd)
{
    SearchResult r;
    UnitOfWork unit(data);
    if (!unit.locked()) {
        r.error = QStringLiteral("Gagnagrunnurinn er læstur.");
        return r;
    }
    auto t = patientsTable(data, kPatient);
    if (!t) {
        r.error = QStringLiteral("Gagnagrunnurinn er ekki opinn.");
        return r;
    }
    t->setFieldsToRead(kRowFields);
    t->setFilter(filter);
    t->setFiltered(!filter.isEmpty());
    t->setIndexName(QStringLiteral("namex"));
    t->setPageSizes(kPatientsListRows, 1000);
    if (!t->open(&r.error))
        return r;
    if (!rangeStart.isEmpty() || !rangeEnd.isEmpty())
        t->setRange({ rangeStart }, { rangeEnd });
    // A count of zero or less returns with count 0 and no rows, keeping any error the count
    // reported.
    const int count = t->recordCount(&r.error);
    if (count <= 0) {
        t->close();
        unit.commit();
        return r;
    }
    r.count = count;
    // Stop at the list's last row: stepping past it would read the next page for nothing.
    for (bool more = t->first(); more; more = r.rows.size() < kPatientsListRows && t->next())
        r.rows << rowOf(*t);
    if (t->failed()) {
        // The rows could not all be read: an error, never a shorter list.
        r = SearchResult();
        r.error = t->lastError();
        return r;
    }
    // single is set only when there is exactly one match, so callers can open that patient
    // directly.
    if (count == 1 && !r.rows.isEmpty())
        r.single = r.rows.first().number;
    t->close();
    unit.commit();
    return r;
}

// One patient can have several Leit.DB entries, so entries are counted once each by Uniq. The
// count is the number of distinct patients, while the rows stop at kPatientsListRows.
SearchResult Hefja_nafnaleit(TDataForm &data, const QString &text)
{
    SearchResult r;
    UnitOfWork unit(data);
    if (!unit.locked()) {
        r.error = QStringLiteral("Gagnagrunnurinn er læstur.");
        return r;
    }
    auto pat = patientsTable(data, kPatient);
    auto leit = patientsTable(data, QStringLiteral("Leit.DB"));
    if (!pat || !leit) {
        r.error = QStringLiteral("Gagnagrunnurinn er ekki opinn.");
        return r;
    }
    pat->setFieldsToRead(kRowFields);
    // Patients are read one at a time by key, so a page of one record is enough.
    pat->setPageSizes(1, 1);
    leit->setFieldsToRead({ QStringLiteral("Name"), QStringLiteral("Uniq") });
    leit->setIndexName(QStringLiteral("Name"));
    leit->setPageSizes(128, 256); // the matches end where the names stop beginning with the text
    if (!pat->open(&r.error) || !leit->open(&r.error))
        return r;
    // Only the first n characters of each index name are compared, both in lower case.
    const QString wanted = text.toLower();
    const qsizetype n = wanted.size();
    QSet<int> seen;
    // findNearest places the cursor at the first entry not before the text. An empty text searches
    // nothing and gives count 0.
    if (!wanted.isEmpty() && leit->findNearest({ text }, &r.error)) {
        for (; !leit->eof(); leit->next()) {
            const QString name = leit->text(QStringLiteral("Name"));
            // The index is in name order without regard to case: the matches are contiguous,
            // and the first entry that does not begin with the text ends them.
            if (name.left(n).toLower() != wanted)
                break;
            const int uniq = leit->integer(QStringLiteral("Uniq"));
            // Duplicates are skipped before the row limit, so a repeated patient never uses up a
            // list row or adds to the count.
            if (seen.contains(uniq))
                continue;
            seen.insert(uniq);
            // Past the row limit the loop keeps scanning, only to count patients; it reads no more
            // patient records.
            if (r.rows.size() >= kPatientsListRows)
                continue;
            if (pat->findKey({ uniq }, &r.error)) {
                r.rows << rowOf(*pat);
            } else if (pat->failed()) {
                break;
            } else {
                PatientRow row;
                row.number = uniq;
                row.name = name;
                r.rows << row;
                Log_very_detailed(
                    QStringLiteral("Flex_search"), QStringLiteral("Fann ekki:  uniq=%1 nafn = %2").arg(uniq).arg(name));
            }
        }
    }
    if (leit->failed() || pat->failed()) {
        // The index or a patient could not be read: an error, never a shorter list.
        const QString error = r.error.isEmpty() ? (leit->failed() ? leit->lastError() : pat->lastError()) : r.error;
        r = SearchResult();
        r.error = error;
        return r;
    }
    leit->close();
    r.count = int(seen.size());
    // A single match is looked up again by key. If the patient record is missing, single becomes
    // -1 and SaekjaClick shows the list instead of opening it. If the read failed, count and rows
    // are cleared.
    if (r.count == 1) {
        r.single = r.rows.first().number;
        if (!pat->findKey({ r.single }, &r.error)) {
            if (pat->failed()) {
                r.count = 0;
                r.rows.clear();
            } else {
                Show_info(QStringLiteral("Fann ekki: ") + QString::number(r.single));
            }
            r.single = -1;
        }
    }
    pat->close();
    unit.commit();
    return r;
}

// ---- SaekjaClick ------------------------------------------------------------------------------

SaekjaOutcome PatientSearch::SaekjaClick(const SaekjaInput &input, const SearchOptions &options)
{
    SaekjaOutcome out;
    // 1. The text (what can be seen of it); a kennitala is searched in its stored, hyphenated form.
    QString refusal;
    QString text = Search_text(input.text, &refusal);
    if (!refusal.isEmpty()) {
        Show_error(refusal);
        out.action = SaekjaOutcome::Stopped;
        return out;
    }
    // Only a valid ten-character kennitala is hyphenated; any other text is searched as typed.
    if (text.size() == 10 && Kt_valid(text))
        text = Kt_hyphenate(text);
    out.boxText = text;
    // The field guess of leaving the search box, whichever way the search was started (Enter in
    // the box, the button, a shortcut): a kennitala, number or phone is found with "Nafn" chosen.
    const int field = input.guessField ? strengurExit(text, input.field) : qMax(int(FieldNafn), input.field);
    out.field = field;

    // 2. The period needs both dates.
    int fromDay = 0, toDay = 0;
    if (input.period) {
        const Result<int> from = Day_from_day_text(input.from);
        const Result<int> to = Day_from_day_text(input.to);
        // Both dates must be filled in and readable. Otherwise the search stops and focus goes to
        // the period box.
        if (input.from.trimmed().isEmpty() || input.to.trimmed().isEmpty() || !from.ok() || !to.ok()) {
            Show_error(QStringLiteral("Vinsamlega tilgreindu tímabil fyrir leitina!"));
            out.action = SaekjaOutcome::Stopped;
            out.focusPeriodBox = true;
            return out;
        }
        fromDay = *from;
        toDay = *to;
    }

    // 3. Close the open patient; remember the field; start the clock.
    if (closeOpenPatient && !closeOpenPatient()) {
        out.action = SaekjaOutcome::Stopped;
        return out;
    }
    // Both callbacks are optional. The field is stored only once the open patient has been closed.
    if (storeSearchField)
        storeSearchField(field);
    // The clock starts after the patient is closed, so the duration shown covers the search alone.
    const qint64 started = appClock().ticks();
    out.notFoundText = QStringLiteral("Enginn sjúklingur fannst!");

    SearchResult result;
    bool searched = false;
    // 4. The flexible name search.
    if (field == FieldNafn && options.flexSearch) {
        // A flexible search that finds nothing counts as not searched, so a name search falls
        // through to the prefix search in step 7, which replaces this result.
        result = Hefja_nafnaleit(m_data, text);
        searched = result.count > 0;
        if (!searched)
            Log_very_detailed(
                QStringLiteral("Flex_search"), text + QStringLiteral(": Ekkert fannst, venjuleg leit framkvæmd"));
        else
            out.statusText = Count_text(result.count);
    }
    if (!searched && field == FieldNumer) {
        // 5. By number.
        searched = true;
        // Only the first space-separated word is parsed, so "123 Jón" looks for number 123.
        const QString head = text.section(u' ', 0, 0);
        bool ok = false;
        const int number = head.toInt(&ok);
        if (!ok) {
            out.notFoundText = QStringLiteral("Ógilt númer");
        } else {
            UnitOfWork unit(m_data);
            auto t = patientsTable(m_data, kPatient);
            if (!unit.locked()) {
                result.error = QStringLiteral("Gagnagrunnurinn er læstur.");
            } else if (t && t->open(&result.error) && t->findKey({ number }, &result.error)) {
                result.count = 1;
                result.single = number;
                result.rows << rowOf(*t);
            } else if (result.error.isEmpty()) {
                out.notFoundText = QStringLiteral("Sjúklingur fannst ekki");
            }
            if (t)
                t->close();
            unit.commit();
        }
    } else if (!searched && field == FieldSimanumer) {
        // 6. The phones: mobile first, then home, then work.
        searched = true;
        // The phone is put into the stored display form (with or without the dash, per options)
        // and matched exactly.
        const QString number = Phone_display(text, options.phoneDash);
        // Columns are tried in order and the first one with any match wins; the later columns are
        // not searched.
        for (const char *column : { "gsm", "hphone", "wphone" }) {
            Filter f;
            f.where(QString::fromLatin1(column), FilterOp::Eq, number);
            result = HefjaLeitR(m_data, f, QString(), QString());
            if (result.count > 0)
                break;
        }
        // No count text for a single match, because that patient is opened directly.
        if (result.count > 1)
            out.statusText = Count_text(result.count);
    } else if (!searched) {
        // 7. A prefix match on the field, optionally within the period of the last visit.
        Filter f = Prefix_filter(searchFieldColumn(field), text);
        if (input.period) {
            // The period is half-open: the from day is included and the to day is not.
            f.where(QStringLiteral("last_date"), FilterOp::Ge, fromDay);
            f.where(QStringLiteral("last_date"), FilterOp::Lt, toDay);
        }
        QStringList terms;
        // Each term's op is looked up by its integer value, so this table must follow FilterOp's
        // order.
        static const char *ops[] = { "=", "<>", "<", "<=", ">", ">=" };
        for (const FilterTerm &t : f.terms)
            terms << QStringLiteral("(%1 %2 %3)").arg(t.field, QLatin1String(ops[int(t.op)]), t.value.toString());
        Log_very_detailed(QStringLiteral("Almenn leit"), QStringLiteral("f=") + terms.join(QStringLiteral(" AND ")));
        result = HefjaLeitR(m_data, f, QString(), QString());
        Log_very_detailed(QStringLiteral("Almenn leit"), QStringLiteral("c=") + QString::number(result.count));
        if (result.count > 1)
            out.statusText = Count_text(result.count);
    }

    // 8. The duration.
    out.statusText += QStringLiteral("  Leitin tók ") + Duration_text(appClock().ticks() - started);
    out.result = result;

    // 9. What follows.
    if (!result.error.isEmpty()) {
        // A store error takes precedence over every other outcome, even when rows were read.
        Show_error(result.error);
        out.action = SaekjaOutcome::Nothing;
    } else if (result.count == 1 && result.single > 0) {
        // single > 0 is checked because a flexible search whose one patient is missing leaves
        // single at -1; that case falls to ShowList.
        out.action = SaekjaOutcome::OpenOne;
        out.openNumber = result.single;
    } else if (result.count >= 1) {
        out.action = SaekjaOutcome::ShowList;
    } else if (field != FieldKennitala) {
        Show_error(out.notFoundText);
        out.action = SaekjaOutcome::Nothing;
    } else if (Ask_warning(out.notFoundText + QStringLiteral("\r\n")
                   + QStringLiteral("Viltu stofna nýjan sjúkling með þessari kennitölu?"))) {
        out.action = SaekjaOutcome::NewPatient;
        // A guessed kennitala that is not valid still gives NewPatient, but with an empty
        // newKennitala.
        if (Kt_valid(text))
            out.newKennitala = Kt_hyphenate(text);
    } else {
        out.action = SaekjaOutcome::Nothing;
    }
    return out;
}

// ---- The search window ------------------------------------------------------------------------

BrowseQuery saekjaSQuery(const SaekjaSInput &input)
{
    // Indexed by the window's field 0..5, matching the first six SearchField columns.
    static const char *columns[] = { "name", "address0", "postcode", "id", "pgroup", "punique" };
    BrowseQuery q;
    const QString text = Search_text(input.text, &q.refusal);
    if (!q.refusal.isEmpty())
        return q;
    // A field out of range is clamped, so for example 9 becomes 5 (number) and -1 becomes 0
    // (name).
    const int field = qBound(0, input.field, 5);
    if (field == 5) {
        bool ok = false;
        const int n = text.section(u' ', 0, 0).toInt(&ok);
        // An unreadable number gives number -1 and invalidNumber, and BrowseCache::start then
        // returns 0 without touching the store.
        q.number = ok ? n : -1;
        q.invalidNumber = !ok;
        return q;
    }
    // A filter is used for every field but the name, and for the name when a period is given. The
    // plain name search uses a namex key range instead.
    if (input.period || field != 0) {
        q.filter = Prefix_filter(QString::fromLatin1(columns[field]), text);
        if (input.period) {
            const Result<int> from = Day_from_day_text(input.from);
            const Result<int> to = Day_from_day_text(input.to);
            // An unreadable date becomes day 0 rather than being refused.
            q.filter.where(QStringLiteral("last_date"), FilterOp::Ge, from.valueOr(0));
            q.filter.where(QStringLiteral("last_date"), FilterOp::Lt, to.valueOr(0));
        }
    } else if (!text.isEmpty()) {
        const PrefixRange r = prefixRange(text);
        q.useRange = true;
        q.rangeStart = r.start;
        q.rangeEnd = r.end;
    }
    return q;
}

// ---- The browse list's cache ------------------------------------------------------------------

std::unique_ptr<Table> BrowseCache::openQuery()
{
    // start and loadFrom both open through here, so the count and the row positions come from the
    // same query and order.
    auto t = patientsTable(m_data, kPatient);
    if (!t)
        return nullptr;
    // A number query reads by the primary key range number..number, with no named index.
    if (m_query.number >= 0 || m_query.invalidNumber) {
        t->setIndexName(QString());
        t->setRange({ m_query.number }, { m_query.number });
    } else {
        t->setFilter(m_query.filter);
        t->setFiltered(!m_query.filter.isEmpty());
        t->setIndexName(QStringLiteral("namex"));
        if (m_query.useRange)
            t->setRange({ m_query.rangeStart }, { m_query.rangeEnd });
    }
    t->setFieldsToRead(kRowFields);
    // The first page holds kSize records, the most that one load reads.
    t->setPageSizes(kSize, 1000);
    if (!t->open())
        return nullptr;
    return t;
}

int BrowseCache::start(const BrowseQuery &query, QString *error)
{
    m_query = query;
    // The ring always has kSize slots; a slot's row value of 0 marks it as unfilled.
    m_ring.assign(kSize, BrowseRow());
    m_first = 0;
    m_last = -1;
    m_count = 0;
    m_read = 0;
    m_single = -1;
    if (query.invalidNumber)
        return 0;
    UnitOfWork unit(m_data);
    // A failed lock returns 0 without setting *error.
    if (!unit.locked())
        return 0;
    auto t = openQuery();
    if (!t) {
        if (error)
            *error = QStringLiteral("Gagnagrunnurinn er ekki opinn.");
        return 0;
    }
    // A negative count is clamped to 0.
    m_count = qMax(0, t->recordCount(error));
    if (m_count == 1 && t->first())
        m_single = t->integer(QStringLiteral("punique"));
    t->close();
    unit.commit();
    return m_count;
}

bool BrowseCache::loadFrom(int startRow, int rows)
{
    // Reads rows startRow .. startRow + rows - 1 into their slots of the ring: the store goes to
    // the first row wanted by its position, without reading the rows before it.
    startRow = qMax(1, startRow);
    // The end is clipped to the count. For example, with 100 rows, startRow 90 and rows 70, only
    // rows 90..100 are read.
    const int endRow = qMin(m_count, startRow + rows - 1);
    if (endRow < startRow)
        return false;
    UnitOfWork unit(m_data);
    if (!unit.locked())
        return false;
    auto t = openQuery();
    if (!t)
        return false;
    ++m_loads;
    // moveToPosition is zero-based while rows are one-based.
    bool ok = t->moveToPosition(startRow - 1);
    int r = startRow;
    for (; ok && r <= endRow; ++r) {
        ++m_read;
        // Row 71 lands in slot 0 and replaces row 1.
        BrowseRow &slot = m_ring[size_t((r - 1) % kSize)];
        slot.row = r;
        slot.number = t->integer(QStringLiteral("punique"));
        slot.name = t->text(QStringLiteral("name"));
        slot.address = t->text(QStringLiteral("address0"));
        // The cursor is advanced only between rows, so nothing past endRow is read.
        if (r < endRow)
            ok = t->next();
    }
    t->close();
    unit.commit();
    // True only when every row up to endRow was stored; a failed move or step leaves r at or below
    // endRow.
    return r > endRow;
}

bool BrowseCache::extendTo(int wanted)
{
    const bool empty = m_last < m_first;
    // This branch handles going backward when the wanted row is at most 60 rows before the ring.
    if (!empty && wanted < m_first && wanted >= m_first - 60) {
        // Backwards by the distance plus 50 rows, the newest rows at the end giving way, as far
        // as the ring holds them; a longer way back is a reload like a far jump.
        const int from = qMax(1, wanted - 50);
        // With m_first 200 and wanted 180, from is 130 and rows 130..199 are loaded. With wanted
        // 150, from is 100 and 100 rows exceed kSize, so the full reload below is used instead.
        if (m_first - from <= kSize) {
            if (!loadFrom(from, m_first - from))
                return false;
            m_first = from;
            // The ring holds kSize rows, so rows past from + kSize - 1 have been overwritten.
            m_last = qMin(m_last, from + kSize - 1);
            return true;
        }
    } else if (!empty && wanted >= m_first && wanted <= m_last + 10) {
        // Forwards by the distance plus 60 rows; the oldest rows at the front give way.
        const int from = m_last + 1;
        // With m_last 120 and wanted 115, 55 rows are loaded (121..175), m_last becomes 175 and
        // m_first at least 106.
        const int rows = qMin(kSize, wanted - m_last + 60);
        // The ring already ends at the last row, so there is nothing to load.
        if (from > m_count)
            return true;
        if (!loadFrom(from, rows))
            return false;
        m_last = qMin(m_count, from + rows - 1);
        m_first = qMax(m_first, m_last - kSize + 1);
        return true;
    }
    // Reload 70 rows starting 50 before the wanted row.
    const int start = m_count < kSize ? 1 : qBound(1, wanted - 50, m_count - kSize + 1);
    // The range is cleared before loading, so a failed load leaves the cache empty rather than
    // claiming rows it no longer holds.
    m_first = 0;
    m_last = -1;
    if (!loadFrom(start, kSize))
        return false;
    m_first = start;
    m_last = qMin(m_count, start + kSize - 1);
    return true;
}

const BrowseRow *BrowseCache::row(int row)
{
    if (row < 1 || row > m_count)
        return nullptr;
    const bool atEnd = m_last == m_count;
    // A load is also triggered within 10 rows of the ring's end unless the ring already ends at
    // the count. For example, with rows 1..70 of 500, asking for row 65 loads 71..125 and leaves
    // 56..125.
    if (m_last < m_first || row < m_first || (row > m_last - 10 && !(atEnd && row <= m_last))) {
        if (!extendTo(row))
            return nullptr;
    }
    if (row < m_first || row > m_last)
        return nullptr;
    const BrowseRow &slot = m_ring[size_t((row - 1) % kSize)];
    // The slot's row number is checked so that a slot holding another row, or never filled, is not
    // returned.
    return slot.row == row ? &slot : nullptr;
}

} // namespace glimra
