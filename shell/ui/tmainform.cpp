#include "shell/ui/tmainform.h"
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
struct PageDef {
    const char *name;
    const char *objectName;
};
constexpr PageDef kPages[] = { { "Sækja", "Page_Saekja" }, { "Kort", "Page_Kort" }, { "Stofn", "Page_Stofn" },
    { "Status", "Page_Status" }, { "Perio", "Page_Perio" }, { "Nýr", "Page_Nyr" } };

// Check marks of the options menu kept in the component-state store, with their designed state.
struct CheckDef {
    const char *objectName;
    const char *caption;
    bool checked;
    bool visible;
};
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

// Items shown only while a patient is open.
constexpr const char *kPatientItems[]
    = { "M_copy_patinfo", "M_patfiles", "M_patientclose", "M_slysavottord", "M_thatttaka", "M_sjukrathj",
          "M_creditcheck", "Fylgiskjmenu", "M_rvg1", "M_rvg2", "SB_rvg1", "SB_rvg2", "FylgSpeedButton" };
} // namespace

TMainform::TMainform(const QString &programDir, ComponentStore &store, QWidget *parent)
    : QMainWindow(parent), m_store(store)
{
    setObjectName(QStringLiteral("TMainform"));
    setWindowTitle(QStringLiteral("Glimra"));
    initProgramState(m_session, programDir);
    resize(1024, 700);
    // Below this the pages' boxes are cut; the minimised frame (SB_minmax) lifts the height.
    setMinimumSize(kMinimumSize);
    buildMenus();
    buildToolBar();
    buildPages();
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(bar);
    m_textFont = font();
}

TMainform::~TMainform()
{
    // The component state is written again at destruction when closing did not write it (the
    // session ended, or the program was ended without closing the window).
    if (m_componentsRestored)
        saveComponentState();
    setDisplayTextSource({});
    setWindowRestorer({});
    delete m_back;
}

TbackForm *TMainform::createBackForm()
{
    if (!m_back) {
        m_back = new TbackForm;
        QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        m_back->setOwner(m_settings.ownerName(), screen ? screen->geometry().size() : QSize(1024, 768));
        m_back->setWindowState(Qt::WindowMaximized);
        if (m_settings.flag(SettingKey::Options_Bakgrunnur)) {
            m_back->show();
            m_back->lower();
        }
    }
    return m_back;
}

QAction *TMainform::addItem(QMenu *menu, const char *objectName, const QString &caption, bool enabled)
{
    auto *a = new MenuItem(caption, menu);
    menu->addAction(a);
    a->placed();
    a->setObjectName(QString::fromLatin1(objectName));
    a->setEnabled(enabled);
    return a;
}

QAction *TMainform::addCheck(QMenu *menu, const char *objectName, const QString &caption, bool checked, bool visible)
{
    QAction *a = addItem(menu, objectName, caption);
    a->setCheckable(true);
    a->setChecked(checked);
    a->setVisible(visible);
    return a;
}

