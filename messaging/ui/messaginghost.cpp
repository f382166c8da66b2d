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

TemplateSources templateSourcesFor(const OpenPatientValues &v, const Settings &s)
{
    TemplateSources t;
    t.patientOpen = v.number >= 0;
    t.name = v.name;
    t.kennitala = v.kennitala;
    t.address = v.address;
    t.postcode = v.postcode;
    t.town = v.place;
    t.hphone = v.hphone;
    t.wphone = v.wphone;
    t.gsm = v.gsm;
    t.guardian = v.guardian;
    t.guardianId = v.guardianId;
    t.email = v.email;
    t.genderIndex = v.gender;
    if (v.nextAppointment > 0)
        t.nextBookingDay = v.nextAppointment;
    t.practiceName = s.ownerName();
    t.practiceKennitala = s.text(SettingKey::Stofa_KennitalaEiganda);
    t.stofa = s.text(SettingKey::Stofa_Stofa);
    t.heimili1 = s.text(SettingKey::Stofa_Heimili1);
    t.heimili2 = s.text(SettingKey::Stofa_Heimili2);
    t.simi = s.text(SettingKey::Stofa_Simi);
    t.bankareikn = s.text(SettingKey::Stofa_Bankareikn);
    t.dataFolder = s.text(SettingKey::Path_DB);
    t.programFolder = QCoreApplication::applicationDirPath();
    return t;
}

namespace {
QPointer<TSendSMSForm> g_smsForm;

void installMessaging(TMainform &main, TDataForm &data)
{
    Settings &settings = main.settings();
    // The clipboard copy and the other templates of the open patient (id text: the patient number).
    openPatient().hooks().replaceVariables = [&settings](const QString &templ) {
        const OpenPatientValues &v = openPatient().values();
        return Replace_variables(
            templ, v.number >= 0 ? Number_4(v.number) : QString(), templateSourcesFor(v, settings));
    };
    if (QMenu *menu = main.menu(QStringLiteral("M_sjuklingur"))) {
        auto *a = new QAction(QStringLiteral("&Senda stakt SMS-skeyti  ..."), menu);
        a->setObjectName(QStringLiteral("M_sendsms"));
        menu->addAction(a);
        QObject::connect(a, &QAction::triggered, &main, [&main, &data, &settings] {
            if (!g_smsForm)
                g_smsForm = new TSendSMSForm(data, settings, &main);
            const OpenPatientValues &v = openPatient().values();
            g_smsForm->patient = v.number >= 0 ? v.number : 0;
            g_smsForm->patientName = v.number >= 0 ? v.name : QString();
            g_smsForm->patientGsm = v.gsm;
            g_smsForm->sources = templateSourcesFor(v, settings);
            g_smsForm->opna(v.number >= 0 ? v.gsm : QString());
        });
    }
}
} // namespace

void registerMessaging()
{
    dagbokHooks().sendReminders = [](TDagbokForm &form) { sendDayReminders(form); };
    registerStartupWindow(
        [](TMainform &main) {
            if (TDataForm *data = dataModule())
                installMessaging(main, *data);
        },
        true);
}

} // namespace glimra
