/*
 * Corrects the Scheduler settings into a SchedulerConfig, and encodes, decodes and times Slot
 * values under its encoding. Every function takes the config, so a Slot decodes correctly only
 * with the encoding it was written under.
 */
#include "diary/scheduler.h"

#include "settings/settings.h"

#include <QtGlobal>
#include <algorithm>

namespace glimra::diary {

SchedulerConfig SchedulerConfig::corrected(
    qint64 startHour, qint64 finalHour, qint64 slotsPerHour, qint64 slotEncoding, qint64 updateRefresh)
{
    SchedulerConfig c;
    // Clamping happens in qint64 before narrowing, so an oversized setting cannot wrap when it is
    // cast to int.
    c.startHour = int(std::clamp<qint64>(startHour, 0, 21));
    qint64 fin = finalHour;
    // The comparison uses the already clamped start. Start 20 with final 19 gives 23; start 10
    // with final 5 gives 13, which the clamp then raises to 18.
    if (fin <= c.startHour)
        fin = c.startHour + 3;
    c.finalHour = int(std::clamp<qint64>(fin, 18, 23));
    switch (slotsPerHour) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 12:
        c.slotsPerHour = int(slotsPerHour);
        break;
    default:
        c.slotsPerHour = 4;
    }
    c.slotEncoding = slotEncoding == 1 ? 1 : 0;
    // Encoding 0 is kept only for an 8:00 start with 4 slots an hour. At most 16 hours × 4 = 64
    // slots then fit within the 100 values per practitioner.
    if (c.startHour != 8 || c.slotsPerHour != 4)
        c.slotEncoding = 1;
    // Zero or below switches the check off; otherwise 5 becomes 15 and 900 becomes 600.
    if (updateRefresh <= 0)
        c.updateRefresh = 0;
    else
        c.updateRefresh = int(std::clamp<qint64>(updateRefresh, 15, 600));
    return c;
}

SchedulerConfig SchedulerConfig::fromSettings(const Settings &settings)
{
    return corrected(settings.number(SettingKey::Scheduler_Start_hour),
        settings.number(SettingKey::Scheduler_Final_hour), settings.number(SettingKey::Scheduler_Slots_per_hour),
        settings.number(SettingKey::Scheduler_Slot_encoding), settings.number(SettingKey::Scheduler_Update_refresh));
}

int kodaslot(const SchedulerConfig &config, int laekn, int s)
{
    switch (config.slotEncoding) {
    case 0:
        return laekn * 100 + s;
    case 1:
        // Practitioner 2, slot 7 encodes as 7007. An s above 999 would reach into the next
        // practitioner's thousands, so the day's slot count is stored in its place.
        return (laekn + 5) * 1000 + (s > 999 ? config.slotsPerDay() : s);
    default:
        return -1;
    }
}

int slotnr(const SchedulerConfig &config, int slot)
{
    switch (config.slotEncoding) {
    case 0:
        // Under encoding 0, Slot 207 is slot 7, and the matching slotlaekn gives practitioner 2.
        return slot % 100;
    case 1:
        return slot % 1000;
    default:
        return slot;
    }
}

int slotlaekn(const SchedulerConfig &config, int slot)
{
    switch (config.slotEncoding) {
    case 0:
        return slot / 100;
    case 1:
        // 7007 / 1000 = 7, minus 5 gives practitioner 2; a value below 5000 gives a negative
        // practitioner.
        return slot / 1000 - 5;
    default:
        return 0;
    }
}

SlotRange practitionerSlots(const SchedulerConfig &config, int laekn)
{
    switch (config.slotEncoding) {
    case 0:
        // Division truncates: a negative Slot above -100 decodes to practitioner 0 (with a slot
        // index below 0, which no day has).
        return { laekn == 0 ? -99 : laekn * 100, laekn * 100 + 99 };
    case 1:
        return { (laekn + 5) * 1000, (laekn + 5) * 1000 + 999 };
    default:
        return {};
    }
}

QString slottimi(const SchedulerConfig &config, int s)
{
    // With an 8:00 start and 4 slots an hour, slot 5 is hour 8 + 5/4 = 9 and minute 15 × (5 % 4) =
    // 15, giving "09:15".
    const int hour = config.startHour + s / config.slotsPerHour;
    const int minute = config.minutesPerSlot() * (s % config.slotsPerHour);
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

} // namespace glimra::diary
