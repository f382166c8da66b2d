#include "shell/ui/vorpprogram.h"
#include "foundation/eventlog.h"
#include "foundation/seams.h"
#include "shell/ui/tbackform.h"
#include "shell/ui/tmainform.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace glimra {

namespace {
struct WindowLists {
    std::vector<StartupWindowFactory> before, after;
};
WindowLists &windowLists()
{
    static WindowLists lists;
    return lists;
}
} // namespace

void registerStartupWindow(StartupWindowFactory factory, bool afterDataModule)
{
    (afterDataModule ? windowLists().after : windowLists().before).push_back(std::move(factory));
}

VorpProgram::VorpProgram(Options options) : m_options(std::move(options)) {}

VorpProgram::~VorpProgram()
{
    m_main.reset();
    setEventLogFile(QString());
}

bool VorpProgram::start(const QStringList &arguments)
{
    // The instance lock is named after the program as it stands before the title is set.
    const QString title = m_options.instanceName.isEmpty()
        ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
        : m_options.instanceName;
    m_instance
        = std::make_unique<InstanceGuard>(title.isEmpty() ? QStringLiteral("Vorp") : title, m_options.lockFolder);
    if (!m_instance->isFirst() && !allowsSecondInstance(arguments)) {
        Show_error(startup_text::alreadyRunning);
        return false;
    }
    // 2. The application title is the product's name until the settings name the owner.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Glimra"));

    QString programDir = m_options.programDir;
    if (programDir.isEmpty())
        programDir = QCoreApplication::applicationDirPath();
    m_store = m_options.componentStoreFile.isEmpty() ? std::make_unique<ComponentStore>()
                                                     : std::make_unique<ComponentStore>(m_options.componentStoreFile);

    m_main = std::make_unique<TMainform>(programDir, *m_store);
    m_main->FormCreate();
    if (!m_main->state().StartupFailed)
        m_main->restoreComponentState();
    Log_details(QStringLiteral("Starting"), QStringLiteral("Mainform ready"));
    if (m_main->state().StartupFailed) {
        m_main.reset();
        return false;
    }

    for (const auto &make : windowLists().before)
        make(*m_main);
    m_main->createBackForm();

    // The data module: aliases, upgrade and opening of the tables.
    ProgramState &session = m_main->state();
    if (const auto &hook = startupHooks().createDataModule) {
        QString error;
        if (!hook(m_main->settings(), session, &error)) {
            Log_event(QStringLiteral("Starting"), QStringLiteral("TDataForm: ") + error);
            m_main.reset();
            return false;
        }
    }
    session.dataStoreReady = true;

    for (const auto &make : windowLists().after)
        make(*m_main);
    m_main->connectUnbuiltItems();
    m_main->show();
    return true;
}

bool VorpProgram::quitsAfterShowing() { return qEnvironmentVariableIntValue("GLIMRA_QUIT_AFTER_SHOW") != 0; }

int VorpProgram::run(const QStringList &arguments)
{
    if (!start(arguments))
        return 0;
    // The start-up benchmark: the main window has been shown (and painted once the pending
    // events ran); the program ends without closing it, so that nothing is asked or saved.
    if (quitsAfterShowing())
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}

} // namespace glimra
