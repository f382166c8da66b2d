/*
 * Connects the print engine to program start-up. registerPrintEngine sets the printer-section
 * upgrade hook and registers a start-up step that runs installPrintEngine. That step copies the
 * main window's settings and folders into the engine, loads the engine's resources, and creates
 * one host per main window. The host installs the system print targets and a progress window in
 * the engine's global seams, and puts the previous ones back when the main window deletes it.
 * printListWithDialog shows the print dialog, then prints already laid-out pages on whatever job
 * the dialog's button opened.
 */
#include "printing/ui/printhost.h"

#include "printing/printprogress.h"
#include "printing/printsettings.h"
#include "printing/ritvel.h"
#include "printing/ui/systemprinttargets.h"
#include "printing/ui/tpprogrform.h"
#include "printing/ui/tprentform.h"
#include "shell/ui/tmainform.h"
#include "shell/ui/vorpprogram.h"

#include <QDir>
#include <QObject>

namespace glimra {

namespace {
// Owns the engine's windows and targets for the life of the main window and takes them out of
// the seams when it goes.
class PrintEngineHost : public QObject {
public:
    // The main window is the parent of both the host and the progress window, so Qt deletes them
    // with it. The system targets get the main window as well, so their preview window becomes its
    // child.
    explicit PrintEngineHost(QWidget *mainform)
        : QObject(mainform), m_targets(mainform), m_progress(new TPProgrForm(mainform))
    {
        m_previousTargets = setPrintTargets(&m_targets);
        m_previousProgress = setPrintProgress(m_progress);
    }
    // The previous seams are put back before m_targets is destroyed, so the engine is not left
    // pointing at dead targets.
    ~PrintEngineHost() override
    {
        setPrintTargets(m_previousTargets);
        setPrintProgress(m_previousProgress);
    }

private:
    SystemPrintTargets m_targets;
    TPProgrForm *m_progress;
    PrintTargets *m_previousTargets = nullptr;
    PrintProgress *m_previousProgress = nullptr;
};
} // namespace

void installPrintEngine(TMainform &mainform)
{
    Settings &settings = mainform.settings();
    const ProgramState &state = mainform.state();
    PrintEnvironment env;
    env.settings = &settings.printers();
    env.practitioners = &settings.practitioners();
    env.programFolder = state.programFolder;
    env.tempDir = state.tempDir;
    env.printFolder = QDir(state.programFolder).filePath(QStringLiteral("Prent"));
    ritvel().setEnvironment(env);
    ritvel().prentinit(state.ctrlLines, state.charTables);
    // The host is looked up by object name, so a second call refreshes the environment and
    // resources without stacking another host over the seams.
    if (!mainform.findChild<QObject *>(QStringLiteral("PrintEngineHost"))) {
        auto *host = new PrintEngineHost(&mainform);
        host->setObjectName(QStringLiteral("PrintEngineHost"));
    }
}

void registerPrintEngine()
{
    Settings::setPrinterUpgrade(&upgradePrinterSections);
    registerStartupWindow([](TMainform &mainform) { installPrintEngine(mainform); }, false);
}

bool printListWithDialog(QWidget *parent, const QList<QStringList> &pages, const ListPrintOptions &options)
{
    TPrentForm dialog(parent);
    // Flags 0 show no panels. A false result means the dialog was cancelled or its job did not
    // open, and nothing is printed.
    if (!dialog.opna(0, options.title, QString()))
        return false;
    return prentaSidur(ritvel(), pages, options);
}

} // namespace glimra
