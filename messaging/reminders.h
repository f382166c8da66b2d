#pragma once
// The day's appointment reminders ("Senda SMS" of the day window): every booking of the day with
// "Senda SMS" (flag 4) and without "SMS var sent" (flag 8), of a patient with a mobile number of
// 7 digits or more, gets the reminder text through the SMS gateway.
//
// No message goes twice. Before a request the booking gets flag 8 and SMS_send a row saying that
// the answer has not come, in one unit of work; after the answer one more unit writes the result
// and, when the gateway did not take the message, clears flag 8 again so that a later run tries
// it. A run stopped between two messages leaves every booking it did not reach as it was; a crash
// or a gateway time-out during a request leaves flag 8 and the row that says the answer never came,
// and the run reports such a message as unknown (never as sent, never sent again by itself).
#include "diary/scheduler.h"
#include "messaging/smsgateway.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace glimra {

class TDataForm;

// What the reminder text is made of.
struct ReminderValues {
    QString practitioner; // %T
    QString patientName; // %n: the first name of it
    int day = 0; // %v and %d
    QString time; // %t
    QString practicePhone; // %s
};
// The reminder template with its %-variables replaced; any other % pair stays, a "%" at the very
// end is dropped.
QString reminderText(const QString &templ, const ReminderValues &values);

struct ReminderReport {
    int sent = 0;
    QStringList failures; // "name (mobile): why"
    QStringList unknown; // sent without an answer: whether they went is unknown
    bool stopped = false;
    QString error; // the run could not go on (the book could not be read or written)
};
// The closing message of a run, and whether it is an error, a warning or information.
struct ReminderMessage {
    enum Kind { Info, Warning, Error };
    Kind kind = Info;
    QString text;
};
ReminderMessage reminderMessage(const ReminderReport &report);

class ReminderRun {
public:
    ReminderRun(TDataForm &data, const diary::SchedulerConfig &config, const SmsGatewayConfig &gateway,
        const QString &templ, const QString &practicePhone);

    std::function<void(const QString &)> status; // "Sendi SMS til: ..." and "" at the end
    std::function<bool()> stopRequested; // asked before each message
    std::function<void(int ms)> wait; // the pause between two messages to one number (default: the clock)

    // The reminders of practitioner laekn's day dag, whose name is practitioner.
    ReminderReport run(int dag, int laekn, const QString &practitioner);

private:
    TDataForm &m_data;
    diary::SchedulerConfig m_config;
    SmsGatewayConfig m_gateway;
    QString m_templ;
    QString m_practicePhone;
};

} // namespace glimra