void TMainform::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    QMenu *skra = bar->addMenu(QStringLiteral("&Skrá"));
    skra->setObjectName(QStringLiteral("M_skra"));
    connect(addItem(skra, "M_patientclose", QStringLiteral("Loka stofnupplýsingum sjúklings")), &QAction::triggered,
        this, &TMainform::closePatientMenu);
    addItem(skra, "M_copy_patinfo", QStringLiteral("Afrita upplýsingar um sjúkling"), false);
    addItem(skra, "M_patfiles", QStringLiteral("Skjalasafn sjúklings"), false);
    QMenu *fylgi = skra->addMenu(QStringLiteral("Fylgiskjöl"));
    fylgi->setObjectName(QStringLiteral("Fylgiskjmenu_menu"));
    fylgi->menuAction()->setObjectName(QStringLiteral("Fylgiskjmenu"));
    skra->addSeparator();
    QAction *delock = addItem(skra, "delock", QStringLiteral("Hreinsa læsingar"));
    delock->setVisible(false);
    connect(delock, &QAction::triggered, this, [] { runHreinsalaes(); });
    skra->addSeparator();
    QAction *quit = addItem(skra, "HaettaM", QStringLiteral("&Hætta"));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu *sidur = bar->addMenu(QStringLiteral("Sí&ður"));
    sidur->setObjectName(QStringLiteral("M_sidur"));
    const char *pageItems[] = { "M_saekja", "M_kort", "M_stofn", "M_status", "M_perio", "M_nyr" };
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
    addItem(kort, "M_SIkredit", QStringLiteral("Kreditreikningur til SÍ"), false);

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
    addCheck(val, "M_openunique", QStringLiteral("Opna strax ef einn finnst (falið)"), true, false);
    val->addSeparator();
    connect(addItem(val, "M_selectfont", QStringLiteral("Velja letur fyrir textaglugga ...")), &QAction::triggered,
        this, &TMainform::selectFont);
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
    addItem(hjalp, "Debug1", QStringLiteral("Debug"), false)->setVisible(false);
    addItem(hjalp, "M_about", QStringLiteral("&Um Glimru"));
}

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
    m_minmax = button("SB_minmax", QStringLiteral("Minnka"), QStringLiteral("Minnka gluggann"));
    m_minmax->setCheckable(true);
    connect(m_minmax, &QToolButton::toggled, this, &TMainform::toggleMinMax);
    tb->addSeparator();
    // Each button gives the command of its menu item.
    auto forItem = [this](QToolButton *b, const char *item) {
        connect(b, &QToolButton::clicked, this, [this, item] {
            if (QAction *a = menuItem(QString::fromLatin1(item)))
                a->trigger();
        });
        return b;
    };
    forItem(button("ThjSkrButton", QStringLiteral("Þjóðskrá"), QStringLiteral("Leita í þjóðskrá")), "M_thjodskra")
        ->setEnabled(false);
    QToolButton *fylgi
        = button("FylgSpeedButton", QStringLiteral("Fylgiskjöl"), QStringLiteral("Fylgiskjöl sjúklings"));
    fylgi->setEnabled(false);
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
    forItem(button("SB_rvg2", QStringLiteral("RVG 2"), QStringLiteral("RVG myndkerfi")), "M_rvg2")->setVisible(false);
    // QToolBar hides widgets through their actions; keep the imaging buttons' actions in step.
    for (QAction *a : tb->actions())
        if (QWidget *w = tb->widgetForAction(a);
            w && (w->objectName() == QLatin1String("SB_rvg1") || w->objectName() == QLatin1String("SB_rvg2")))
            a->setVisible(false), a->setObjectName(w->objectName() + QStringLiteral("_action"));

    auto *spacer = new QWidget(tb);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tb->addWidget(spacer);
    m_nameLabel = new QLabel(tb);
    m_nameLabel->setObjectName(QStringLiteral("Sjuklnafnlabel"));
    QFont f = m_nameLabel->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    m_nameLabel->setFont(f);
    m_nameLabel->setContentsMargins(8, 0, 12, 0);
    tb->addWidget(m_nameLabel);
}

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
    m_listdate->setVisible(false);
    right->addWidget(todayLabel);
    right->addWidget(m_lastPatients, 1);
    right->addWidget(m_listdate);
    outer->addLayout(right, 1);
}

// ---- Pages and menus -----------------------------------------------------------------------

QStringList TMainform::pageNames()
{
    QStringList out;
    for (const PageDef &p : kPages)
        out << QString::fromUtf8(p.name);
    return out;
}

QWidget *TMainform::page(const QString &name) const
{
    for (const PageDef &p : kPages)
        if (name == QString::fromUtf8(p.name) || name == QString::fromLatin1(p.objectName))
            return m_pages->findChild<QWidget *>(QString::fromLatin1(p.objectName));
    return nullptr;
}

void TMainform::showPage(const QString &name)
{
    if (QWidget *w = page(name); w && isPageVisible(name))
        m_pages->setCurrentWidget(w);
}

QString TMainform::currentPageName() const { return m_pages->tabText(m_pages->currentIndex()); }

void TMainform::setPageVisible(const QString &name, bool visible)
{
    if (QWidget *w = page(name))
        m_pages->setTabVisible(m_pages->indexOf(w), visible);
}

bool TMainform::isPageVisible(const QString &name) const
{
    QWidget *w = page(name);
    return w && m_pages->isTabVisible(m_pages->indexOf(w));
}

