/*
 * Runs a phone book table that is searched by name. Each public command takes a UnitOfWork lock,
 * opens a fresh table through phoneTable on index namex, does its read or write, and closes the
 * table. phoneTable narrows the range to the remembered name's prefix. The whole search state is
 * m_name, m_count and m_position. Saekja sets all three, move shifts the position, Geyma and Eyda
 * recount and clamp the position, and Nytt zeroes count and position. readAt and countRange open
 * their own tables inside the caller's unit of work. phoneBookPages stands apart and lays out the
 * list from all into printable pages.
 */
#include "patients/phonebook.h"

#include "datastore/fields.h"
#include "foundation/dates.h"
#include "foundation/texthelpers.h"
#include "patients/unitofwork.h"

namespace glimra {

namespace {
namespace sim = db::simar;

// Returns an open table on index namex, or nullptr with *error set. error must not be null,
// because the closed-database case writes through it. An empty name leaves the whole table in
// range.
std::unique_ptr<Table> phoneTable(TDataForm &data, const QString &name, QString *error)
{
    auto t = patientsTable(data, sim::table);
    if (!t) {
        *error = QStringLiteral("Gagnagrunnurinn er ekki opinn.");
        return nullptr;
    }
    // The && chain stops at the first failure, which leaves its own message in *error.
    if (!t->setIndexName(sim::ix::namex, error) || !t->open(error))
        return nullptr;
    if (!name.isEmpty()) {
        // Narrows the table to the start and end keys that prefixRange derives from the name.
        const PrefixRange r = prefixRange(name);
        t->setRange({ r.start }, { r.end });
    }
    return t;
}

PhoneBookEntry entryOf(const Table &t) { return { t.text(sim::Name), t.text(sim::Tel), t.text(sim::Texti) }; }

// Stores the three fields trimmed. The chain stops at the first failing setValue, and that
// setValue's message stays in *error.
bool setEntry(Table &t, const PhoneBookEntry &e, QString *error)
{
    return t.setValue(sim::Name, e.name.trimmed(), error) && t.setValue(sim::Tel, e.tel.trimmed(), error)
        && t.setValue(sim::Texti, e.text.trimmed(), error);
}

const QString kLocked = QStringLiteral("Gagnagrunnurinn er læstur.");
} // namespace

QString PhoneBook::positionText() const
{
    // At position 2 of 5 this gives "2/5". With no search it gives "0/0".
    return QString::number(m_position) + QLatin1Char('/') + QString::number(m_count);
}

int PhoneBook::countRange(QString *error)
{
    auto t = phoneTable(m_data, m_name, error);
    if (!t)
        return -1;
    // The count covers only the range set by phoneTable, so it counts the entries matching m_name,
    // or every entry when m_name is empty.
    const int n = t->recordCount(error);
    t->close();
    return n;
}

bool PhoneBook::readAt(int position, PhoneBookEntry *out, QString *error)
{
    auto t = phoneTable(m_data, m_name, error);
    if (!t)
        return false;
    // Table positions are 0-based and m_position is 1-based, so position 1 reads record 0. A move
    // that fails without a table error returns false and leaves *error untouched.
    if (!t->moveToPosition(position - 1)) {
        if (t->failed())
            *error = t->lastError();
        return false;
    }
    *out = entryOf(*t);
    t->close();
    return true;
}

int PhoneBook::Saekja(const QString &name, PhoneBookEntry *shown, QString *error)
{
    *shown = PhoneBookEntry {};
    // The state is reset before the lock is taken, so any failure below leaves no search and
    // hasSearch() returns false.
    m_name = name.trimmed();
    m_count = 0;
    m_position = 0;
    UnitOfWork unit(m_data);
    if (!unit.locked()) {
        *error = kLocked;
        return -1;
    }
    const int n = countRange(error);
    if (n < 0)
        return -1;
    // When there are entries, the first is read into *shown. An empty result returns 0 with *shown
    // blank.
    if (n > 0 && !readAt(1, shown, error))
        return -1;
    unit.commit();
    // Count and position are stored only after every step has succeeded.
    m_count = n;
    m_position = n > 0 ? 1 : 0;
    return n;
}

bool PhoneBook::move(int step, PhoneBookEntry *shown, QString *error)
{
    const int to = m_position + step;
    // Bounds are checked before locking. From position 1, a step of -1 gives 0 and returns false
    // without touching *error.
    if (m_count <= 0 || to < 1 || to > m_count)
        return false;
    UnitOfWork unit(m_data);
    if (!unit.locked()) {
        *error = kLocked;
        return false;
    }
    if (!readAt(to, shown, error))
        return false;
    unit.commit();
    m_position = to;
    return true;
}

void PhoneBook::Nytt()
{
    m_count = 0;
    m_position = 0;
}

bool PhoneBook::Geyma(const PhoneBookEntry &entry, PhoneBookEntry *shown, QString *error)
{
    *shown = PhoneBookEntry {};
    UnitOfWork unit(m_data);
    if (!unit.locked()) {
        *error = kLocked;
        return false;
    }
    // With a search, the entry at m_position is overwritten. Without one, a record is appended to
    // the unfiltered table and count and position stay at 0.
    if (hasSearch()) {
        auto t = phoneTable(m_data, m_name, error);
        if (!t)
            return false;
        if (!t->moveToPosition(m_position - 1)) {
            *error = t->failed() ? t->lastError() : QStringLiteral("Færslan finnst ekki lengur í símaskránni.");
            return false;
        }
        if (!t->edit(error) || !setEntry(*t, entry, error) || !t->post(error))
            return false;
        t->close();
        // The entry may have moved out of the search or within it: show what is now there.
        const int n = countRange(error);
        if (n < 0)
            return false;
        m_count = n;
        // The clamp keeps the position inside the new count. At 3 of 3, if the edited name leaves
        // the range, the recount gives 2, so position 2 is shown. A count of 0 shows nothing.
        m_position = qMin(m_position, n);
        if (m_position > 0 && !readAt(m_position, shown, error))
            return false;
    } else {
        auto t = phoneTable(m_data, QString(), error);
        if (!t)
            return false;
        if (!t->append(error) || !setEntry(*t, entry, error) || !t->post(error))
            return false;
        t->close();
    }
    return unit.commit();
}

bool PhoneBook::Eyda(PhoneBookEntry *shown, QString *error)
{
    *shown = PhoneBookEntry {};
    // Without a search there is nothing to delete, so false is returned with *error unchanged.
    if (!hasSearch())
        return false;
    UnitOfWork unit(m_data);
    if (!unit.locked()) {
        *error = kLocked;
        return false;
    }
    auto t = phoneTable(m_data, m_name, error);
    if (!t)
        return false;
    if (!t->moveToPosition(m_position - 1)) {
        *error = t->failed() ? t->lastError() : QStringLiteral("Færslan finnst ekki lengur í símaskránni.");
        return false;
    }
    if (!t->deleteRecord(error))
        return false;
    t->close();
    const int n = countRange(error);
    if (n < 0)
        return false;
    m_count = n;
    // This is the same clamp as in Geyma. Deleting the last of 4 entries at position 4 leaves 3
    // entries and shows entry 3.
    m_position = qMin(m_position, n);
    if (m_position > 0 && !readAt(m_position, shown, error))
        return false;
    return unit.commit();
}

bool PhoneBook::all(QList<PhoneBookEntry> *out, QString *error)
{
    out->clear();
    UnitOfWork unit(m_data);
    if (!unit.locked()) {
        *error = kLocked;
        return false;
    }
    auto t = phoneTable(m_data, QString(), error);
    if (!t)
        return false;
    // Walks the whole table in index order. A false from next() ends the loop either at the end or
    // on an error, and failed() tells the two apart.
    for (bool more = t->first(); more; more = t->next())
        out->append(entryOf(*t));
    if (t->failed()) {
        *error = t->lastError();
        // A failed read returns no partial list.
        out->clear();
        return false;
    }
    t->close();
    return unit.commit();
}

QList<QStringList> phoneBookPages(
    const QList<PhoneBookEntry> &entries, const QString &practitioner, int today, int pageLength)
{
    // perPage counts the four heading lines as well. With pageLength 60 it is 56, which leaves
    // room for 52 entries. Any pageLength below 10 still gives 6 lines, that is two entries.
    const int perPage = qMax(6, pageLength - 4); // the heading's four lines and at least one entry
    QList<QStringList> pages;
    QStringList page;
    auto startPage = [&] {
        page.clear();
        // The page number is read from pages.size() before this page is appended, so the first
        // page is numbered 1.
        page << Pad_right(practitioner + QStringLiteral(" - Símaskrá ") + Day_text_dd_mm_yyyy(today), 60)
                + Pad_left(QStringLiteral("síða ") + QString::number(pages.size() + 1), 30);
        page << Pad_right(QStringLiteral("Nafn"), 31) + Pad_right(QStringLiteral("Símar"), 31)
                + Pad_right(QStringLiteral("Texti"), 30);
        page << QString();
        page << QString(90, QLatin1Char('-'));
    };
    startPage();
    for (const PhoneBookEntry &e : entries) {
        // A new page is started only when one more entry has to be placed, so no empty trailing
        // page is made. An empty entries list still yields one page of headings.
        if (page.size() >= perPage) {
            pages << page;
            startPage();
        }
        page << Pad_right(e.name, 31) + Pad_right(e.tel, 31) + Pad_right(e.text, 30);
    }
    pages << page;
    return pages;
}

} // namespace glimra
