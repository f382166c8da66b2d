/*
 * Adapts the main window TMainform to the PatientsHost interface that the patient register calls,
 * forwarding page, status, busy, header and settings requests to the window.
 * installPatientRegister empties the "Sækja" placeholder except four controls, which it hands to
 * the controller's search page. It then connects the window's save-on-close hook, patient-closed
 * signal, tab changes and two menu items to the controller. registerPatientRegister queues that
 * installation to run when the window starts, provided a data module exists.
 */
#include "patients/ui/mainformhost.h"

#include "datastore/dataform.h"
#include "patients/ui/patientscontroller.h"
#include "patients/ui/saekjapage.h"
#include "shell/ui/tmainform.h"
#include "shell/ui/vorpprogram.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

namespace glimra {

// Mouse releases on the header label come to eventFilter; without a label no filter is installed,
// and the header does nothing on click.
MainformPatientsHost::MainformPatientsHost(TMainform &main) : QObject(&main), m_main(main)
{
    if (QLabel *label = main.patientLabel())
        label->installEventFilter(this);
}

QWidget *MainformPatientsHost::page(const QString &name) const { return m_main.page(name); }
void MainformPatientsHost::showPage(const QString &name) { m_main.showPage(name); }
QString MainformPatientsHost::currentPage() const { return m_main.currentPageName(); }
void MainformPatientsHost::setPageVisible(const QString &name, bool visible) { m_main.setPageVisible(name, visible); }

void MainformPatientsHost::setStatusText(const QString &text)
{
    // The text is also kept here, so statusText returns what was last set through this host, which
    // need not be what the window shows after other writers.
    m_status = text;
    m_main.Status_text(text);
}

QString MainformPatientsHost::statusText() const { return m_status; }
void MainformPatientsHost::busy(bool on) { m_main.Busy(on); }
void MainformPatientsHost::patientOpened(int punique, const QString &header) { m_main.Patient_opened(punique, header); }

void MainformPatientsHost::patientClosed()
{
    // The register saved or dropped the changes already; the window's own no-patient state.
    m_main.setStofnModified(false);
    m_main.Close_patient();
}

void MainformPatientsHost::setStofnModified(bool on) { m_main.setStofnModified(on); }

// A menu item counts as an option only when it exists and is checked; a missing item reads as
// false.
bool MainformPatientsHost::option(const QString &menuItem) const
{
    QAction *a = m_main.menuItem(menuItem);
    return a && a->isChecked();
}

QString MainformPatientsHost::setting(SettingKey key) const { return m_main.settings().text(key); }
bool MainformPatientsHost::flag(SettingKey key) const { return m_main.settings().flag(key); }

QString MainformPatientsHost::defaultValue(const QString &key) const { return m_main.settings().Default_text(key); }
void MainformPatientsHost::setDefaultValue(const QString &key, const QString &value)
{
    m_main.settings().Set_default_text(key, value);
}
QString MainformPatientsHost::tempDir() const { return m_main.state().tempDir; }
QWidget *MainformPatientsHost::window() const { return &m_main; }

bool MainformPatientsHost::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the patient's header shows the page "Stofn". The event's kind is looked at
    // first: while the main window is being taken down its children still send events here,
    // and the window is by then no longer a TMainform to ask.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_main.patientLabel()
        && m_main.state().OpenPatient != -1)
        m_main.showPage(QStringLiteral("Stofn"));
    return QObject::eventFilter(watched, event);
}

PatientsController *installPatientRegister(TMainform &main, TDataForm &data)
{
    // The controls of the search page that the window made and keeps (its component state)
    // move into the register's page; the rest of the window's placeholder goes.
    QWidget *saekja = main.page(QStringLiteral("Sækja"));
    QLineEdit *strengur = nullptr;
    QTreeWidget *list = nullptr;
    QListWidget *last = nullptr;
    QLineEdit *listdate = nullptr;
    if (saekja) {
        strengur = saekja->findChild<QLineEdit *>(QStringLiteral("strengur"));
        list = saekja->findChild<QTreeWidget *>(QStringLiteral("PatientsList"));
        last = saekja->findChild<QListWidget *>(QStringLiteral("LastPatients"));
        listdate = saekja->findChild<QLineEdit *>(QStringLiteral("Listdate"));
        // Detaching the four controls keeps them alive through the deletion of the page's direct
        // children below; any that findChild did not find are null and skipped.
        for (QWidget *w : { static_cast<QWidget *>(strengur), static_cast<QWidget *>(list),
                 static_cast<QWidget *>(last), static_cast<QWidget *>(listdate) })
            if (w)
                w->setParent(nullptr);
        // With the old layout gone, the controller's install finds no layout on the page and gives
        // it a fresh margin-free one.
        delete saekja->layout();
        qDeleteAll(saekja->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    }
    auto *host = new MainformPatientsHost(main);
    // The host and the controller are parented to the window and go with it. The controller's
    // constructor puts its pages into the window's pages, so the search page exists when adopt
    // receives the saved controls.
    auto *controller = new PatientsController(data, *host, openPatient(), &main);
    controller->saekjaPage()->adopt(strengur, list, last, listdate);

    // The window calls this when it needs the master record saved, and gets saveForClose's answer.
    main.saveMasterRecord = [controller] { return controller->saveForClose(); };
    QObject::connect(&main, &TMainform::patientClosed, controller, &PatientsController::hostClosedPatient);
    // Tab captions may carry '&' for keyboard accelerators; removing it gives plain names such as
    // "Stofn" for pageShown to compare.
    if (auto *pages = main.findChild<QTabWidget *>(QStringLiteral("PageControl")))
        QObject::connect(pages, &QTabWidget::currentChanged, controller,
            [controller, pages](int i) { controller->pageShown(pages->tabText(i).remove(u'&')); });
    if (QAction *a = main.menuItem(QStringLiteral("M_copy_patinfo")))
        QObject::connect(a, &QAction::triggered, controller, &PatientsController::copyPatientInfo);
    if (QAction *a = main.menuItem(QStringLiteral("M_patfiles")))
        QObject::connect(a, &QAction::triggered, controller, &PatientsController::openDocumentFolder);
    // The chart's write-back, once the chart registers it with the window.
    openPatient().hooks().writeChart = [&main] {
        // main.writeChart is checked on every call, so the hook works whether the chart registers
        // before or after installation, and does nothing while none is registered.
        if (main.writeChart)
            main.writeChart();
    };
    return controller;
}

void registerPatientRegister()
{
    registerStartupWindow(
        [](TMainform &main) {
            // Without a data module the register is not installed.
            if (TDataForm *data = dataModule())
                installPatientRegister(main, *data);
        },
        true);
}

} // namespace glimra
