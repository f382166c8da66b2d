// VorpTool, the administrator's maintenance program.
#include "foundation/ui/widgetseams.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellan"));
    QApplication::setApplicationName(QStringLiteral("VorpTool"));
    QApplication::setApplicationVersion(QStringLiteral(GLIMRA_VERSION));
    glimra::installWidgetSeams();

    QMainWindow window;
    window.setObjectName(QStringLiteral("TToolForm"));
    window.setWindowTitle(QStringLiteral("VorpTool"));
    window.resize(900, 600);
    window.show();
    return app.exec();
}
