#include "card/ui/cardhost.h"

#include "card/adgerdahooks.h"
#include "card/starterdata.h"
#include "card/ui/tadgform.h"
#include "card/ui/tsitafla.h"
#include "card/ui/ttaxti.h"
#include "chart/tooth/gagnatenging.h"
#include "chart/tooth/toothstore.h"
#include "datastore/dataform.h"
#include "foundation/eventlog.h"
#include "foundation/seams.h"
#include "printing/ritvel.h"
#include "printing/ui/printhost.h"
#include "shell/ui/tmainform.h"
#include "shell/ui/vorpprogram.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QPointer>

namespace glimra {

namespace {
QAction *addAction(QMenu *menu, const char *objectName, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(objectName));
    return a;
}
} // namespace

void installProcedureRegister(TMainform &mainform, const QString &resources)
{
    installToothTexts();
    TDataForm *module = dataModule();
    if (module) {
        setSjalfgefinTenging(tengingFraGagnaeiningu(*module));
        // A register with no rows (a new practice) gets the starter register and effect names.
        QString error;
        int added = 0;
        if (!fyllaByrjunargogn(sjalfgefinTenging(), resources, &added, &error))
            Log_event(QStringLiteral("Aðgerðaskrá"), QStringLiteral("Byrjunargögn ekki lesin: ") + error);
        else if (added > 0)
            Log_event(QStringLiteral("Aðgerðaskrá"), QStringLiteral("Byrjunargögn: %1 aðgerðir").arg(added));
    }

    // "Prenta..." of the register: the print dialog, then the pages on the list printer's job.
    QWidget *parent = &mainform;
    const QPointer<TMainform> main(&mainform);
    AdgerdaTengingar &h = adgerdaTengingar();
    h.prentun = [main](const QString &title, const QList<QStringList> &pages) {
        ListPrintOptions options;
        options.title = title;
        options.progressB = QStringLiteral("Aðgerðaskrá");
        options.headingLines = 4;
        return printListWithDialog(main, pages, options);
    };
    h.stofuHeiti = [main] { return main ? main->settings().practitioner(1).Nafn : QString(); };
    h.sidulengd = [] {
        const int lines = ritvel().sidulengd(ListaPrentari);
        return lines > 0 ? lines : 65;
    };

    QMenu *kort = mainform.findChild<QMenu *>(QStringLiteral("M_kortmenu"));
    if (!kort)
        return;
    kort->addSeparator();
    QObject::connect(addAction(kort, "M_adgerdaskra", QStringLiteral("Viðhalda aðgerðaskrá ...")), &QAction::triggered,
        parent, [parent] {
            TAdgForm form(sjalfgefinTenging(), parent);
            form.exec();
        });
    QObject::connect(
        addAction(kort, "M_taxtar", QStringLiteral("Taxtabreytingar ...")), &QAction::triggered, parent, [parent] {
            Ttaxti form(sjalfgefinTenging(), parent);
            form.exec();
        });
    QObject::connect(addAction(kort, "M_barnataxti", QStringLiteral("Breyta Barnataxta SÍ ...")), &QAction::triggered,
        parent, [parent] { breytaSiToflu(QStringLiteral("Barnataxti.db"), parent); });
    QObject::connect(addAction(kort, "M_aldradir", QStringLiteral("Breyta SÍ-taxta fyrir aldraða og öryrkja ...")),
        &QAction::triggered, parent, [parent] { breytaSiToflu(QStringLiteral("Aldradir.db"), parent); });
}

void registerProcedureRegister()
{
    registerStartupWindow(
        [](TMainform &mainform) {
            installProcedureRegister(
                mainform, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("resources")));
        },
        true);
}

} // namespace glimra
