/*
 * Builds and sends one practitioner's SMS reminders for one day. reminderText fills the template
 * for a single booking, ReminderRun::run walks the day's slots from the diary store, and
 * reminderMessage turns the ReminderReport that run returns into the closing text and its kind.
 * For each booking it sends, run first marks the slot and appends a pending SMS_send row in one
 * unit of work, then calls the gateway, then opens a second unit that writes the result and, when
 * the message was not taken, removes the mark. The status, stopRequested and wait callbacks may be
 * empty and are tested before each use.
 */
#include "messaging/reminders.h"

#include "datastore/dataform.h"
#include "datastore/table.h"
#include "datastore/unitofwork.h"
#include "diary/diarystore.h"
#include "foundation/dates.h"
#include "foundation/eventlog.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"

namespace glimra {

using namespace diary;

QString reminderText(const QString &templ, const ReminderValues &values)
{
    // The first name is the part before the first blank of the trimmed name, so "Ab Cd" gives
    // "Ab". A first name longer than 16 characters is cut to 16 and given a ".", so a 20-letter
    // name becomes 17 characters.
    QString first = values.patientName.trimmed();
    const qsizetype blank = first.indexOf(u' ');
    if (blank >= 0)
        first = first.left(blank);
    if (first.size() > 16)
        first = first.left(16) + u'.';
    QString out;
    // This is a single pass in which each "%" takes the next character as its code. "%%" therefore
    // gives one "%", and the character after it is never read as a code. Example: "%n kl. %t%x"
    // with Anna and 10:30 gives "Anna kl. 10:30%x".
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i + 1 >= templ.size())
            break; // a "%" at the very end
        const QChar v = templ.at(++i);
        switch (v.unicode()) {
        case 'T':
            out += values.practitioner;
            break;
        case 'n':
            out += first;
            break;
        case 'v':
            out += Weekday_short(values.day);
            break;
        case 'd':
            out += Day_text_dotted(values.day);
            break;
        case 't':
            out += values.time;
            break;
        case 's':
            out += values.practicePhone;
            break;
        case 'N':
            out += u'\n';
            break;
        case '%':
            out += u'%';
            break;
        // An unknown code is copied with its "%", unchanged.
        default:
            out += c;
            out += v;
        }
    }
    return out;
}

// Problems come first: failures, unknown messages and a run error are joined with blank lines into
// an Error, and the count of sent messages is added only when at least one went. Example: 2
// failures and 3 sent give an Error ending in "(3)". Without problems, nothing sent is a Warning
// and anything sent is Info; both start with the stopped notice when the run was halted.
ReminderMessage reminderMessage(const ReminderReport &report)
{
    ReminderMessage m;
    QStringList lines;
    if (!report.failures.isEmpty())
        lines << QStringLiteral("Ekki tókst að senda SMS til:\r\n\r\n") + report.failures.join(QStringLiteral("\r\n"));
    if (!report.unknown.isEmpty())
        lines << QStringLiteral("Svar barst ekki og óvíst er hvort SMS var sent til (verður ekki sent aftur "
                                "sjálfkrafa; sjá SMS_send):\r\n\r\n")
                + report.unknown.join(QStringLiteral("\r\n"));
    if (!report.error.isEmpty())
        lines << report.error;
    if (!lines.isEmpty()) {
        if (report.sent > 0)
            lines << QStringLiteral("Önnur skeyti voru send (%1).").arg(report.sent);
        m.kind = ReminderMessage::Error;
        m.text = lines.join(QStringLiteral("\r\n\r\n"));
        return m;
    }
    const QString stopped = report.stopped ? QStringLiteral("Sending var stöðvuð.  ") : QString();
    if (report.sent == 0) {
        m.kind = ReminderMessage::Warning;
        m.text = stopped + QStringLiteral("Ekkert SMS-skeyti var sent!");
        return m;
    }
    // Number_word picks one of the two sentence forms by report.sent, and the %1 of the chosen
    // form is then filled with that count.
    m.text = stopped
        + Number_word(report.sent, QStringLiteral("Alls var sent %1 SMS-skeyti til að minna á tíma!"),
            QStringLiteral("Alls voru send %1 SMS-skeyti til að minna á tíma!"))
              .arg(report.sent);
    return m;
}