QAction *TMainform::menuItem(const QString &objectName) const { return findChild<QAction *>(objectName); }
QMenu *TMainform::menu(const QString &objectName) const { return findChild<QMenu *>(objectName); }

// ---- Creation handler ----------------------------------------------------------------------

void TMainform::FormCreate()
{
    ProgramState &s = m_session;
    logLevels().basic = true;
    // The event log file is set first so that the opening line reaches it.
    setEventLogFile(s.logFile);
    Log_event(QStringLiteral("FormCreate"), QStringLiteral("Fyrir lestur stillinga úr Common.ini og Vorp.ini"));
    m_nameLabel->clear();
    setDisplayTextSource([this](const QString &key) { return m_settings.displayTexts().value(key); });
    setWindowRestorer([this](QWidget *window, const QString &name) { Restore_window(m_settings, window, name); });

    // 4. The search page; the no-patient state.
    showPage(QStringLiteral("Sækja"));
    Close_patient();

    // 2, 3, 5-10, 13 and 14: the steps that need no window.
    const StartupOutcome out = runStartupSteps(m_settings, s);
    showStartupNotices(out.notices);
    if (out.failed) {
        s.StartupFailed = true;
        return;
    }

    // 10. The log flag takes the designed check mark; the column widths of the result list.
    logLevels().basic = menuItem(QStringLiteral("M_debug"))->isChecked();
    menuItem(QStringLiteral("M_logview"))->setVisible(logLevels().basic);
    {
        QHeaderView *header = m_patientsList->header();
        for (int i = 0; i < header->count(); ++i) {
            const int w
                = m_store.value(QStringLiteral("PatientsList"), QStringLiteral("Col_%1").arg(i), header->sectionSize(i))
                      .toInt();
            if (w > 0)
                header->resizeSection(i, w);
        }
    }

    // 11. Title and the first shortcuts.
    QGuiApplication::setApplicationDisplayName(out.applicationTitle);
    registerFirstShortcuts();

    // 12. Placement; registry button; imaging buttons; lock clearing.
    Restore_window(m_settings, this, QStringLiteral("Aðal"));
    applySettings();

    // 14. The chart pictures.
    m_upperJaw = out.upperJaw;
    m_lowerJaw = out.lowerJaw;

    // 15. The card's shortcuts; the receipt item.
    registerCardShortcuts();
    if (m_settings.flag(SettingKey::Options_EkkiKvittun))
        menuItem(QStringLiteral("M_kvittun"))->setEnabled(false);

    // 16.
    if (logLevels().basic)
        Log_event(QStringLiteral("FormCreate"), QStringLiteral("Endir"));
}

void TMainform::registerFirstShortcuts()
{
    Settings &st = m_settings;
    st.Register_shortcut(menuItem(QStringLiteral("HaettaM")), nullptr, QStringLiteral("Hætta"), QStringLiteral("F12"));
    st.Register_shortcut(menuItem(QStringLiteral("M_saekja")), nullptr, QStringLiteral("Sækja"), QStringLiteral("F1"));
    st.Register_shortcut(menuItem(QStringLiteral("M_kort")), nullptr, QStringLiteral("Kort"), QStringLiteral("F2"));
    st.Register_shortcut(menuItem(QStringLiteral("M_stofn")), nullptr, QStringLiteral("Stofn"), QStringLiteral("F3"));
    st.Register_shortcut(menuItem(QStringLiteral("M_status")), nullptr, QStringLiteral("Status"), QStringLiteral("F4"));
    st.Register_shortcut(menuItem(QStringLiteral("M_nyr")), nullptr, QStringLiteral("Nýr"), QStringLiteral("F7"));
    st.Register_shortcut(
        menuItem(QStringLiteral("M_gluggahopp")), nullptr, QStringLiteral("GluggaHopp"), QStringLiteral("F8"));
    st.Register_shortcut(menuItem(QStringLiteral("M_rvg1")), nullptr, QStringLiteral("Trophy"), QStringLiteral("F6"));
}

