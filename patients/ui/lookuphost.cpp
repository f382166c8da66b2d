/*
 * Builds the look-up controller for the main window and wires it in. An Environment of callbacks
 * reads the window's settings, component store, event log and list printer each time it is called.
 * The controller is parented to the window. Its search window, statistics and phone book are tied
 * to menu actions, and a settings hook makes it reread its settings whenever the window applies
 * them.
 */
#include "patients/ui/lookuphost.h"

#include "foundation/eventlog.h"
#include "patients/ui/lookupcontroller.h"
#include "printing/printsettings.h"
#include "printing/ritvel.h"
#include "printing/ui/printhost.h"
#include "shell/ui/tmainform.h"

#include <QAction>
#include <QMenu>

namespace glimra {

LookupController *installLookups(TMainform &main, TDataForm &data, PatientsController &patients, PatientsHost &host)
{
    LookupController::Environment env;
    // These lambdas capture the window by reference, so each call reads the current settings, not
    // values taken at installation.
    env.config = [&main] { return LookupConfig::fromSettings(main.settings()); };
    env.localRegistry = [&main] { return main.settings().flag(SettingKey::Options_Thjodskra); };
    env.store = &main.componentStore();
    env.logFile = [] { return eventLogFile(); };
    env.practitioner = [&main] { return main.settings().practitioner(1).Nafn; };
    // The page length comes from the list printer's setup; a reported 0 or a negative count prints
    // 65 lines per page.
    env.pageLength = [] {
        const int lines = ritvel().sidulengd(ListaPrentari);
        return lines > 0 ? lines : 65;
    };
    env.printPages = [](QWidget *parent, const QList<QStringList> &pages, const QString &title) {
        ListPrintOptions options;
        options.title = title;
        options.progressB = QStringLiteral("Símaskrá");
        options.headingLines = 4;
        return printListWithDialog(parent, pages, options);
    };
    auto *lookups = new LookupController(data, patients, host, env, &main);

    if (QAction *a = main.menuItem(QStringLiteral("M_thjodskra")))
        QObject::connect(a, &QAction::triggered, lookups, &LookupController::openSearchWindow);
    if (QMenu *menu = main.menu(QStringLiteral("M_sjuklingur"))) {
        QAction *before = main.menuItem(QStringLiteral("M_slysavottord"));
        // New actions go in front of "M_slysavottord". Without that item, before is null,
        // insertAction appends at the menu's end, and no separator is added.
        auto add = [&](const char *name, const QString &caption) {
            auto *a = new QAction(caption, menu);
            a->setObjectName(QString::fromLatin1(name));
            menu->insertAction(before, a);
            return a;
        };
        QObject::connect(add("M_thjodstat", QStringLiteral("Skoða fjölda Þjóðskrárflettinga ...")), &QAction::triggered,
            lookups, &LookupController::showStatistics);
        QObject::connect(add("M_simaskra", QStringLiteral("Símaskrá ...")), &QAction::triggered, lookups,
            &LookupController::showPhoneBook);
        if (before)
            menu->insertSeparator(before);
    }
    main.addApplySettingsHook([lookups] { lookups->applySettings(); });
    return lookups;
}

} // namespace glimra
