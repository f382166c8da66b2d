/*
 * DiaryBook holds one practitioner's diary week for the diary screens. It reads the week through
 * m_store into m_week, serves the shown day from it, and writes slots, holidays and SMS marks back
 * through m_store. After each write it reads the day again, so the screens show the store as it is
 * then. The cached week is reused only for the same week start and practitioner while the store's
 * stamp is unchanged, and refreshIfChanged polls that stamp. The weekLoaded, dayShown, repaint and
 * status signals tell the views when to redraw.
 */
#include "diary/diarybook.h"

#include "datastore/dataform.h"
#include "foundation/dates.h"
#include "foundation/eventlog.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "settings/settings.h"

namespace glimra::diary {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

DiaryBook::DiaryBook(TDataForm &data, Settings &settings, QObject *parent)
    : QObject(parent), m_data(data), m_settings(settings), m_store(data)
{
    readSchedulerSettings();
}

void DiaryBook::readSchedulerSettings()
{
    // The empty day is rebuilt from the new config, and the cached week is dropped so that days
    // read in the old layout are not served.
    m_config = SchedulerConfig::fromSettings(m_settings);
    m_empty = emptyDay(m_config);
    hreinsa();
}

// ---- Practitioners -----------------------------------------------------------------------------

QStringList DiaryBook::practitionerItems() const
{
    // The number of the last practitioner with a name that is not blank. When there is none it is
    // 1, so the list always has at least one entry.
    int highest = 1;
    for (int n = kPractitioners; n >= 1; --n)
        if (!m_settings.practitioner(n).Nafn.trimmed().isEmpty()) {
            highest = n;
            break;
        }
    QStringList items;
    for (int n = 1; n <= highest; ++n)
        items << QStringLiteral("%1: %2").arg(n).arg(m_settings.practitioner(n).Nafn);
    return items;
}

QString DiaryBook::practitionerName(int laekn) const
{
    // laekn is a 0-based index, while the settings number practitioners from 1. An index out of
    // range gives an empty name.
    return laekn >= 0 && laekn < kPractitioners ? m_settings.practitioner(laekn + 1).Nafn : QString();
}

quint32 DiaryBook::practitionerColour(int laekn) const
{
    // An index out of range gives white.
    return laekn >= 0 && laekn < kPractitioners ? m_settings.practitioner(laekn + 1).Litur : 0xFFFFFF;
}

// Clamped into 0..kPractitioners-1, so an out-of-range index selects the first or the last
// practitioner.
void DiaryBook::setLaekn(int laekn) { m_laekn = qBound(0, laekn, kPractitioners - 1); }

// ---- The day -------------------------------------------------------------------------------------

const DayBuffer &DiaryBook::day() const
{
    // Before any day is chosen, or while no week is loaded, the empty day of the current config is
    // served instead.
    if (m_day < 0 || m_week.weekStart < 0 || m_dow < 0 || m_dow > 6)
        return m_empty;
    return m_week.days[size_t(m_dow)];
}

QString DiaryBook::dateText() const { return m_day > 0 ? Day_text_weekday(m_day) : QString(); }

void DiaryBook::hreinsa()
{
    m_week = WeekBuffer();
    for (DayBuffer &d : m_week.days)
        d = emptyDay(m_config);
    m_booked = 0;
}

bool DiaryBook::loadweek(int dag)
{
    // m_dow is set before any read, so day() indexes the right day of whichever week ends up in
    // m_week. ws is the first day of the week.
    m_dow = dayOfWeek(dag);
    const int ws = dag - m_dow;
    // A failed stamp read does not trust the cache and falls through to read the week again.
    if (ws == m_week.weekStart && m_laekn == m_week.laekn) {
        // The cached week holds while the book's stamp is the one it was read with.
        const Result<qint64> now = m_store.stamp();
        if (now && *now == m_week.stamp) {
            emit weekLoaded();
            return true;
        }
    }
    Result<WeekBuffer> read = m_store.readWeek(m_config, ws, m_laekn);
    if (!read) {
        // After a failed read the cached week is cleared, so day() serves empty slots. An empty
        // error message means no message is shown.
        hreinsa();
        if (!read.error().isEmpty())
            Show_error(tr8("Gat ekki lesið dagbókina!\r\n\r\nVilla: \r\n") + read.error());
        return false;
    }
    m_week = std::move(read.value());
    emit weekLoaded();
    return true;
}

bool DiaryBook::lesadag(int dag)
{
    m_day = dag;
    const bool ok = loadweek(dag);
    // Counted even when the load failed, in which case the empty day gives 0.
    m_booked = day().bookedSlots();
    emit dayShown();
    return ok;
}

void DiaryBook::gefatima(int d, int laekn)
{
    if (laekn >= 0)
        setLaekn(laekn);
    // A d of 0 or below means today.
    lesadag(d > 0 ? d : Day_today());
}

// ---- Slots ---------------------------------------------------------------------------------------

SlotOpening DiaryBook::opnaSlot(int r)
{
    SlotOpening o;
    // Without a chosen day the user is told and NoDay is returned. A slot index out of range
    // returns the opening as it was default-built, with nothing shown.
    if (m_day < 0) {
        Show_error(tr8("Veldu fyrst dag!"));
        o.kind = SlotOpening::NoDay;
        return o;
    }
    const DayBuffer &d = day();
    if (r < 0 || r >= int(d.recs.size()))
        return o;
    o.dateText = dateText();
    o.dag = m_day;
    o.laekn = m_laekn;
    const SlotRec &rec = d.recs[size_t(r)];
    if (rec.isFree()) {
        // A past day and a public holiday are asked about separately, and declining either one
        // gives Declined.
        if (m_day < Day_today() && !Ask_warning(tr8("Þessi dagur er liðinn!  Viltu samt bóka tíma?"))) {
            o.kind = SlotOpening::Declined;
            return o;
        }
        const QDate date = Day_to_qdate(m_day);
        if (Is_holiday(date.day(), date.month(), date.year())
            && !Ask_warning(tr8("Þessi dagur er almennur frídagur!  Viltu samt bóka tíma?"))) {
            o.kind = SlotOpening::Declined;
            return o;
        }
        o.kind = SlotOpening::New;
        o.slot = r;
        // The longest new booking is the free run from r, capped at kMaxLen.
        o.max = qMin(d.runFrom(r), kMaxLen);
        o.seen = SlotSeen::free();
        return o;
    }
    // A booking: opened at its first slot, whichever of its slots was clicked, and the free run
    // counted from there, so that a booking opened at a later slot keeps its length.
    const int f = rec.firstSlot(r);
    const SlotRec &first = d.recs[size_t(f)];
    o.kind = SlotOpening::Edit;
    o.slot = f;
    o.uniq = first.patient;
    o.len = first.length;
    o.flags = first.flags;
    o.name = first.name;
    o.text = first.text;
    o.given = first.given > 0 ? Day_text(first.given) : QString();
    // max is never below the booking's own length: a free run of 2 with a length of 3 gives 3,
    // still capped at kMaxLen.
    o.max = qMin(qMax(d.runFrom(f), first.length), kMaxLen);
    // The slot as it was read is kept in the opening and handed back with the write.
    o.seen = SlotSeen::at(d, f);
    return o;
}

void DiaryBook::showOutcome(const WriteOutcome &outcome)
{
    // A refused write is both logged and shown; a failed write with no message shows nothing.
    if (outcome.kind == WriteOutcome::Refused) {
        Log_event(QStringLiteral("Dagbók"), outcome.message);
        Show_warning(outcome.message);
    } else if (outcome.kind == WriteOutcome::Failed && !outcome.message.isEmpty()) {
        Show_error(tr8("Villa við skrift í dagbókina:\r\n") + outcome.message);
    }
}

WriteOutcome DiaryBook::setslot(
    int dag, int laekn, int slot, int uniq, int len, int flags, const QString &tex, bool refresh, const SlotSeen &seen)
{
    SlotWrite w;
    w.dag = dag;
    w.laekn = laekn;
    w.slot = slot;
    w.uniq = uniq;
    w.len = len;
    w.flags = flags;
    w.text = tex;
    w.seen = seen;
    // A single slot goes through setslots as a list of one.
    return setslots({ w }, refresh);
}

WriteOutcome DiaryBook::setslots(const QList<SlotWrite> &writes, bool refresh)
{
    const WriteOutcome outcome = m_store.setslots(m_config, writes);
    // The cache is invalidated before lesadag, so the reread fetches the store instead of reusing
    // the week it held.
    invalidate();
    showOutcome(outcome);
    // A refused or failed write shows the book as it now is, whatever refresh says.
    if ((refresh || !outcome.ok()) && m_day > 0)
        lesadag(m_day);
    emit repaint();
    return outcome;
}

void DiaryBook::Fridagur()
{
    if (m_day < 0) {
        Show_error(tr8("Veldu fyrst dag!"));
        return;
    }
    const WriteOutcome outcome = m_store.toggleHoliday(m_config, m_day, m_laekn);
    showOutcome(outcome);
    // The day is always read again after the toggle, whatever the outcome.
    invalidate();
    lesadag(m_day);
    emit repaint();
}

void DiaryBook::hreinsaSmsMerki()
{
    if (m_day < 0) {
        Show_error(tr8("Veldu fyrst dag!"));
        return;
    }
    if (!Ask_confirm(tr8("Viltu hreinsa merki um send SMS-skeyti fyrir þennan dag?")))
        return;
    int n = 0;
    const WriteOutcome outcome = m_store.clearSmsMarks(m_config, m_day, m_laekn, &n);
    showOutcome(outcome);
    // The count is shown and logged only when the store accepted the clear.
    if (outcome.ok()) {
        if (n == 0)
            Show_warning(tr8("Ekkert SMS-merki til að hreinsa!"));
        else
            Show_info(
                Number_word(n, tr8("Alls var hreinsuð %1 SMS-merking"), tr8("Alls voru hreinsaðar %1 SMS-merkingar"))
                    .arg(n));
        if (logLevels().basic)
            Log_event(QStringLiteral("Hreina SMSsent"), tr8("Fjöldi merkinga = %1").arg(n));
    }
    // Read again even after a refused or failed clear, to show the marks the store really has.
    invalidate();
    lesadag(m_day);
}

// ---- Navigation -----------------------------------------------------------------------------------

void DiaryBook::dayStep(int days) { lesadag(m_day > 0 ? m_day + days : Day_today()); }

void DiaryBook::monthStep(int months) { lesadag(m_day > 0 ? Day_add_months(m_day, months) : Day_today()); }

// Also selects the first practitioner, index 0.
void DiaryBook::today() { gefatima(Day_today(), 0); }

// ---- Refresh --------------------------------------------------------------------------------------

bool DiaryBook::refreshIfChanged()
{
    if (m_day < 0)
        return false;
    const Result<qint64> now = m_store.stamp();
    if (!now) {
        Log_details(QStringLiteral("UpdateTimer"), tr8("Gat ekki lesið stöðu dagbókar: ") + now.error());
        return false;
    }
    Log_very_detailed(QStringLiteral("UpdateTimer"),
        QStringLiteral("Schedule_updated=%1 Schedule_read=%2").arg(*now).arg(m_week.stamp));
    // Nothing is done when the stamp matches and a week is loaded; a stamp that changed or no week
    // loaded leads to the reread below.
    if (*now == m_week.stamp && m_week.weekStart >= 0)
        return false;
    invalidate();
    // Reads the current day again for the current practitioner, through the cache invalidated just
    // above.
    gefatima(m_day, m_laekn);
    emit status(tr8("Staðan kl. ") + Clock_text_now());
    Log_event(QStringLiteral("UpdateTimer"), tr8("Uppfærir dagbók"));
    return true;
}

} // namespace glimra::diary