void TMainform::registerCardShortcuts()
{
    Settings &st = m_settings;
    st.Register_shortcut(
        menuItem(QStringLiteral("M_nylina")), nullptr, QStringLiteral("Ný-Lína"), QStringLiteral("F5"));
    st.Register_shortcut(menuItem(QStringLiteral("M_greidslulina")), nullptr, QStringLiteral("Greiðslu-Lína"),
        QStringLiteral("Shift+F5"));
    st.Register_shortcut(
        menuItem(QStringLiteral("M_reikningur")), nullptr, QStringLiteral("Reikningur"), QStringLiteral("F9"));
    if (!st.flag(SettingKey::Options_EkkiKvittun))
        st.Register_shortcut(
            menuItem(QStringLiteral("M_kvittun")), nullptr, QStringLiteral("Kvittun"), QStringLiteral("Ctrl+F9"));
    st.Register_shortcut(
        menuItem(QStringLiteral("M_sireikningur")), nullptr, QStringLiteral("SÍ-Reikningur"), QStringLiteral("F10"));
    st.Register_shortcut(menuItem(QStringLiteral("M_tannsmidi")), nullptr, QStringLiteral("Tannsmíðareikningur"),
        QStringLiteral("Ctrl+F10"));
    st.Register_shortcut(
        menuItem(QStringLiteral("M_sundurlidun")), nullptr, QStringLiteral("Sundurliðun"), QStringLiteral("Shift+F9"));
}

void TMainform::applySettings()
{
    Settings &st = m_settings;
    if (auto *b = findChild<QToolButton *>(QStringLiteral("ThjSkrButton")))
        b->setEnabled(true);
    menuItem(QStringLiteral("M_thjodskra"))->setEnabled(true);
    menuItem(QStringLiteral("delock"))->setVisible(st.flag(SettingKey::Options_FileSharing));
    for (const char *n : { "1", "2" }) {
        const bool on = st.flag(*n == '1' ? SettingKey::RVG_Exists1 : SettingKey::RVG_Exists2);
        if (QAction *a = findChild<QAction *>(QStringLiteral("SB_rvg%1_action").arg(QLatin1String(n))))
            a->setVisible(on);
        if (auto *b = findChild<QToolButton *>(QStringLiteral("SB_rvg%1").arg(QLatin1String(n))))
            b->setVisible(on);
        menuItem(QStringLiteral("M_rvg%1").arg(QLatin1String(n)))->setVisible(on);
    }
    const bool onTop = st.flag(SettingKey::Options_AdalEfst);
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != onTop) {
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (wasVisible)
            show();
    }
    menuItem(QStringLiteral("Debug1"))->setVisible(st.flag(SettingKey::Special_Debug));
}

void TMainform::restoreComponentState()
{
    m_componentsRestored = true;
    m_store.restore(this, QStringLiteral("Stillingar"), storedProperties());
    const QStringList items
        = m_store.value(QStringLiteral("Stillingar"), QStringLiteral("LastPatients.Items")).toStringList();
    if (!items.isEmpty()) {
        m_lastPatients->clear();
        m_lastPatients->addItems(items);
    }
    const QString font = m_store.value(QStringLiteral("Stillingar"), QStringLiteral("FontDialog.Font")).toString();
    if (!font.isEmpty())
        m_textFont.fromString(font);
    // The log levels follow the restored check marks.
    updateLogLevels();
}

QStringList TMainform::storedProperties() const
{
    return { QStringLiteral("M_warndebt.checked"), QStringLiteral("M_showwarning.checked"),
        QStringLiteral("M_showtelnums.checked"), QStringLiteral("M_showssid.checked"),
        QStringLiteral("M_warnexit.checked"), QStringLiteral("M_debug.checked"),
        QStringLiteral("M_debug_details.checked"), QStringLiteral("M_phonedash.checked"),
        QStringLiteral("B_patfiles.text"), QStringLiteral("Listdate.text"),
        QStringLiteral("M_debug_very_detailed.checked"), QStringLiteral("M_sidetails.checked"),
        QStringLiteral("M_siwarn.checked"), QStringLiteral("M_autosave.checked"),
        QStringLiteral("M_debug_status.checked"), QStringLiteral("M_phone_data_ws.checked") };
}

