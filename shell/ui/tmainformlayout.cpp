// The main window's menus, tool bar and pages: built once when the window is made, and the page
// registry the subsystems find their pages through.
#include "datastore/dataform.h"
#include "foundation/displaytexts.h"
#include "foundation/eventlog.h"
#include "foundation/seams.h"
#include "foundation/ui/windowplacement.h"
#include "settings/localfolder.h"
#include "settings/ui/windowplacement.h"
#include "shell/startupsequence.h"
#include "shell/ui/menuitem.h"
#include "shell/ui/tbackform.h"
#include "shell/ui/tlogview.h"
#include "shell/ui/tmainform.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace glimra {

namespace {
// Pairs a page's tab caption, which has Icelandic letters, with the ASCII objectName of its
// container widget. page() accepts either string for the same page.
struct PageDef {
    const char *name;
    const char *objectName;
};
// The array order is the tab order, and buildMenus pairs its page items with these entries by
// index 0 to 5. Adding, removing or reordering a page therefore means changing that menu list the
// same way.
constexpr PageDef kPages[] = { { "Sækja", "Page_Saekja" }, { "Kort", "Page_Kort" }, { "Stofn", "Page_Stofn" },
    { "Status", "Page_Status" }, { "Perio", "Page_Perio" }, { "Nýr", "Page_Nyr" } };

// Check marks of the options menu kept in the component-state store, with their designed state.
struct CheckDef {
    const char *objectName;
    const char *caption;
    bool checked;
    bool visible;
};
// Each entry becomes a checkable item in the Valkostir menu, in this order. checked is the state
// the item starts with. An entry with visible false still exists and keeps its checked state, so
// code can read it through menuItem() although the user never sees it.
constexpr CheckDef kChecks[] = {
    { "M_showwarning", "&Birta viðvörunartexta þegar sjúklingur er sóttur", true, true },
    { "M_warndebt", "&Vara við ef sjúklingur skuldar eldri reikninga", true, true },
    { "M_warnexit", "Vara við þegar &hætt er í forritinu", true, true },
    { "M_siwarn", "Birta ábendingar frá SÍ", true, true },
    { "M_sidetails", "Sýna ítarupplýsingar í SÍ-samskiptum", true, true },
    { "M_autosave", "Vista sjálfvirkt breytingar á stofni", true, true },
    { "M_showssid", "Birta &kennitölu sjúklings efst á skjá", true, true },
    { "M_showtelnums", "Birta &símanúmer sjúklings efst á skjá", true, true },
    { "M_phonedash", "&Nota bandstrik í símanúmerum", true, true },
    { "M_phone_data_ws", "Sækja símanúmer með vefþjónustu", true, true },
    { "M_debug", "Skrá upplýsingar í atburðaskrá", true, true },
    { "M_debug_details", "&Skrá ítarupplýsingar í atburðaskrá", false, true },
    { "M_debug_very_detailed", "Skrá mjög ítarlegar upplýsingar í atburðaskrá (falið)", false, false },
    { "M_debug_status", "Skrá status-uppfærslur í atburðaskrá (falið)", false, false },
};
} // namespace

// Every item is a MenuItem parented to its menu, so it is a descendant of the window and
// menuItem() can find it by objectName. findChild returns the first match, so a duplicated
// objectName would make one of the two items unreachable.
QAction *TMainform::addItem(QMenu *menu, const char *objectName, const QString &caption, bool enabled)
{
    auto *a = new MenuItem(caption, menu);
    menu->addAction(a);
    a->placed();
    a->setObjectName(QString::fromLatin1(objectName));
    a->setEnabled(enabled);
    return a;
}

// Check items always start enabled. Only their visibility and checked state come from the caller.
QAction *TMainform::addCheck(QMenu *menu, const char *objectName, const QString &caption, bool checked, bool visible)
{
    QAction *a = addItem(menu, objectName, caption);
    a->setCheckable(true);
    a->setChecked(checked);
    a->setVisible(visible);
    return a;
}

