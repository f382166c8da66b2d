// Vorp, the practice program.
#include "foundation/ui/widgetseams.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellan"));
    QApplication::setApplicationName(QStringLiteral("Vorp"));
    QApplication::setApplicationVersion(QStringLiteral(GLIMRA_VERSION));
    glimra::installWidgetSeams();

    QMainWindow window;
    window.setObjectName(QStringLiteral("TMainform"));
    window.setWindowTitle(QStringLiteral("Vorp"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
