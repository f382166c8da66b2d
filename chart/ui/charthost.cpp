/*
 * Builds the chart for the main window at start-up. It sets up one TVorpGard on the shared
 * open-chart state and puts the Status page in place of whatever the window's "Status" page held.
 * It then wires the chart to the window's patient signals, settings, "Kort" menu, print engine and
 * tab changes. Opening a patient reads its teeth through NyrSjuk. The patientClosed signal and the
 * window's writeChart hook write them out.
 */
#include "chart/ui/charthost.h"

#include "chart/chartprint.h"
#include "chart/tooth/opentanngardur.h"
#include "chart/ui/statuspage.h"
#include "chart/vorpgard.h"
#include "datastore/dataform.h"
#include "printing/ritvel.h"
#include "shell/ui/tmainform.h"
#include "shell/ui/vorpprogram.h"

#include <QAction>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace glimra {

namespace {

std::array<QColor, 12> markerColours(Settings &settings)
{
    return merkjaLitirStillinga(settings.marksHaveColours(), [&settings](int i) { return settings.markColour(i); });
}

} // namespace

ChartInstallation installChart(TMainform &main, TDataForm &data)
{
    OpinnTanngardur &open = opinnTanngardur();
    // Changes a failed write could not store wait on this workstation, in its local folder.
    const QString local = main.settings().localDir();
    // Without a local folder an empty path is passed on.
    open.setBidmappa(local.isEmpty() ? QString() : QDir(local).filePath(QStringLiteral("Tanngardur")));

    auto *gard = new TVorpGard(open, &main);
    gard->setTenging(tengingFraGagnaeiningu(data));
    gard->setMerkjaLitir(markerColours(main.settings()));
    // The marker colours are read again each time settings are applied, so a colour change reaches
    // the chart without a restart.
    main.addApplySettingsHook([gard, &main] { gard->setMerkjaLitir(markerColours(main.settings())); });

    StatusPageHost host;
    // The host callbacks capture the window by reference. The page is made inside the window's
    // "Status" page, so it goes when the window goes.
    host.showPage = [&main](const QString &name) { main.showPage(name); };
    host.statusText = [&main](const QString &text) { main.Status_text(text); };
    host.printScale = [&main] { return prentskali(main.settings().printers()); };
    host.patient = [] { return openPatient().values(); };

    QWidget *container = main.page(QStringLiteral("Status"));
    // The old layout and the page's direct child widgets are deleted before the new layout is
    // made, because a widget holds only one layout.
    delete container->layout();
    qDeleteAll(container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *page = new StatusPage(*gard, host, container);
    layout->addWidget(page);

    // The patient's teeth come with the patient and go with it, whatever closed it.
    QObject::connect(&main, &TMainform::patientOpened, gard, [gard](int punique) { gard->NyrSjuk(punique); });
    QObject::connect(&main, &TMainform::patientClosed, gard, [gard] {
        // A close with no patient held does nothing.
        if (gard->punique() >= 0)
            gard->lokaSjukling();
    });
    // The QPointer makes the hook do nothing once the chart object is gone.
    main.writeChart = [gard = QPointer<TVorpGard>(gard)] {
        if (gard)
            gard->LokaSjuk();
    };
    // "Geyma Status sem eldri Status" in the menu "Kort", while a patient's teeth are held.
    if (QMenu *kort = main.menu(QStringLiteral("M_kortmenu"))) {
        kort->addSeparator();
        QAction *older = kort->addAction(QStringLiteral("Geyma Status sem eldri Status"));
        older->setObjectName(QStringLiteral("M_geymastatus"));
        // The action starts enabled only when teeth are already held, and follows each patient
        // change after that.
        older->setEnabled(gard->opinn());
        QObject::connect(older, &QAction::triggered, page, &StatusPage::storeOlder);
        QObject::connect(
            gard, &TVorpGard::sjuklingurBreyttist, older, [older, gard] { older->setEnabled(gard->opinn()); });
    }
    // The print engine's "<TANNGARÐ>": the open patient's chart.
    ritvel().setChartPicture(
        [gard = QPointer<TVorpGard>(gard)] { return gard && gard->opinn() ? gard->mynd(1) : QImage(); });
    // When the chart object is destroyed, the print engine's callback is cleared, so "<TANNGARÐ>"
    // no longer asks it for a picture.
    QObject::connect(gard, &QObject::destroyed, [] { ritvel().setChartPicture({}); });
    // The page shown: the keyboard starts in "Tönn:".
    if (auto *pages = main.findChild<QTabWidget *>(QStringLiteral("PageControl")))
        QObject::connect(pages, &QTabWidget::currentChanged, page, [pages, page](int i) {
            // Only a tab that holds the page moves focus to "Tönn:"; other tabs leave the focus
            // where it is.
            if (pages->widget(i) && pages->widget(i)->isAncestorOf(page))
                if (auto *tonnNr = page->findChild<QLineEdit *>(QStringLiteral("TonnNr")))
                    tonnNr->setFocus(Qt::OtherFocusReason);
        });
    return { gard, page };
}

void registerChart()
{
    registerStartupWindow(
        [](TMainform &main) {
            // Without a data module the window starts with no chart installed.
            if (TDataForm *data = dataModule())
                installChart(main, *data);
        },
        true);
}

} // namespace glimra