// Builds the whole menu bar in a fixed order. The toggled connections at the end of the options
// menu come after all check items exist, because menuItem() returns null for an item not yet
// created and the connection would then fail.
void TMainform::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    QMenu *skra = bar->addMenu(QStringLiteral("&Skrá"));
    skra->setObjectName(QStringLiteral("M_skra"));
    connect(addItem(skra, "M_patientclose", QStringLiteral("Loka stofnupplýsingum sjúklings")), &QAction::triggered,
        this, &TMainform::closePatientMenu);
    // Items created disabled and unconnected stay inert until a later subsystem finds them by
    // objectName, enables them and connects its own command.
    addItem(skra, "M_copy_patinfo", QStringLiteral("Afrita upplýsingar um sjúkling"), false);
    addItem(skra, "M_patfiles", QStringLiteral("Skjalasafn sjúklings"), false);
    QMenu *fylgi = skra->addMenu(QStringLiteral("Fylgiskjöl"));
    fylgi->setObjectName(QStringLiteral("Fylgiskjmenu_menu"));
    // Both the submenu and its menu action carry names. The Fylgiskjöl tool button finds the
    // submenu through menu("Fylgiskjmenu_menu"), while menuItem("Fylgiskjmenu") reaches the entry
    // in the Skrá menu.
    fylgi->menuAction()->setObjectName(QStringLiteral("Fylgiskjmenu"));
    skra->addSeparator();
    QAction *delock = addItem(skra, "delock", QStringLiteral("Hreinsa læsingar"));
    // The item exists but is hidden, so a subsystem can show it later without creating it.
    delock->setVisible(false);
    connect(delock, &QAction::triggered, this, [] { runHreinsalaes(); });
    skra->addSeparator();
    QAction *quit = addItem(skra, "HaettaM", QStringLiteral("&Hætta"));
    // Quitting goes through close(), so it passes through the window's closeEvent just as the
    // title-bar close button does.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu *sidur = bar->addMenu(QStringLiteral("Sí&ður"));
    sidur->setObjectName(QStringLiteral("M_sidur"));
    const char *pageItems[] = { "M_saekja", "M_kort", "M_stofn", "M_status", "M_perio", "M_nyr" };
    // pageItems[i] belongs to kPages[i], e.g. i = 5 gives M_nyr with caption "Nýr". name is
    // captured by value, and showPage ignores a page whose tab is hidden.
    for (int i = 0; i < 6; ++i) {
        const QString name = QString::fromUtf8(kPages[i].name);
        connect(addItem(sidur, pageItems[i], name), &QAction::triggered, this, [this, name] { showPage(name); });
    }
    sidur->addSeparator();
    connect(addItem(sidur, "M_gluggahopp", QStringLiteral("Gluggahopp")), &QAction::triggered, this,
        &TMainform::GluggaHopp);

    QMenu *sjukl = bar->addMenu(QStringLiteral("S&júklingur"));
    sjukl->setObjectName(QStringLiteral("M_sjuklingur"));
    addItem(sjukl, "M_thjodskra", QStringLiteral("Leita í þjóðskrá"), false);
    addItem(sjukl, "M_slysavottord", QStringLiteral("Áverkavottorð"), false);
    addItem(sjukl, "M_thatttaka", QStringLiteral("Umsókn um þátttöku SÍ"), false);
    addItem(sjukl, "M_sjukrathj", QStringLiteral("Réttindi hjá SÍ"), false);
    addItem(sjukl, "M_creditcheck", QStringLiteral("Fletta upp í vanskilaskrá"), false);

    QMenu *kort = bar->addMenu(QStringLiteral("&Kort"));
    kort->setObjectName(QStringLiteral("M_kortmenu"));
    addItem(kort, "M_nylina", QStringLiteral("Ný lína"), false);
    addItem(kort, "M_greidslulina", QStringLiteral("Ný greiðsla"), false);
    kort->addSeparator();
    addItem(kort, "M_reikningur", QStringLiteral("Reikningur"), false);
    addItem(kort, "M_sundurlidun", QStringLiteral("Sundurliðun"), false);
    addItem(kort, "M_kvittun", QStringLiteral("Kvittun"), false);
    addItem(kort, "M_sireikningur", QStringLiteral("Senda reikning rafrænt til SÍ"), false);
    addItem(kort, "M_tannsmidi", QStringLiteral("Tannsmíðareikningur"), false);
    addItem(kort, "M_SIkredit", QStringLiteral("&Bakfæra SÍ-reikning ..."), false);

    QMenu *dagbok = bar->addMenu(QStringLiteral("&Dagbók"));
    dagbok->setObjectName(QStringLiteral("M_dagbokmenu"));
    addItem(dagbok, "M_dagur", QStringLiteral("&Dagur"));
    addItem(dagbok, "M_vika", QStringLiteral("&Vika"));
    dagbok->addSeparator();
    addItem(dagbok, "M_dagbokfaerslur", QStringLiteral("Dagbókarfærslur ..."));

    QMenu *forrit = bar->addMenu(QStringLiteral("&Forrit"));
    forrit->setObjectName(QStringLiteral("M_forrit"));
    addItem(forrit, "M_rvg1", QStringLiteral("RVG 1"), false);
    addItem(forrit, "M_rvg2", QStringLiteral("RVG 2"), false);
    addItem(forrit, "M_restore_DB", QStringLiteral("Endurvekja dagbók"));

    QMenu *val = bar->addMenu(QStringLiteral("&Valkostir"));
    val->setObjectName(QStringLiteral("M_valkostir"));
    for (const CheckDef &c : kChecks)
        addCheck(val, c.objectName, QString::fromUtf8(c.caption), c.checked, c.visible);
    // A hidden option that starts checked. It is added after the kChecks loop, so it comes last
    // among the check items.
    addCheck(val, "M_openunique", QStringLiteral("Opna strax ef einn finnst (falið)"), true, false);
    val->addSeparator();
    connect(addItem(val, "M_selectfont", QStringLiteral("Velja letur fyrir textaglugga ...")), &QAction::triggered,
        this, &TMainform::selectFont);
    // toggled fires on every change of checked state, including programmatic setChecked, so
    // restoring the options also updates the log levels. It does not fire when the state is set to
    // the value it already has.
    for (const char *name : { "M_debug", "M_debug_details", "M_debug_very_detailed", "M_debug_status" })
        connect(menuItem(QString::fromLatin1(name)), &QAction::toggled, this, &TMainform::updateLogLevels);
    connect(menuItem(QStringLiteral("M_phone_data_ws")), &QAction::toggled, this, &TMainform::updatePhoneButton);

    QMenu *hjalp = bar->addMenu(QStringLiteral("&Hjálp"));
    hjalp->setObjectName(QStringLiteral("M_hjalp"));
    addItem(hjalp, "M_contents", QStringLiteral("&Leiðbeiningar"));
    connect(addItem(hjalp, "M_logview", QStringLiteral("Skoða atburðaskráningu ...")), &QAction::triggered, this,
        &TMainform::showEventLog);
    connect(addItem(hjalp, "M_folders", QStringLiteral("Helstu skráasöfn")), &QAction::triggered, this,
        &TMainform::folders);
    addItem(hjalp, "M_support", QStringLiteral("Senda ábendingu eða þjónustubeiðni"));
    addItem(hjalp, "M_supportpage", QStringLiteral("Þjónustuvefur"));
    addItem(hjalp, "M_checkupdate", QStringLiteral("&Athuga nýrri útgáfu ..."));
    // Debug1 is both disabled and hidden; it only exists to be found by objectName.
    addItem(hjalp, "Debug1", QStringLiteral("Debug"), false)->setVisible(false);
    addItem(hjalp, "M_about", QStringLiteral("&Um Glimru"));
}

