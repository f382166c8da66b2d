// Vorp, the practice program.
#include "foundation/ui/widgetseams.h"
#include "settings/ui/vorpprogram.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellan"));
    QApplication::setApplicationName(QStringLiteral("Vorp"));
    QApplication::setApplicationVersion(QStringLiteral(GLIMRA_VERSION));
    glimra::installWidgetSeams();

    glimra::VorpProgram program({});
    return program.run(QApplication::arguments().mid(1));
}