void TMainform::saveComponentState()
{
    if (m_componentsSaved)
        return;
    m_componentsSaved = true;
    m_store.save(this, QStringLiteral("Stillingar"), storedProperties());
    QStringList items;
    for (int i = 0; i < m_lastPatients->count(); ++i)
        items << m_lastPatients->item(i)->text();
    m_store.setValue(QStringLiteral("Stillingar"), QStringLiteral("LastPatients.Items"), items);
    m_store.setValue(QStringLiteral("Stillingar"), QStringLiteral("FontDialog.Font"), m_textFont.toString());
    m_store.sync();
}

void TMainform::updateLogLevels()
{
    LogLevels &l = logLevels();
    l.basic = menuItem(QStringLiteral("M_debug"))->isChecked();
    l.details = menuItem(QStringLiteral("M_debug_details"))->isChecked();
    l.veryDetailed = menuItem(QStringLiteral("M_debug_very_detailed"))->isChecked();
    l.status = menuItem(QStringLiteral("M_debug_status"))->isChecked();
    menuItem(QStringLiteral("M_logview"))->setVisible(l.basic);
}

// ---- Showing -------------------------------------------------------------------------------

void TMainform::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TMainform::updateCaption()
{
    QString caption = m_settings.programName().isEmpty() ? QStringLiteral("Glimra") : m_settings.programName();
    if (!m_settings.ownerName().isEmpty())
        caption += QStringLiteral(" - ") + m_settings.ownerName();
    m_caption = caption;
    setWindowTitle(caption);
}

void TMainform::FormShow()
{
    const QString today = QLocale().toString(appClock().today(), QLocale::ShortFormat);
    if (m_listdate->text() != today) {
        m_lastPatients->clear();
        m_listdate->setText(today);
    }
    updateCaption();
    if (!m_settings.text(SettingKey::Stofa_Heimili1B).isEmpty()) {
        const int choice = chooseClinic ? chooseClinic() : 0;
        m_settings.setSecondPlaceChosen(choice == 1);
        const QString line = m_settings.text(choice == 1 ? SettingKey::Stofa_Heimili1B : SettingKey::Stofa_Heimili1);
        m_caption += QStringLiteral(" - ") + line;
        setWindowTitle(m_caption);
    }
    if (currentPageName() == QStringLiteral("Sækja"))
        m_strengur->setFocus();
    // 4. The text windows' font; the phone look-up button's caption.
    applyTextFont();
    updatePhoneButton();
    emit firstShown();
}

namespace {
// The windows whose text takes the font of the font dialog: notes, warning, diagnosis, line text.
constexpr const char *kTextWindows[] = { "TTextiForm", "TVidvForm", "TDiagForm", "TLTextiForm" };

template <typename T>
QList<T *> namedEverywhere(const QWidget *main, const QString &name)
{
    QList<T *> out = main->findChildren<T *>(name);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == main)
            continue;
        if (top->objectName() == name)
            if (auto *t = qobject_cast<T *>(top))
                out << t;
        out << top->findChildren<T *>(name);
    }
    return out;
}
} // namespace

void TMainform::applyTextFont()
{
    for (const char *name : kTextWindows)
        for (QWidget *window : namedEverywhere<QWidget>(this, QString::fromLatin1(name))) {
            for (auto *edit : window->findChildren<QPlainTextEdit *>())
                edit->setFont(m_textFont);
            for (auto *edit : window->findChildren<QTextEdit *>())
                edit->setFont(m_textFont);
        }
}

void TMainform::updatePhoneButton()
{
    const QString caption = phoneButtonCaption(
        menuItem(QStringLiteral("M_phone_data_ws"))->isChecked(), m_settings.text(SettingKey::Get_phone_Get_phone_URL));
    for (QAbstractButton *b : namedEverywhere<QAbstractButton>(this, QStringLiteral("B_getphones")))
        b->setText(caption);
}

// ---- Patient state -------------------------------------------------------------------------

