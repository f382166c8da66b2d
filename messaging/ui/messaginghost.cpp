#include "messaging/ui/messaginghost.h"

#include "card/cardhooks.h"
#include "card/ui/cardcontroller.h"
#include "datastore/dataform.h"
#include "diary/bookingchoice.h"
#include "diary/ui/dagbokhooks.h"
#include "diary/ui/tdagbokform.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "messaging/patientactions.h"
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

// The single-message window for the open patient, with the number given.
void openSmsWindow(TMainform &main, TDataForm &data, Settings &settings, const QString &phone)
{
    if (!g_smsForm)
        g_smsForm = new TSendSMSForm(data, settings, &main);
    const OpenPatientValues &v = openPatient().values();
    g_smsForm->patient = v.number >= 0 ? v.number : 0;
    g_smsForm->patientName = v.number >= 0 ? v.name : QString();
    g_smsForm->patientGsm = v.gsm;
    g_smsForm->sources = templateSourcesFor(v, settings);
    g_smsForm->opna(phone);
}

void installMessaging(TMainform &main, TDataForm &data)
{
    Settings &settings = main.settings();
    // The master page's "Senda SMS" and "Senda tölvupóst".
    openPatient().hooks().sendSms
        = [&main, &data, &settings](const QString &gsm) { openSmsWindow(main, data, settings, gsm); };
    openPatient().hooks().sendEmail = [&settings](const QString &email) {
        return sendPatientEmail(email, settings.text(SettingKey::Mail_Mailto_URL));
    };
    // The clipboard copy and the other templates of the open patient (id text: the patient number).
    openPatient().hooks().replaceVariables = [&settings](const QString &templ) {
        const OpenPatientValues &v = openPatient().values();
        return Replace_variables(
            templ, v.number >= 0 ? Number_4(v.number) : QString(), templateSourcesFor(v, settings));
    };
    // The waiting list's "&Senda SMS ...": the row's first number, the templates filled with the
    // row's patient (the one the message goes to), over the list.
    dagbokHooks().waitingListSms = [&main, &data, &settings](QWidget *parent, int uniq, const QString &phones) {
        const QAction *dash = main.menuItem(QStringLiteral("M_phonedash"));
        const QString number = diary::waitingListSmsNumber(phones, dash && dash->isChecked());
        OpenPatientValues v;
        QString error;
        if (!readOpenPatientValues(data, uniq, &v, &error))
            v = OpenPatientValues();
        auto *window = new TSendSMSForm(data, settings, parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowModality(Qt::ApplicationModal);
        window->patient = v.number >= 0 ? v.number : 0;
        window->patientName = v.number >= 0 ? v.name : QString();
        window->patientGsm = v.gsm;
        window->sources = templateSourcesFor(v, settings);
        window->opna(number, 1);
    };
    // The card's "&Senda kröfu í innheimtu ...": the debt-collection program with the patient's
    // claim (id text: the patient number).
    cardHooks().prenta.insert(QStringLiteral("M_innheimta"), [&main, &settings] {
        const OpenPatientValues &v = openPatient().values();
        const CardController *card = main.findChild<CardController *>();
        if (v.number < 0 || !card) {
            Show_error(QStringLiteral("Enginn sjúklingur inni!"));
            return;
        }
        ClaimRequest r;
        r.pathTemplate = settings.text(SettingKey::Claim_Create_claim_path);
        r.parameterTemplate = settings.text(SettingKey::Claim_Create_claim_parm);
        r.idText = Number_4(v.number);
        r.sources = templateSourcesFor(v, settings);
        r.sources.charges = card->kort().summaK();
        r.sources.payments = card->kort().summaG();
        r.programFolder = QCoreApplication::applicationDirPath();
        const Status done = sendClaim(r);
        if (!done)
            Show_error(done.error());
    });
    if (QMenu *menu = main.menu(QStringLiteral("M_sjuklingur"))) {
        // "Senda fyrirspurn til SÍ ...": an e-mail to SÍ about the open patient.
        auto *si = new QAction(QStringLiteral("Senda fyrirspurn til SÍ ..."), menu);
        si->setObjectName(QStringLiteral("M_simail"));
        menu->addAction(si);
        QObject::connect(si, &QAction::triggered, &main, [&settings] {
            const OpenPatientValues &v = openPatient().values();
            const QString siMail = v.number >= 0 ? Replace_variables(settings.text(SettingKey::Insurer_SImail),
                                       Number_4(v.number), templateSourcesFor(v, settings))
                                                 : QString();
            const Status done = sendSiQuery(v.number >= 0, settings.text(SettingKey::Mail_Mailto_URL), siMail);
            if (!done)
                Show_error(done.error());
        });
        auto *a = new QAction(QStringLiteral("&Senda stakt SMS-skeyti  ..."), menu);
        a->setObjectName(QStringLiteral("M_sendsms"));
        menu->addAction(a);
        QObject::connect(a, &QAction::triggered, &main, [&main, &data, &settings] {
            const OpenPatientValues &v = openPatient().values();
            openSmsWindow(main, data, settings, v.number >= 0 ? v.gsm : QString());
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
