#include "diary/ui/diaryhost.h"

#include "card/cardhooks.h"
#include "datastore/dataform.h"
#include "diary/bookingchoice.h"
#include "diary/nextappointment.h"
#include "diary/ui/dagbokhooks.h"
#include "diary/ui/tbidlistform.h"
#include "diary/ui/tdagbokform.h"
#include "diary/ui/tdagbvform.h"
#include "diary/ui/tmaetform.h"
#include "foundation/dates.h"
#include "foundation/seams.h"
#include "patients/openpatient.h"
#include "patients/ui/patientscontroller.h"
#include "patients/ui/tbrowseform.h"
#include "shell/ui/menuitem.h"
#include "shell/ui/tmainform.h"
#include "shell/ui/vorpprogram.h"

#include <QAction>
#include <QPointer>
#include <memory>

namespace glimra {

namespace {
QPointer<TDagbokForm> g_form;
} // namespace

TDagbokForm *dagbokForm() { return g_form.data(); }

void gefatima(int d, bool vik, int laekn)
{
    if (g_form)
        g_form->gefatima(d, vik, laekn);
}

TDagbokForm *installDiary(TMainform &main, TDataForm &data)
{
    auto *form = new TDagbokForm(data, main.settings(), &main);
    g_form = form;
    // "Velja sjúkling": the patients whose name begins with the text typed, in the browse list
    // (one found is taken at once; none found or the list cancelled leaves the dialog without one).
    // Modal: the day window waits for the choice (a booking opened meanwhile would lose this one).
    auto *browse = new TBrowseForm(data, form);
    browse->setWindowModality(Qt::ApplicationModal);
    auto browseRoutine = std::make_shared<std::function<void(int)>>();
    QObject::connect(browse, &TBrowseForm::cancelled, form, [browseRoutine] {
        if (*browseRoutine)
            (*browseRoutine)(-1);
    });
    form->searchPatient = [&main, browse, browseRoutine](const QString &typed, std::function<void(int)> routine) {
        if (typed.isEmpty()) {
            if (auto *patients = main.findChild<PatientsController *>())
                patients->showSearchWindow(std::move(routine));
            else
                Show_info(kNotYetAvailable);
            return;
        }
        const diary::PatientChoice c = diary::patientChoice(typed);
        BrowseQuery query;
        query.filter = c.filter;
        query.rangeStart = c.rangeStart;
        query.rangeEnd = c.rangeEnd;
        query.useRange = true;
        *browseRoutine = [browse, routine](int punique) {
            browse->hide();
            routine(punique);
        };
        const int found = browse->HefjaLeitR(QStringLiteral("Velja sjúkling"), query, *browseRoutine);
        if (found == 0)
            (*browseRoutine)(-1);
        else if (found > 1)
            browse->activateWindow();
    };
    form->openPatientNumber = [] { return openPatient().number(); };
    form->recentNames = [&main] {
        QStringList names;
        if (auto *patients = main.findChild<PatientsController *>())
            for (const QString &item : patients->recent().items()) {
                int number = 0;
                QString name;
                if (RecentPatients::parse(item, &number, &name))
                    names << name;
            }
        return names;
    };
    // "Sækja": the patient opened in the main window (the open one closed first).
    form->fetchPatient = [&main](int punique) {
        if (openPatient().number() == punique)
            return;
        if (auto *patients = main.findChild<PatientsController *>())
            patients->openPatientNumber(punique);
        else
            Show_info(kNotYetAvailable);
    };
    QObject::connect(&openPatient(), &OpenPatient::opened, form, [form] { form->nyrsjuk(); });
    QObject::connect(&openPatient(), &OpenPatient::closed, form, [form] { form->nyrsjuk(); });
    if (QAction *a = main.menuItem(QStringLiteral("M_dagur")))
        QObject::connect(a, &QAction::triggered, form, [form] { form->gefatima(Day_today(), false, 0); });
    if (QAction *a = main.menuItem(QStringLiteral("M_vika")))
        QObject::connect(a, &QAction::triggered, form, [form] { form->gefatima(Day_today(), true, 0); });
    if (QAction *a = main.menuItem(QStringLiteral("M_restore_DB")))
        QObject::connect(a, &QAction::triggered, form, [form] {
            form->setWindowState(Qt::WindowNoState);
            form->move(10, 10);
            form->resize(740, 600);
            if (form->book().currentDay() <= 0)
                form->book().lesadag(Day_today());
            form->show();
            form->raise();
            form->activateWindow();
        });
    // The week view: shown by "Vika", redrawn after every week read while it shows.
    auto *week = new TDagbVForm(*form, &main);
    dagbokHooks().showWeek = [week](TDagbokForm &) {
        week->syna();
        week->show();
        week->raise();
        week->activateWindow();
        week->syna();
    };
    dagbokHooks().syna = [week](TDagbokForm &) {
        if (week->isVisible())
            week->syna();
    };
    // "Biðlisti": the waiting list with choosing allowed; the chosen patient is opened.
    dagbokHooks().waitingList = [&main, &data](TDagbokForm &on) {
        TBidListForm window(data, &on);
        window.firstPractitioner = on.book().practitionerName(0);
        const int uniq = window.opna(true);
        if (uniq < 0 || openPatient().number() == uniq)
            return;
        for (const diary::WaitingEntry &e : window.list().entries())
            if (e.uniq == uniq && !e.patientFound) {
                Show_error(QStringLiteral("Sjúklingur fannst ekki!"));
                return;
            }
        if (auto *patients = main.findChild<PatientsController *>())
            patients->openPatientNumber(uniq);
        else
            Show_info(kNotYetAvailable);
    };
    // The card's "Komur": the open patient's bookings (the day window at once for none or one).
    auto *komur = new TMaetForm(&main);
    komur->gefatima = [form](int day, int laekn) { form->gefatima(day, false, laekn); };
    cardHooks().komur = [form, komur, &main] {
        const OpenPatientValues &v = openPatient().values();
        if (v.number < 0) {
            Show_error(QStringLiteral("Enginn sjúklingur inni!"));
            return;
        }
        const Result<QList<diary::StoredBooking>> bookings = form->book().store().patientBookings(v.number);
        if (!bookings) {
            Show_error(bookings.error());
            return;
        }
        const QList<diary::KomaLine> lines = diary::komurLines(form->config(), *bookings);
        const diary::KomurStep step = diary::komurStep(lines, v.nextAppointment, Day_today());
        if (step.showList)
            komur->opna(lines, v.nextAppointment, main.mapToGlobal(QPoint(150, 150)));
        else
            form->gefatima(step.day, false, step.laekn);
    };
    main.addApplySettingsHook([form] { form->applySettings(); });
    form->listenForChanges();
    return form;
}

void registerDiary()
{
    registerStartupWindow(
        [](TMainform &main) {
            if (TDataForm *data = dataModule())
                installDiary(main, *data);
        },
        true);
}

} // namespace glimra
