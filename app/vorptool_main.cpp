// VorpTool, the administrator's maintenance program.
#include "foundation/ui/qttranslation.h"
#include "foundation/ui/widgetseams.h"
#include "settings/pgpass.h"
#include "tool/demo.h"
#include "tool/migration.h"
#include "tool/storecopy.h"
#include "tool/ui/tdemoform.h"
#include "tool/ui/tmigrateform.h"
#include "tool/ui/tstorecopyform.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    // A server's password comes from the PostgreSQL password file, for the command line too.
    glimra::installServerPasswordFile();
    // Command-line forms that need no window run without a display.
    if (argc > 1 && glimra::isDemoCommand({ QString::fromLocal8Bit(argv[1]) })) {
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
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellan"));
    QApplication::setApplicationName(QStringLiteral("VorpTool"));
    QApplication::setApplicationVersion(QStringLiteral(GLIMRA_VERSION));
    glimra::installQtTranslation();
    glimra::installWidgetSeams();

    QMainWindow window;
    window.setObjectName(QStringLiteral("TToolForm"));
    window.setWindowTitle(QStringLiteral("VorpTool"));
    window.resize(900, 600);
    glimra::installStoreCopyMenu(window);
    glimra::installMigrateMenu(window);
    glimra::installDemoMenu(window);
    window.show();
    return app.exec();
}