void TMainform::Patient_opened(int punique, const QString &header)
{
    m_session.OpenPatient = punique;
    m_nameLabel->setText(header);
    for (const char *name : { "Kort", "Stofn", "Status", "Perio" })
        setPageVisible(QString::fromUtf8(name), true);
    for (const char *name : kPatientItems) {
        if (QAction *a = findChild<QAction *>(QString::fromLatin1(name)))
            a->setEnabled(true);
        else if (auto *b = findChild<QToolButton *>(QString::fromLatin1(name)))
            b->setEnabled(true);
    }
    setWindowTitle(m_caption.isEmpty() ? windowTitle() : m_caption);
    emit patientOpened(punique);
}

bool TMainform::Close_patient()
{
    ProgramState &s = m_session;
    if (s.StofnModified) {
        if (menuItem(QStringLiteral("M_autosave"))->isChecked() || Ask_warning(startup_text::patientChanged)) {
            if (saveMasterRecord && !saveMasterRecord())
                return false;
        }
    }
    s.StofnModified = false;
    emit cardChangesCleared();
    s.OpenPatient = -1;
    m_patientName = startup_text::noPatient;
    m_nameLabel->clear();
    for (const char *name : { "Perio", "Kort", "Stofn", "Status" })
        setPageVisible(QString::fromUtf8(name), false);
    for (const char *name : kPatientItems) {
        if (QAction *a = findChild<QAction *>(QString::fromLatin1(name)))
            a->setEnabled(false);
        else if (auto *b = findChild<QToolButton *>(QString::fromLatin1(name)))
            b->setEnabled(false);
    }
    emit patientClosed();
    return true;
}

void TMainform::closePatientMenu()
{
    Status_text(QString());
    if (m_session.OpenPatient != -1) {
        if (writeChart)
            writeChart();
        if (!Close_patient())
            return;
    }
    showPage(QStringLiteral("Sækja"));
}

// ---- Status bar and waiting ----------------------------------------------------------------

void TMainform::Status_text(const QString &text)
{
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(QStringLiteral("  ") + text);
    QCoreApplication::processEvents();
}

QString TMainform::statusText() const { return statusBar()->currentMessage(); }

void TMainform::Busy(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
}

void TMainform::Wait(int ms)
{
    const qint64 start = appClock().ticks();
    for (;;) {
        QCoreApplication::processEvents();
        const qint64 now = appClock().ticks();
        if (now < start || now - start >= ms)
            break;
        appClock().sleep(int(qMin<qint64>(10, ms - (now - start))));
    }
}

// ---- Frame ---------------------------------------------------------------------------------

void TMainform::toggleMinMax(bool down)
{
    if (down) {
        m_heightBeforeMin = height();
        m_pages->hide();
        statusBar()->hide();
        setMinimumHeight(0);
        resize(width(), 130);
        m_minmax->setText(QStringLiteral("Stækka"));
    } else {
        setMinimumHeight(kMinimumSize.height());
        resize(width(), m_heightBeforeMin > 0 ? m_heightBeforeMin : 700);
        m_pages->show();
        statusBar()->show();
        m_minmax->setText(QStringLiteral("Minnka"));
    }
}

void TMainform::GluggaHopp()
{
    QList<QWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isWindow() && w != m_back && !qobject_cast<QMenu *>(w))
            windows << w;
    for (int i = int(windows.size()) - 1; i >= 1; --i) {
        if (windows[i]->isVisible() && windows[i] != QApplication::activeWindow()) {
            windows[i]->raise();
            windows[i]->activateWindow();
            return;
        }
    }
    if (!windows.isEmpty()) {
        windows.first()->raise();
        windows.first()->activateWindow();
    }
}

namespace {
// Where the document folder of the settings lies on this system, when that differs.
QString documentFolderHere(const QString &configured)
{
    const LocalFolder here = localFolderFor(configured);
    if (!here.error.isEmpty())
        return QStringLiteral("\r\n(ekki aðgengilegt á þessari tölvu)");
    return here.mapped
        ? QStringLiteral("\r\n(á þessari tölvu: ") + QDir::toNativeSeparators(here.path) + QLatin1Char(')')
        : QString();
}
} // namespace

