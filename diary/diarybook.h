#pragma once
// The day window's logic (TDagbokForm without its widgets): the current day and practitioner,
// the week buffer, and the window's operations under their names: gefatima, lesadag, loadweek,
// opening a slot, setslot, the holiday toggle ("Frídagur"), clearing SMS marks, navigation and
// the refresh check. The window (diary/ui/tdagbokform.h) shows what this holds and calls it; the
// tests drive it without a screen.
#include "diary/diarystore.h"
#include "diary/scheduler.h"
#include "diary/weekbuffer.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace glimra {

class Settings;
class TDataForm;

namespace diary {

// What opening a slot comes to.
struct SlotOpening {
    enum Kind {
        Nothing, // the heading row, or outside the day
        NoDay, // no day loaded ("Veldu fyrst dag!" was shown)
        Declined, // "no" to the past-day or holiday question
        New, // a free slot: a new booking (nytt)
        Edit, // a booking: change it (breyta)
    };
    Kind kind = Nothing;
    QString dateText; // the date as the window shows it
    int dag = 0;
    int laekn = 0;
    int slot = 0; // New: the slot opened; Edit: the booking's first slot
    int max = 1; // the most slots the booking may have from slot
    // Edit: the booking.
    int uniq = kFree;
    int len = 1;
    int flags = 0;
    QString name; // the name cell
    QString text;
    QString given; // the date it was given (long date), empty when 0
    SlotSeen seen; // what a store must still find there
};

class DiaryBook : public QObject {
    Q_OBJECT
public:
    DiaryBook(TDataForm &data, Settings &settings, QObject *parent = nullptr);

    const SchedulerConfig &config() const { return m_config; }
    // Reads the Scheduler settings again (after the configuration changed them).
    void readSchedulerSettings();
    DiaryStore &store() { return m_store; }
    TDataForm &data() { return m_data; }
    Settings &settings() { return m_settings; }

    // ---- Practitioners (readconfig) -----------------------------------------------------
    // "n: name" for every entry 1 .. the highest with a name (empty names included); at least one.
    QStringList practitionerItems() const;
    QString practitionerName(int laekn) const; // index 0..23
    quint32 practitionerColour(int laekn) const; // Litur, 0x00BBGGRR
    int laekn() const { return m_laekn; }
    // Selects practitioner laekn (0-based); the day is not read again (the window does that).
    void setLaekn(int laekn);

    // ---- The day --------------------------------------------------------------------------
    int currentDay() const { return m_day; } // -1 before any day is chosen
    int dayOfWeekNow() const { return m_dow; }
    const WeekBuffer &week() const { return m_week; }
    // The current day's slots (an empty day before any is loaded).
    const DayBuffer &day() const;
    int bookedSlots() const { return m_booked; }
    qint64 readStamp() const { return m_week.stamp; }
    QString dateText() const; // Day_text_weekday of the current day

    // loadweek: the week of dag of the selected practitioner, from the cache when it is the
    // cached week and the book's stamp has not moved since it was read, else from the table.
    bool loadweek(int dag);
    // lesadag: makes dag the current day (loadweek, the count of booked slots) and tells the
    // window (dayShown). False when the week could not be read (the message was shown; the
    // day shows empty).
    bool lesadag(int dag);
    // gefatima without the week view: practitioner laekn (-1 keeps the selected one), day d (today
    // when d <= 0).
    void gefatima(int d, int laekn);
    // The cached week is forgotten: the next loadweek reads the table (-1).
    void invalidate() { m_week.weekStart = -1; }
    // hreinsa: empties the week buffer.
    void hreinsa();

    // ---- Slots ----------------------------------------------------------------------------------
    // Opening slot r (0-based) of the current day: the checks and questions, then what the booking
    // dialog gets.
    SlotOpening opnaSlot(int r);
    // setslot as the booking dialog calls it: stores or deletes (uniq -1), checked against what
    // seen says was there; a refusal is shown and the day read again so that the user sees the
    // book as it is. refresh reads the day again after a store as well.
    WriteOutcome setslot(int dag, int laekn, int slot, int uniq, int len, int flags, const QString &tex, bool refresh,
        const SlotSeen &seen);
    // Several writes all-or-nothing (a move: the new place and the delete of the old).
    WriteOutcome setslots(const QList<SlotWrite> &writes, bool refresh);

    // "Frídagur": the holiday toggle of the current day.
    void Fridagur();
    // "&Hreinsa SMS-merki ...": asks, clears, reports the count.
    void hreinsaSmsMerki();

    // ---- Navigation -----------------------------------------------------------------------------
    void dayStep(int days); // one day back or forward; today when none
    void monthStep(int months); // -1m/+1m, -3m/+3m, -6m/+6m; today when none
    void today(); // "Dagurinn í dag": gefatima(today, first practitioner)

    // ---- Refresh -------------------------------------------------------------------------------
    // The refresh check: false when the book's stamp is what the day was read with (or could
    // not be read); otherwise the week is read again, the day shown and the status says
    // "Staðan kl. hh:nn:ss".
    bool refreshIfChanged();

signals:
    // The current day was (re)read: the window fills its grid, date box and colours.
    void dayShown();
    // A week was read from the table (the week view redraws, syna).
    void weekLoaded();
    // The grid is to be repainted (the open patient changed, a store was done).
    void repaint();
    void status(const QString &text);

private:
    void showOutcome(const WriteOutcome &outcome);

    TDataForm &m_data;
    Settings &m_settings;
    DiaryStore m_store;
    SchedulerConfig m_config;
    WeekBuffer m_week;
    DayBuffer m_empty;
    int m_day = -1;
    int m_dow = 0;
    int m_laekn = 0;
    int m_booked = 0;
};

} // namespace diary
} // namespace glimra
