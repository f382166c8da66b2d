/*
 * Builds the day window once the data module is open and joins it to the main window. A QPointer
 * holds that window, so dagbokForm() gives nullptr and gefatima() does nothing before it exists or
 * after it is destroyed. installDiary joins patient open and close to nyrsjuk, joins the menu
 * items to gefatima or to a restore of the window, makes the week view, registers the week and
 * waiting-list hooks and the settings hook, and then starts listening for changes.
 */
#include "diary/ui/diaryhost.h"

#include "datastore/dataform.h"
#include "diary/ui/dagbokhooks.h"
#include "diary/ui/tbidlistform.h"
#include "diary/ui/tdagbokform.h"
#include "diary/ui/tdagbvform.h"
#include "foundation/dates.h"
#include "foundation/seams.h"
#include "patients/openpatient.h"
#include "patients/ui/patientscontroller.h"
#include "shell/ui/menuitem.h"
#include "shell/ui/tmainform.h"
#include "shell/ui/vorpprogram.h"

#include <QAction>
#include <QPointer>

namespace glimra {

namespace {
// QPointer becomes null by itself when the window is destroyed.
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
    // The PatientsController is looked up under the main window at each call, so a search made
    // before it exists shows "not yet available".
    form->searchPatient = [&main](std::function<void(int)> routine) {
        if (auto *patients = main.findChild<PatientsController *>())
            patients->showSearchWindow(std::move(routine));
        else
            Show_info(kNotYetAvailable);
    };
    form->openPatientNumber = [] { return openPatient().number(); };
    // Both opening and closing repaint the day so the aqua highlight follows the open patient.
    QObject::connect(&openPatient(), &OpenPatient::opened, form, [form] { form->nyrsjuk(); });
    QObject::connect(&openPatient(), &OpenPatient::closed, form, [form] { form->nyrsjuk(); });
    // A menu item the main window lacks is simply not connected.
    if (QAction *a = main.menuItem(QStringLiteral("M_dagur")))
        QObject::connect(a, &QAction::triggered, form, [form] { form->gefatima(Day_today(), false, 0); });
    if (QAction *a = main.menuItem(QStringLiteral("M_vika")))
        QObject::connect(a, &QAction::triggered, form, [form] { form->gefatima(Day_today(), true, 0); });
    if (QAction *a = main.menuItem(QStringLiteral("M_restore_DB")))
        QObject::connect(a, &QAction::triggered, form, [form] {
            form->setWindowState(Qt::WindowNoState);
            form->move(10, 10);
            form->resize(740, 600);
            // When no day has been read yet (currentDay <= 0), today is read before showing, so
            // the grid has rows.
            if (form->book().currentDay() <= 0)
                form->book().lesadag(Day_today());
            form->show();
            form->raise();
            form->activateWindow();
        });
    // The week view: shown by "Vika", redrawn after every week read while it shows.
    auto *week = new TDagbVForm(*form, &main);
    // The week view is drawn both before it is shown and again after it is raised and activated.
    dagbokHooks().showWeek = [week](TDagbokForm &) {
        week->syna();
        week->show();
        week->raise();
        week->activateWindow();
        week->syna();
    };
    // Redrawn only while visible; a hidden week view is left as it is until showWeek.
    dagbokHooks().syna = [week](TDagbokForm &) {
        if (week->isVisible())
            week->syna();
    };
    // "Biðlisti": the waiting list with choosing allowed; the chosen patient is opened.
    dagbokHooks().waitingList = [&main, &data](TDagbokForm &on) {
        TBidListForm window(data, &on);
        const int uniq = window.opna(true);
        // -1 means the list was closed without choosing; a patient who is already open is not
        // opened again.
        if (uniq < 0 || openPatient().number() == uniq)
            return;
        // A chosen number whose patient record was not found gives an error instead of an open.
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
    main.addApplySettingsHook([form] { form->applySettings(); });
    form->listenForChanges();
    return form;
}

void registerDiary()
{
    // When there is no data module, nothing is installed and the book stays unavailable.
    registerStartupWindow(
        [](TMainform &main) {
            if (TDataForm *data = dataModule())
                installDiary(main, *data);
        },
        true);
}

} // namespace glimra
