// Vorp, the practice program.
#include "card/ui/cardhost.h"
#include "chart/ui/charthost.h"
#include "datastore/ui/tprogresswindow.h"
#include "diary/ui/diaryhost.h"
#include "foundation/ui/qttranslation.h"
#include "foundation/ui/widgetseams.h"
#include "insurer/ui/insurerhost.h"
#include "messaging/ui/messaginghost.h"
#include "patients/ui/mainformhost.h"
#include "printing/ui/printhost.h"
#include "settings/pgpass.h"
#include "shell/datastorelink.h"
#include "shell/ui/vorpprogram.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The application object is built before every other Qt call here, since translators and
    // widgets need one to exist.
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vellan"));
    QApplication::setApplicationName(QStringLiteral("Vorp"));
    QApplication::setApplicationVersion(QStringLiteral(GLIMRA_VERSION));
    glimra::installQtTranslation();
    glimra::installWidgetSeams();

    glimra::installServerPasswordFile();
    glimra::installDataStoreHooks();
    glimra::registerPrintEngine();
    glimra::installProgressWindow();
    glimra::registerPatientRegister();
    glimra::registerProcedureRegister();
    glimra::registerInsurer();
    glimra::registerDiary();
    glimra::registerChart();
    glimra::registerMessaging();
    int code = 0;
    {
        glimra::VorpProgram program({});
        // The first argument, the program's own path, is dropped before the rest go to run.
        code = program.run(QApplication::arguments().mid(1));
    }
    glimra::closeDataModule();
    return code;
}