void TMainform::folders()
{
    Show_info(QStringLiteral("Forrit ræst frá: \r\n") + QDir::toNativeSeparators(QApplication::applicationFilePath())
        + QStringLiteral("\r\n\r\nGagnasafn: \r\n") + displayLocation(m_session.DataDir)
        + QStringLiteral("\r\n\r\nSkjalasafn: \r\n") + m_settings.text(SettingKey::Path_Skjalasafn)
        + documentFolderHere(m_settings.text(SettingKey::Path_Skjalasafn))
        + QStringLiteral("\r\n\r\nSÍ-reikningar: \r\n") + m_settings.text(SettingKey::Insurer_SIpath));
}

void TMainform::showEventLog()
{
    // Opened in the program the system gives the file to; without one, shown here.
    if (launcher().open(QUrl::fromLocalFile(m_session.logFile)))
        return;
    auto *view = new TLogView(m_session.logFile, this);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
}

void TMainform::connectUnbuiltItems()
{
    for (MenuItem *item : findChildren<MenuItem *>())
        if (!item->hasHandler())
            connect(item, &QAction::triggered, this, [] { Show_info(kNotYetAvailable); });
    // An empty submenu holds one item that says so.
    for (QMenu *m : findChildren<QMenu *>())
        if (m->actions().isEmpty()) {
            QAction *a = addItem(m, "", kNotYetAvailable);
            connect(a, &QAction::triggered, this, [] { Show_info(kNotYetAvailable); });
        }
}

void TMainform::selectFont()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, m_textFont, this, QStringLiteral("Letur textaglugga"));
    if (ok) {
        m_textFont = f;
        applyTextFont();
    }
}

void TMainform::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool TMainform::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_strengur && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Settings and closing ------------------------------------------------------------------

bool TMainform::Save_settings()
{
    QString error;
    const bool ok = m_settings.Save_settings(&error);
    if (!ok)
        Show_error(QStringLiteral("Villa kom upp við skrift í skrána: ")
            + QDir::toNativeSeparators(m_settings.vorpIniPath()) + QStringLiteral(": \r\nOrsök: ") + error);
    // Column widths of the search result list.
    QHeaderView *header = m_patientsList->header();
    for (int i = 0; i < header->count(); ++i)
        m_store.setValue(QStringLiteral("PatientsList"), QStringLiteral("Col_%1").arg(i), header->sectionSize(i));
    m_store.sync();
    // Apply to the running program.
    applySettings();
    if (m_back) {
        const bool show = m_settings.flag(SettingKey::Options_Bakgrunnur);
        m_back->setVisible(show);
        if (show) {
            m_back->lower();
            raise();
        }
    }
    for (const auto &hook : m_applySettings)
        hook();
    return ok;
}

bool TMainform::FormCloseQuery()
{
    ProgramState &s = m_session;
    if (s.StofnModified) {
        Log_very_detailed(QStringLiteral("Endar"), QStringLiteral("Vista upplýsingar um sjúkling ..."));
        if (menuItem(QStringLiteral("M_autosave"))->isChecked() || Ask_warning(startup_text::patientChanged)) {
            if (saveMasterRecord && !saveMasterRecord())
                return false; // the program stays, the page as typed
        }
        Log_very_detailed(QStringLiteral("Endar"), QStringLiteral("Vistun lokið"));
    }
    s.StofnModified = false;
    emit cardChangesCleared();
    if (s.closingForUpdate)
        return true;
    if (menuItem(QStringLiteral("M_warnexit"))->isChecked())
        return Ask_yes_no(startup_text::closeGlimra, MsgKind::Choice);
    return true;
}

void TMainform::Prequit()
{
    const QString cap = QStringLiteral("Prequit");
    if (m_session.OpenPatient != -1) {
        Log_very_detailed(cap, QStringLiteral("Uppfæri tanngarð ..."));
        if (writeChart)
            writeChart();
        Log_very_detailed(cap, QStringLiteral("Uppfærslu lokið"));
    }
    for (const auto &hook : m_prequit)
        hook();
    Log_very_detailed(cap, QStringLiteral("Save_settings"));
    Save_settings();
    Log_very_detailed(cap, QStringLiteral("Save_settings lokið"));
}

void TMainform::closeEvent(QCloseEvent *event)
{
    if (m_closed || m_session.StartupFailed) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    Prequit();
    saveComponentState();
    m_settings.clearShortcuts();
    m_closed = true;
    if (m_back)
        m_back->close();
    event->accept();
}

} // namespace glimra