// The tool bar holds the quit and shrink buttons, the command buttons and the patient-name label.
// Command buttons look up their menu items at click time, so the items may be connected or
// replaced after this runs.
void TMainform::buildToolBar()
{
    auto *tb = new QToolBar(QStringLiteral("Hnappar"), this);
    tb->setObjectName(QStringLiteral("ToolPanel"));
    tb->setMovable(false);
    tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, tb);

    auto button = [&](const char *name, const QString &text, const QString &hint) {
        auto *b = new QToolButton(tb);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus); // speed buttons: the keyboard stays where the user types
        tb->addWidget(b);
        return b;
    };
    connect(button("SB_quit", QStringLiteral("Hætta"), QStringLiteral("Hætta í forritinu")), &QToolButton::clicked,
        this, &QWidget::close);
    // A checkable button: toggleMinMax receives true when it is pressed down and false when it is
    // released.
    m_minmax = button("SB_minmax", QStringLiteral("Minnka"), QStringLiteral("Minnka gluggann"));
    m_minmax->setCheckable(true);
    connect(m_minmax, &QToolButton::toggled, this, &TMainform::toggleMinMax);
    tb->addSeparator();
    // Each button gives the command of its menu item.
    auto forItem = [this](QToolButton *b, const char *item) {
        // The item is looked up on every click, and a missing item makes the click do nothing. A
        // button's enabled state is set on its own and does not follow its menu item.
        connect(b, &QToolButton::clicked, this, [this, item] {
            if (QAction *a = menuItem(QString::fromLatin1(item)))
                a->trigger();
        });
        return b;
    };
    // Disabled like its menu item M_thjodskra. The subsystem that takes over the item must enable
    // the button as well.
    forItem(button("ThjSkrButton", QStringLiteral("Þjóðskrá"), QStringLiteral("Leita í þjóðskrá")), "M_thjodskra")
        ->setEnabled(false);
    QToolButton *fylgi
        = button("FylgSpeedButton", QStringLiteral("Fylgiskjöl"), QStringLiteral("Fylgiskjöl sjúklings"));
    fylgi->setEnabled(false);
    // Pops the Fylgiskjöl submenu just below the button's lower-left corner when the submenu has
    // entries. An empty or missing submenu gives the not-yet-available message instead.
    connect(fylgi, &QToolButton::clicked, this, [this, fylgi] {
        QMenu *m = menu(QStringLiteral("Fylgiskjmenu_menu"));
        if (m && !m->actions().isEmpty())
            m->popup(fylgi->mapToGlobal(QPoint(0, fylgi->height())));
        else
            Show_info(kNotYetAvailable);
    });
    forItem(button("B_patfiles", QStringLiteral("Skjöl"), QStringLiteral("Skjalasafn sjúklings")), "M_patfiles")
        ->setEnabled(false);
    forItem(button("SB_dagbok", QStringLiteral("Dagbók"), QStringLiteral("Dagbókin: dagurinn í dag")), "M_dagur");
    forItem(button("SB_rvg1", QStringLiteral("RVG 1"), QStringLiteral("RVG myndkerfi")), "M_rvg1")->setVisible(false);
    // The loop below hides the wrappers of both imaging buttons and renames them SB_rvg1_action
    // and SB_rvg2_action, so menuItem() can find them. Showing a button then takes
    // setVisible(true) on that action, not on the button.
    forItem(button("SB_rvg2", QStringLiteral("RVG 2"), QStringLiteral("RVG myndkerfi")), "M_rvg2")->setVisible(false);
    // QToolBar hides widgets through their actions; keep the imaging buttons' actions in step.
    for (QAction *a : tb->actions())
        if (QWidget *w = tb->widgetForAction(a);
            w && (w->objectName() == QLatin1String("SB_rvg1") || w->objectName() == QLatin1String("SB_rvg2")))
            a->setVisible(false), a->setObjectName(w->objectName() + QStringLiteral("_action"));

    // The expanding spacer takes all spare width, which keeps the patient-name label at the right
    // edge of the tool bar.
    auto *spacer = new QWidget(tb);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tb->addWidget(spacer);
    m_nameLabel = new QLabel(tb);
    m_nameLabel->setObjectName(QStringLiteral("Sjuklnafnlabel"));
    QFont f = m_nameLabel->font();
    f.setBold(true);
    // The name is bold and a quarter larger than the label's default font, e.g. 8 pt becomes 10
    // pt.
    f.setPointSizeF(f.pointSizeF() * 1.25);
    m_nameLabel->setFont(f);
    m_nameLabel->setContentsMargins(8, 0, 12, 0);
    tb->addWidget(m_nameLabel);
}

