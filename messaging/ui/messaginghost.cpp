#include "messaging/ui/messaginghost.h"

#include "datastore/dataform.h"
#include "diary/ui/dagbokhooks.h"
#include "diary/ui/tdagbokform.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "messaging/reminders.h"
#include "messaging/ui/tsendsmsform.h"
#include "patients/openpatient.h"
#include "settings/settings.h"
#include "shell/ui/tmainform.h"
#include "shell/ui/vorpprogram.h"

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

namespace glimra {

void sendDayReminders(TDagbokForm &form)
{
    diary::DiaryBook &book = form.book();
    if (book.currentDay() < 0)
        return;
    if (!Ask_yes_no(QStringLiteral("Viltu senda núna SMS-áminningar fyrir þennan dag?"), MsgKind::Choice))
        return;
    Settings &settings = book.settings();
    ReminderRun run(book.data(), book.config(), SmsGatewayConfig::fromSettings(settings),
        settings.text(SettingKey::Stofa_SMS), settings.text(SettingKey::Stofa_Simi));

    QProgressDialog progress(QStringLiteral("Sendi SMS-áminningar ..."), QStringLiteral("&Stöðva"), 0, 0, &form);
    progress.setWindowTitle(QStringLiteral("SMS-áminningar"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.show();
    run.status = [&](const QString &text) {
        form.Status_msg(text);
        if (!text.isEmpty())
            progress.setLabelText(text);
        QCoreApplication::processEvents();
    };
    run.stopRequested = [&] {
        QCoreApplication::processEvents();
        return progress.wasCanceled();
    };
    // The pause between two messages to one number keeps the window alive.
    run.wait = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ReminderReport report = run.run(book.currentDay(), book.laekn(), book.practitionerName(book.laekn()));
    QApplication::restoreOverrideCursor();
    progress.close();

    const ReminderMessage m = reminderMessage(report);
    switch (m.kind) {
    case ReminderMessage::Info:
        Show_info(m.text);
        break;
    case ReminderMessage::Warning:
        Show_warning(m.text);
        break;
    case ReminderMessage::Error:
        Show_error(m.text);
        break;
    }
    book.invalidate();
    form.lesadag(book.currentDay());
}

void registerMessaging()
{
    dagbokHooks().sendReminders = [](TDagbokForm &form) { sendDayReminders(form); };
}

} // namespace glimra
