/*
 * Connects the insurer's settings and menus to the main window. installInsurer copies the main
 * window's settings into the global SI settings record, copies them again each time settings are
 * applied, keeps the two check items in step with the record, and adds an options item that opens
 * the connection form. openInsurerPage runs that form modally and stores through the main window.
 * registerInsurer registers installInsurer and the exchanges' installer as startup steps.
 */
#include "insurer/ui/insurerhost.h"

#include "insurer/siconnect.h"
#include "insurer/ui/siexchanges.h"
#include "insurer/ui/tsiconnectform.h"
#include "shell/ui/tmainform.h"
#include "shell/ui/vorpprogram.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPointer>

namespace glimra {

namespace {
void takeSettings(TMainform &main)
{
    // Details and Warnings follow menu check items, not stored settings, so they are kept across
    // the copy.
    const bool details = SI_settings().Details;
    const bool warnings = SI_settings().Warnings;
    SI_settings() = SI_settings_from(main.settings());
    SI_settings().Details = details;
    SI_settings().Warnings = warnings;
    // The work folder is always the main window's temporary folder, set after the copy so it is
    // not overwritten.
    SI_settings().Work_folder = main.state().tempDir;
}
} // namespace

void installInsurer(TMainform &main)
{
    takeSettings(main);
    // The apply hook and the menu slot can run after the main window is gone; the guard then makes
    // them do nothing.
    const QPointer<TMainform> guard(&main);
    main.addApplySettingsHook([guard] {
        if (guard)
            takeSettings(*guard);
    });
    if (QAction *details = main.menuItem(QStringLiteral("M_sidetails"))) {
        SI_settings().Details = details->isChecked();
        // Using the main window as the context ends the connection when the window is destroyed.
        QObject::connect(details, &QAction::toggled, &main, [](bool on) { SI_settings().Details = on; });
    }
    if (QAction *warn = main.menuItem(QStringLiteral("M_siwarn"))) {
        SI_settings().Warnings = warn->isChecked();
        QObject::connect(warn, &QAction::toggled, &main, [](bool on) { SI_settings().Warnings = on; });
    }
    if (QMenu *options = main.menu(QStringLiteral("M_valkostir"))) {
        QAction *item = new QAction(QString::fromUtf8("Samskipti við SÍ ..."), options);
        item->setObjectName(QStringLiteral("M_siconnect"));
        options->addAction(item);
        QObject::connect(item, &QAction::triggered, &main, [guard] {
            if (guard)
                openInsurerPage(*guard);
        });
    }
}

void openInsurerPage(TMainform &main)
{
    TSIConnectForm form(&main);
    form.load(SI_settings());
    form.onStore = [&main](const SI_settings_record &r) {
        SI_store_settings(r, main.settings());
        // The folder for the stored copies is created when a path is given; an empty path skips
        // this step.
        if (!r.SIpath.isEmpty())
            QDir().mkpath(r.SIpath);
        // Save_settings applies the settings, which takes the record anew.
        main.Save_settings();
        return true;
    };
    // onStore captures the main window by reference, which holds only while this modal exec runs.
    form.exec();
}

void registerInsurer()
{
    registerStartupWindow([](TMainform &main) { installInsurer(main); }, false);
    // The exchanges reach the card, which is made after the data module.
    registerStartupWindow([](TMainform &main) { installSiExchanges(main); }, true);
}

} // namespace glimra