ReminderRun::ReminderRun(TDataForm &data, const SchedulerConfig &config, const SmsGatewayConfig &gateway,
    const QString &templ, const QString &practicePhone)
    : m_data(data), m_config(config), m_gateway(gateway), m_templ(templ), m_practicePhone(practicePhone)
{
}

ReminderReport ReminderRun::run(int dag, int laekn, const QString &practitioner)
{
    ReminderReport report;
    DiaryStore store(m_data);
    // The whole week that holds dag is read and only dag's DayBuffer is used. A failed read
    // returns with only error set, so nothing is sent.
    const Result<WeekBuffer> week = store.readWeek(m_config, weekStartOf(dag), laekn);
    if (!week) {
        report.error = week.error();
        return report;
    }
    const DayBuffer &day = week->days[size_t(dayOfWeek(dag))];
    const int slotCount = int(day.recs.size());
    QString previous;
    // A single timestamp is used for the whole run, so every SMS_send row this run writes has the
    // same Sent text.
    const QString sentAt = appClock().now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    // The index is advanced inside the body. A skipped slot moves on by one, while a handled
    // booking jumps past its length (at least 1), so a booking spread over several slots is
    // handled once, at its part-0 slot.
    for (int s = 0; s < slotCount;) {
        const SlotRec &r = day.recs[size_t(s)];
        // A slot is handled only when it is the first part of a booking, has a patient number of 1
        // or more, has FlagSendSms set and does not have FlagSmsSent set.
        if (r.part != 0 || r.patient < 1 || !(r.flags & FlagSendSms) || (r.flags & FlagSmsSent)) {
            ++s;
            continue;
        }
        const int next = s + qMax(1, r.length);
        // The booking as read here is kept and passed to the first updateFlags, before any write
        // is made.
        const SlotSeen seen = SlotSeen::at(day, s);
        int warn = 0;
        const Result<PatientInfo> patient = store.patient(r.patient, &warn);
        const QString mobile = patient ? Phone_digits(patient->gsm) : QString();
        // A patient that cannot be read, or whose GSM number has fewer than 7 digits, is skipped
        // silently with no failure entry.
        if (!patient || mobile.size() < 7) {
            s = next;
            continue;
        }
        // The stop request is asked only once a booking is about to be sent. A stop therefore
        // leaves this booking and every later one untouched.
        if (stopRequested && stopRequested()) {
            report.stopped = true;
            break;
        }
        const QString nameCell = r.name.trimmed();
        const QString who = nameCell + QStringLiteral(" (") + mobile + u')';
        const QString text
            = reminderText(m_templ, { practitioner, patient->name, dag, slottimi(m_config, s), m_practicePhone });
        // Only the number of the previous message is compared. Two messages in a row to one number
        // are spaced by sameDelayMs, but the sequence A, B, A has no pause.
        if (mobile == previous && m_gateway.sameDelayMs > 0) {
            if (wait)
                wait(m_gateway.sameDelayMs);
            else
                appClock().sleep(m_gateway.sameDelayMs);
        }
        previous = mobile;
        if (status)
            status(QStringLiteral("Sendi SMS til: ") + mobile + QStringLiteral(" (") + patient->name + u')');
        // The text is translated before the address is built. That translated text, with its
        // control characters made visible, is what the report row records.
        const QString translated = SMS_xlat(text, m_gateway.charxlat);
        const SmsAddress address = smsAddress(m_gateway.url, mobile, translated);
        // An unusable address counts as a failure for this booking only, and the loop goes on to
        // the next booking.
        if (!address.ok()) {
            report.failures << who + QStringLiteral(": ") + address.error;
            s = next;
            continue;
        }

        // Before the request: the booking is marked and the attempt recorded, together.
        SmsReportRow row { sentAt, r.patient, patient->name, mobile, Show_control_chars(translated), smsPendingResult(),
            m_gateway.service };
        Bookmark where;
        QString why;
        {
            // The flag mark and the pending row share one unit of work, and commit is called only
            // when the lock was taken and both writes succeeded. Otherwise the booking is listed
            // as a failure and no request is made.
            UnitOfWork unit(m_data);
            bool ok = unit.locked();
            if (ok) {
                const WriteOutcome marked = store.updateFlags(m_config, dag, laekn, s, seen, FlagSmsSent, 0);
                why = marked.message;
                ok = marked.ok();
            }
            if (ok) {
                const Status added = SMS_report_add(m_data, row, &where);
                ok = added.ok();
                if (!ok)
                    why = smsReportWriteError(added.error());
            }
            ok = ok && unit.commit();
            if (!ok) {
                report.failures << who + QStringLiteral(": ")
                        + (why.isEmpty() ? QStringLiteral("Ekki tókst að merkja bókunina.") : why);
                s = next;
                continue;
            }
        }

        const SmsAnswer answer = SMS_request(address, m_gateway.okText, m_gateway.timeoutMs);

        // After it: the result, and the mark given back when the gateway did not take the message.
        StoredBooking marked = seen.booking;
        marked.flags |= FlagSmsSent;
        // When no answer came, the row keeps the pending text followed by the reason, so the
        // outcome stays marked as uncertain.
        const QString result = answer.kind == SmsAnswer::NoAnswer
            ? smsPendingResult() + QStringLiteral(": ") + answer.error
            : smsResultText(answer);
        why.clear();
        // The result is always written. FlagSmsSent is cleared only for Refused or NotSent, so a
        // later run retries those; for Accepted and NoAnswer the mark stays.
        const bool stored = UnitOfWork::run(
            m_data,
            [&] {
                const Status set = SMS_report_result(m_data, where, result);
                if (!set) {
                    why = smsReportWriteError(set.error());
                    return false;
                }
                if (answer.accepted() || answer.kind == SmsAnswer::NoAnswer)
                    return true;
                const WriteOutcome back
                    = store.updateFlags(m_config, dag, laekn, s, SlotSeen::of(marked), 0, FlagSmsSent);
                why = back.message;
                return back.ok();
            },
            true);
        switch (answer.kind) {
        case SmsAnswer::Accepted:
            ++report.sent;
            break;
        case SmsAnswer::NoAnswer:
            report.unknown << who + QStringLiteral(": ") + answer.error;
            break;
        default:
            report.failures << who + (answer.error.isEmpty() ? QString() : QStringLiteral(": ") + answer.error);
        }
        // A failure to store the outcome is reported as the run error only for a message the
        // gateway did not take. For an accepted message such a failure does not appear in the
        // report.
        if (!stored && !answer.accepted())
            report.error = QStringLiteral("Ekki tókst að skrá niðurstöðu sendingar til %1: %2").arg(who, why);
        s = next;
        // The gateway cannot be reached or does not answer: the run ends here, and the day's other
        // reminders wait for a later run instead of each waiting out the time-out.
        if (answer.kind == SmsAnswer::NoAnswer || answer.kind == SmsAnswer::NotSent) {
            report.stopped = true;
            // An error already set, such as a storage failure, is kept and not replaced by the
            // stop notice.
            if (report.error.isEmpty())
                report.error = QStringLiteral("Sendingu var hætt þar sem SMS-þjónustan svaraði ekki. Aðrar áminningar "
                                              "dagsins bíða næstu sendingar.");
            break;
        }
    }
    if (status)
        status(QString());
    // The failures are logged as one comma-separated line, and then the count sent is logged even
    // when it is zero.
    if (!report.failures.isEmpty())
        Log_event(QStringLiteral("Sending SMS"),
            QStringLiteral("Ekki tókst að senda til: ") + report.failures.join(QStringLiteral(", ")));
    Log_event(QStringLiteral("Sendingu lokið"), QStringLiteral("Fjöldi skeyta = %1").arg(report.sent));
    return report;
}

} // namespace glimra
