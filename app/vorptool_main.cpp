// VorpTool, the administrator's maintenance program.
#include "foundation/ui/qttranslation.h"
#include "foundation/ui/widgetseams.h"
#include "settings/pgpass.h"
#include "tool/demo.h"
#include "tool/maintenance.h"
#include "tool/migration.h"
#include "tool/storecopy.h"
#include "tool/ui/tdemoform.h"
#include "tool/ui/tmigrateform.h"
#include "tool/ui/tstorecopyform.h"
#include "tool/ui/ttoolform.h"
#include "tool/verification.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // A server's password comes from the PostgreSQL password file, for the command line too.
    glimra::installServerPasswordFile();
    // A migration verifies the store it built before putting it in place.
    glimra::registerMigrationVerifier();
    // Command-line forms that need no window run without a display.
    if (argc > 1 && glimra::isDemoCommand({ QString::fromLocal8Bit(argv[1]) })) {
        // Only the first argument is tested for these three forms, and the first test that matches
        // wins. Each branch builds a QCoreApplication, never the window, and returns the command's
        // own exit code.
        QCoreApplication app(argc, argv);
        return glimra::runDemoCommand(QCoreApplication::arguments().mid(1));
    }
    if (argc > 1 && glimra::isStoreCopyCommand({ QString::fromLocal8Bit(argv[1]) })) {
        QCoreApplication app(argc, argv);
        return glimra::runStoreCopyCommand(QCoreApplication::arguments().mid(1));
    }
    if (argc > 1 && glimra::isMigrateCommand({ QString::fromLocal8Bit(argv[1]) })) {
        QCoreApplication app(argc, argv);
        return glimra::runMigrateCommand(QCoreApplication::arguments().mid(1));
    }
    // Unlike the three tests above, maintenance commands are recognised from the whole argument
    // list. A command line that matches none of the four forms falls through to the window below.
    if (argc > 1) {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        if (glimra::isMaintenanceCommand(arguments)) {
            QCoreApplication app(argc, argv);
            return glimra::runMaintenanceCommand(QCoreApplication::arguments().mid(1));
        }
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellan"));
    QApplication::setApplicationName(QStringLiteral("VorpTool"));
    QApplication::setApplicationVersion(QStringLiteral(GLIMRA_VERSION));
    glimra::installQtTranslation();
    glimra::installWidgetSeams();

    // An argument equal to /S, in any letter case and in any position, turns on the automatic run
    // passed to the tool window. With no arguments the flag stays false.
    bool automaticRun = false;
    for (const QString &a : QCoreApplication::arguments().mid(1))
        automaticRun = automaticRun || a.compare(QLatin1String("/S"), Qt::CaseInsensitive) == 0;
    glimra::TToolForm window(automaticRun);
    // The copy, migrate and demo menus are added to the window before it is shown.
    glimra::installStoreCopyMenu(window);
    glimra::installMigrateMenu(window);
    glimra::installDemoMenu(window);
    window.show();
    // The exit code is the one the event loop ends with.
    return app.exec();
}