// Creates the six page containers in kPages order as the central widget. Only the search page gets
// widgets here; the rest stay empty until a subsystem fills them through page().
void TMainform::buildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->setDocumentMode(true);
    for (const PageDef &p : kPages) {
        auto *w = new QWidget(m_pages);
        w->setObjectName(QString::fromLatin1(p.objectName));
        m_pages->addTab(w, QString::fromUtf8(p.name));
    }
    setCentralWidget(m_pages);

    // The search page's frame: the search box, the result list and the patients opened today.
    // The patient search fills and drives them.
    QWidget *saekja = page(QStringLiteral("Sækja"));
    // The search panel and the today column share the width 3 to 1, so with 800 spare pixels the
    // left side gets 600.
    auto *outer = new QHBoxLayout(saekja);
    outer->setContentsMargins(8, 8, 8, 8);
    auto *leitPanel = new QFrame(saekja);
    leitPanel->setObjectName(QStringLiteral("leitPanel"));
    auto *left = new QVBoxLayout(leitPanel);
    left->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout;
    auto *searchLabel = new QLabel(QStringLiteral("Leita:"), leitPanel);
    m_strengur = new QLineEdit(leitPanel);
    m_strengur->setObjectName(QStringLiteral("strengur"));
    m_strengur->setPlaceholderText(QStringLiteral("Nafn, kennitala eða númer sjúklings"));
    // The search box's events go through the window's eventFilter before the line edit handles
    // them.
    m_strengur->installEventFilter(this);
    searchLabel->setBuddy(m_strengur);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_strengur, 1);
    left->addLayout(searchRow);
    m_patientsList = new QTreeWidget(leitPanel);
    m_patientsList->setObjectName(QStringLiteral("PatientsList"));
    m_patientsList->setRootIsDecorated(false);
    m_patientsList->setAlternatingRowColors(true);
    m_patientsList->setHeaderLabels({ QStringLiteral("Númer"), QStringLiteral("Nafn sjúklings"),
        QStringLiteral("Heimili"), QStringLiteral("Póstnr"), QStringLiteral("Kennitala") });
    // Pixel widths for the five columns in header-label order: number, name, address, postcode, ID
    // number.
    const int widths[] = { 70, 260, 240, 70, 100 };
    for (int i = 0; i < 5; ++i)
        m_patientsList->header()->resizeSection(i, widths[i]);
    left->addWidget(m_patientsList, 1);
    outer->addWidget(leitPanel, 3);

    auto *right = new QVBoxLayout;
    auto *todayLabel = new QLabel(QStringLiteral("Sjúklingar dagsins"), saekja);
    m_lastPatients = new QListWidget(saekja);
    m_lastPatients->setObjectName(QStringLiteral("LastPatients"));
    m_listdate = new QLineEdit(saekja);
    m_listdate->setObjectName(QStringLiteral("Listdate"));
    // Kept hidden in the layout but still reachable by its objectName Listdate.
    m_listdate->setVisible(false);
    right->addWidget(todayLabel);
    right->addWidget(m_lastPatients, 1);
    right->addWidget(m_listdate);
    outer->addLayout(right, 1);
}

// ---- Pages and menus -----------------------------------------------------------------------

QStringList TMainform::pageNames()
{
    // Returns the captions with diacritics, in tab order.
    QStringList out;
    for (const PageDef &p : kPages)
        out << QString::fromUtf8(p.name);
    return out;
}

// Finds a page by caption or objectName, so "Nýr" and "Page_Nyr" give the same widget. Any other
// string gives nullptr. m_pages is dereferenced, so this needs buildPages to have run.
QWidget *TMainform::page(const QString &name) const
{
    for (const PageDef &p : kPages)
        if (name == QString::fromUtf8(p.name) || name == QString::fromLatin1(p.objectName))
            return m_pages->findChild<QWidget *>(QString::fromLatin1(p.objectName));
    return nullptr;
}

void TMainform::showPage(const QString &name)
{
    // Does nothing for an unknown name or a page whose tab is hidden.
    if (QWidget *w = page(name); w && isPageVisible(name))
        m_pages->setCurrentWidget(w);
}

// Gives the tab caption, which page() and showPage() accept back. With no current tab, the index
// is -1 and the result is an empty string.
QString TMainform::currentPageName() const { return m_pages->tabText(m_pages->currentIndex()); }

void TMainform::setPageVisible(const QString &name, bool visible)
{
    // Only the tab is hidden; the container and its contents stay alive and can still be found
    // through page().
    if (QWidget *w = page(name))
        m_pages->setTabVisible(m_pages->indexOf(w), visible);
}

bool TMainform::isPageVisible(const QString &name) const
{
    QWidget *w = page(name);
    // False for an unknown name as well as for a hidden tab.
    return w && m_pages->isTabVisible(m_pages->indexOf(w));
}

// Searches all descendants of the window, so tool-bar actions are found too, such as the renamed
// imaging actions. Each lookup returns the first object with that name, or nullptr when there is
// none.
QAction *TMainform::menuItem(const QString &objectName) const { return findChild<QAction *>(objectName); }
QMenu *TMainform::menu(const QString &objectName) const { return findChild<QMenu *>(objectName); }

} // namespace glimra
