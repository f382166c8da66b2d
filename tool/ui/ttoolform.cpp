/*
 * Main window of the maintenance tool: a data location field, a report view and menus that choose
 * tables and tests, run repairs and open helpers. Verification and the name index rebuild run
 * synchronously between begin() and end(), which lock the buttons, show the stop button and set
 * m_running. The job gets a pointer to m_stop, plus callbacks that append report lines and set the
 * status label. statusInfo pumps pending events at most every 50 ms, so the stop button can set
 * m_stop mid-run. Menu choices, the folder, the report font and the geometry are kept in the
 * QSettings group Stillingar, loaded in the constructor and saved on an accepted close.
 */
#include "tool/ui/ttoolform.h"

#include "foundation/dates.h"
#include "foundation/seams.h"
#include "printing/ui/printhost.h"
#include "tool/maintenance.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace glimra {

namespace {

QString tr8(const char *s) { return QString::fromUtf8(s); }

// Joins a test's menu caption, its QSettings key and a pointer to the VerifyTests member it
// switches.
struct TestItem {
    const char *caption;
    const char *key;
    bool VerifyTests::*flag;
};
// kTests order is m_tests order: chosen, loadState and saveState pair them by index, so a new test
// needs only a row here to get a menu entry, a setting and an option.
const TestItem kTests[] = {
    { "Villuprófa &númer sjúklings", "PatientNumber", &VerifyTests::patientNumber },
    { "Villuprófa nafn sjúklings", "Name", &VerifyTests::name },
    { "Villuprófa &kennitölu sjúklings", "Kennitala", &VerifyTests::kennitala },
    { "Villuprófa aldur sjúklings", "Age", &VerifyTests::age },
    { "Villuprófa kennitölu &forráðamanns", "Guardian", &VerifyTests::guardian },
    { "Villuprófa &heimilisfang", "Address", &VerifyTests::address },
    { "Villuprófa &póstnúmer", "Postcode", &VerifyTests::postcode },
    { "Villuprófa &símanúmer", "Phone", &VerifyTests::phone },
    { "Villuprófa hvort GSM-númer vantar", "MissingMobile", &VerifyTests::missingMobile },
    { "Villuprófa netfang", "Email", &VerifyTests::email },
    { "Villuprófa &dagsetningar", "Dates", &VerifyTests::dates },
};

QString settingsGroup() { return QStringLiteral("Stillingar"); }

// Adds an action whose triggered signal calls f with context as receiver, so the connection ends
// when context is destroyed.
template <typename F>
QAction *item(QMenu *menu, const QString &text, QObject *context, F f)
{
    QAction *a = menu->addAction(text);
    QObject::connect(a, &QAction::triggered, context, f);
    return a;
}

} // namespace

TToolForm::TToolForm(bool automaticRun, QWidget *parent) : QMainWindow(parent), m_automaticRun(automaticRun)
{
    setObjectName(QStringLiteral("TToolForm"));
    setWindowTitle(tr8("VorpTool - Unnið með gögn Glimra"));
    resize(900, 640);
    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    auto *row = new QHBoxLayout;
    auto *folderLabel = new QLabel(tr8("&Gagnasafn Glimra:"), central);
    E_gogn = new QLineEdit(central);
    E_gogn->setObjectName(QStringLiteral("E_gogn"));
    folderLabel->setBuddy(E_gogn);
    auto *chooser = new QToolButton(central);
    chooser->setText(QStringLiteral("..."));
    chooser->setToolTip(tr8("Velja Gagnasafn Glimra ..."));
    row->addWidget(folderLabel);
    row->addWidget(E_gogn, 1);
    row->addWidget(chooser);
    v->addLayout(row);
    auto *reportLabel = new QLabel(tr8("Athugasemdir og niðurstöður:"), central);
    v->addWidget(reportLabel);
    M_skyrsla = new QPlainTextEdit(central);
    M_skyrsla->setObjectName(QStringLiteral("M_skyrsla"));
    M_skyrsla->setReadOnly(true);
    M_skyrsla->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(12);
    M_skyrsla->setFont(fixed);
    v->addWidget(M_skyrsla, 1);
    auto *buttons = new QHBoxLayout;
    B_sannprofa = new QPushButton(tr8("Sannprófa töflur"), central);
    B_sannprofa->setObjectName(QStringLiteral("B_sannprofa"));
    B_stodva = new QPushButton(tr8("&Stöðva"), central);
    B_stodva->setObjectName(QStringLiteral("B_stodva"));
    // Hidden until begin() shows it for a run, and hidden again by end().
    B_stodva->hide();
    B_enda = new QPushButton(tr8("&Enda forritið"), central);
    buttons->addWidget(B_sannprofa);
    buttons->addWidget(B_stodva);
    buttons->addStretch(1);
    buttons->addWidget(B_enda);
    v->addLayout(buttons);
    setCentralWidget(central);
    L_status1 = new QLabel(this);
    L_status2 = new QLabel(this);
    statusBar()->addWidget(L_status1, 1);
    statusBar()->addWidget(L_status2, 1);

    connect(B_sannprofa, &QPushButton::clicked, this, [this] { sannprofa(); });
    connect(B_stodva, &QPushButton::clicked, this, &TToolForm::stodva);
    connect(E_gogn, &QLineEdit::returnPressed, this, [this] { sannprofa(); }); // Enter verifies
    connect(B_enda, &QPushButton::clicked, this, &QWidget::close);
    connect(chooser, &QToolButton::clicked, this, [this] {
        const QString f = fileDialogs().chooseFolder(tr8("Veldu skráarsafn með gagnagrunni Glimra"), E_gogn->text());
        if (!f.isEmpty())
            E_gogn->setText(QDir::toNativeSeparators(f));
    });
    // The menus must exist before loadState, which sets their check marks from the settings.
    buildMenus();
    loadState();
    // A single-shot 5000 ms timer that showEvent starts only when automaticRun is set; on timeout
    // it rebuilds the name index.
    m_autoTimer = new QTimer(this);
    m_autoTimer->setSingleShot(true);
    m_autoTimer->setInterval(5000);
    connect(m_autoTimer, &QTimer::timeout, this, [this] {
        m_autoTimer->stop();
        byggjaNafnaleit();
    });
}

TToolForm::~TToolForm() = default;

void TToolForm::buildMenus()
{
    QMenu *file = menuBar()->addMenu(tr8("&Skrá"));
    item(file, tr8("&Sannprófa töflur"), this, [this] { sannprofa(); });
    file->addSeparator();
    item(file, tr8("&Vista skýrslu ..."), this, [this] { vistaSkyrslu(); });
    item(file, tr8("Stilla prentara ..."), this, [this] { notYet(); });
    item(file, tr8("&Prenta skýrslu"), this, [this] { prentaSkyrslu(); });
    item(file, tr8("&Hreinsa skýrslu ..."), this, [this] { hreinsaSkyrslu(); });
    item(file, tr8("&Letur fyrir skýrslu ..."), this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(
            &ok, M_skyrsla->font(), this, tr8("Letur fyrir skýrslu"), QFontDialog::MonospacedFonts);
        if (ok)
            M_skyrsla->setFont(f);
    });
    file->addSeparator();
    item(file, tr8("&Enda"), this, [this] { close(); });

    QMenu *tables = menuBar()->addMenu(tr8("&Töflur"));
    // One checkable action per table from verifyTableList; its data holds the VerifyTable value,
    // which chosen, tableAction and the TableN settings key read back. Only the Patient table
    // starts checked.
    for (const VerifyTableInfo &t : verifyTableList()) {
        QAction *a = tables->addAction(t.menuCaption);
        a->setCheckable(true);
        a->setChecked(t.table == VerifyTable::Patient);
        a->setData(int(t.table));
        m_tables << a;
    }
    tables->addSeparator();
    M_allar = tables->addAction(tr8("&Velja allar töflur"));
    M_allar->setCheckable(true);
    // Turning "all" off unchecks every table and then checks the first again, so at least one
    // table stays chosen, since sannprofa refuses an empty set.
    connect(M_allar, &QAction::toggled, this, [this](bool on) {
        for (QAction *a : std::as_const(m_tables))
            a->setChecked(on);
        if (!on)
            m_tables.first()->setChecked(true);
    });

    QMenu *tests = menuBar()->addMenu(tr8("&Prófanir"));
    // Initial check marks come from a default VerifyTests, so the menu matches the option defaults
    // until loadState overrides them.
    VerifyTests defaults;
    for (const TestItem &t : kTests) {
        QAction *a = tests->addAction(tr8(t.caption));
        a->setCheckable(true);
        a->setChecked(defaults.*(t.flag));
        m_tests << a;
    }
    tests->addSeparator();
    M_bandstrik = tests->addAction(tr8("&Nota bandstrik í símanúmerum"));
    M_bandstrik->setCheckable(true);
    M_debug = tests->addAction(tr8("Skrifa ítarupplýsingar (debug)"));
    M_debug->setCheckable(true);

    QMenu *repairs = menuBar()->addMenu(tr8("&Lagfæringar"));
    item(repairs, tr8("&Endurbyggja lykilskrár ..."), this, [this] { endurbyggjaLykla(); });
    item(repairs, tr8("&Byggja flýtiskrá fyrir nafnaleit"), this, [this] { byggjaNafnaleit(); });
    item(repairs, tr8("Endurstilla alla glugga Glimra ..."), this, [this] { endurstillaGlugga(); });
    item(repairs, tr8("Senda skrár í viðgerð ..."), this, [this] {
        if (Ask_yes_no(tr8("Vellan býður upp á viðgerð á gölluðum gagnaskrám í Glimra. \r\nViltu skoða nánari "
                           "upplýsingar um þessa þjónustu á vefnum?"),
                MsgKind::Info)) {
            const QUrl url(QStringLiteral("https://www.vellan.is/vidgerd?vn=") + QApplication::applicationVersion());
            statusMsg(tr8("Opnar: ") + url.toString());
            launcher().open(url);
        }
    });

    QMenu *helpers = menuBar()->addMenu(tr8("Hjálpar&tól"));
    item(helpers, tr8("&Finna Gagnasafn Glimra"), this, [this] {
        const QString f = findDataFolder();
        if (f.isEmpty()) {
            Show_error(tr8("Gagnasafn Glimra finnst ekki!"));
            return;
        }
        E_gogn->setText(QDir::toNativeSeparators(f));
        Show_info(tr8("Gögn Glimra finnast á slóðinni:\r\n\r\n") + QDir::toNativeSeparators(f));
    });
    item(helpers, tr8("Velja Gagnasafn Glimra ..."), this, [this] {
        const QString f = fileDialogs().chooseFolder(tr8("Veldu skráarsafn með gagnagrunni Glimra"), E_gogn->text());
        if (!f.isEmpty())
            E_gogn->setText(QDir::toNativeSeparators(f));
    });
    item(helpers, tr8("&Opna Gagnasafnið ..."), this, [this] {
        // Only an existing directory is opened; a server address in the field fails the isDir
        // check and shows the error.
        const QString f = QDir::fromNativeSeparators(E_gogn->text().trimmed());
        if (f.isEmpty() || !QFileInfo(f).isDir()) {
            Show_error(tr8("Gagnasafnið finnst ekki!"));
            return;
        }
        statusMsg(tr8("Opnar: ") + QDir::toNativeSeparators(f));
        launcher().open(QUrl::fromLocalFile(f));
    });
    helpers->addSeparator();
    item(helpers, tr8("&Finna Vorp.ini"), this, [] {
        const QString ini = findVorpIni();
        if (ini.isEmpty())
            Show_error(tr8("Vorp.ini finnst ekki!"));
        else
            Show_info(tr8("Líkleg staðsetning á Vorp.ini:\r\n\r\n") + QDir::toNativeSeparators(ini));
    });
    item(helpers, tr8("&Breyta Vorp.ini"), this, [this] {
        const QString ini = findVorpIni();
        if (ini.isEmpty()) {
            Show_error(tr8("Vorp.ini finnst ekki!"));
            return;
        }
        statusMsg(tr8("Opnar: ") + QDir::toNativeSeparators(ini));
        launcher().open(QUrl::fromLocalFile(ini));
    });
    item(helpers, tr8("Ytri IP-tala tölvunnar"), this, [this] {
        statusMsg(tr8("Opnar: https://ifconfig.me"));
        launcher().open(QUrl(QStringLiteral("https://ifconfig.me")));
    });
    item(helpers, tr8("Hraðapróf nettengingar"), this, [this] {
        statusMsg(tr8("Opnar: https://www.speedtest.net"));
        launcher().open(QUrl(QStringLiteral("https://www.speedtest.net")));
    });
    for (const char *caption : { "Stillingaritill", "Töfluritill", "Hraðapróf disks", "Upplýsingar um tölvuna",
             "Stilla BDE (Borland Database Engine)" })
        item(helpers, tr8(caption), this, [this] { notYet(); });

    QMenu *help = menuBar()->addMenu(tr8("&Hjálp"));
    QAction *web = item(help, tr8("&Skýringar á vefnum"), this, [this] {
        statusMsg(tr8("Opnar: https://www.vellan.is/vorptool"));
        launcher().open(QUrl(QStringLiteral("https://www.vellan.is/vorptool")));
    });
    // F1 opens the web help entry.
    web->setShortcut(QKeySequence(Qt::Key_F1));
    item(help, tr8("&Um forritið ..."), this, [] {
        Show_info(tr8("VorpTool - Unnið með gögn Glimra\r\n\r\nÚtgáfa ") + QApplication::applicationVersion()
            + tr8("\r\n\r\n© Vellan ehf."));
    });
    item(help, tr8("&Vellan á vefnum"), this, [this] {
        statusMsg(tr8("Opnar: https://www.vellan.is"));
        launcher().open(QUrl(QStringLiteral("https://www.vellan.is")));
    });
    item(help, tr8("&Dromi á vefnum"), this, [this] {
        statusMsg(tr8("Opnar: https://www.dromi.is"));
        launcher().open(QUrl(QStringLiteral("https://www.dromi.is")));
    });
}

void TToolForm::notYet() { Show_info(tr8("Ekki tiltækt enn")); }

// Linear search of m_tables for the action whose data equals the table's value; nullptr when none
// matches.
QAction *TToolForm::tableAction(VerifyTable t) const
{
    for (QAction *a : m_tables)
        if (a->data().toInt() == int(t))
            return a;
    return nullptr;
}

VerifyOptions TToolForm::chosen() const
{
    VerifyOptions o;
    // The default table list is cleared so only the tables checked in the menu are verified.
    o.tables.clear();
    for (QAction *a : m_tables)
        if (a->isChecked())
            o.tables << VerifyTable(a->data().toInt());
    // Each test flag is written through its kTests member pointer, paired with m_tests by index.
    for (int i = 0; i < m_tests.size(); ++i)
        o.tests.*(kTests[i].flag) = m_tests[i]->isChecked();
    return o;
}

// Each value is applied only when the key is present, so a first run keeps the menu defaults, and
// Hyphens and Debug default to off. The font is applied only when fromString parses the stored
// string.
void TToolForm::loadState()
{
    QSettings s;
    s.beginGroup(settingsGroup());
    if (s.contains(QStringLiteral("Folder")))
        E_gogn->setText(s.value(QStringLiteral("Folder")).toString());
    for (QAction *a : std::as_const(m_tables)) {
        // The key is built from the table's enum value; a table whose value is 3 is stored as
        // Table3.
        const QString key = QStringLiteral("Table") + QString::number(a->data().toInt());
        if (s.contains(key))
            a->setChecked(s.value(key).toBool());
    }
    for (int i = 0; i < m_tests.size(); ++i) {
        const QString key = QString::fromLatin1(kTests[i].key);
        if (s.contains(key))
            m_tests[i]->setChecked(s.value(key).toBool());
    }
    M_bandstrik->setChecked(s.value(QStringLiteral("Hyphens"), false).toBool());
    M_debug->setChecked(s.value(QStringLiteral("Debug"), false).toBool());
    QFont f;
    if (s.contains(QStringLiteral("Font")) && f.fromString(s.value(QStringLiteral("Font")).toString()))
        M_skyrsla->setFont(f);
    if (s.contains(QStringLiteral("Geometry")))
        restoreGeometry(s.value(QStringLiteral("Geometry")).toByteArray());
}

void TToolForm::saveState() const
{
    QSettings s;
    s.beginGroup(settingsGroup());
    // The folder is saved as typed, with native separators, and is read back the same way.
    s.setValue(QStringLiteral("Folder"), E_gogn->text());
    for (QAction *a : m_tables)
        s.setValue(QStringLiteral("Table") + QString::number(a->data().toInt()), a->isChecked());
    for (int i = 0; i < m_tests.size(); ++i)
        s.setValue(QString::fromLatin1(kTests[i].key), m_tests[i]->isChecked());
    s.setValue(QStringLiteral("Hyphens"), M_bandstrik->isChecked());
    s.setValue(QStringLiteral("Debug"), M_debug->isChecked());
    s.setValue(QStringLiteral("Font"), M_skyrsla->font().toString());
    s.setValue(QStringLiteral("Geometry"), saveGeometry());
}

// The first-show work runs once: an empty folder field is filled from findDataFolder, and the
// automatic run's timer starts only now, so the 5 s count begins once the window is on screen.
void TToolForm::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (E_gogn->text().trimmed().isEmpty())
        E_gogn->setText(QDir::toNativeSeparators(findDataFolder()));
    if (m_automaticRun)
        m_autoTimer->start();
}

void TToolForm::closeEvent(QCloseEvent *e)
{
    if (m_running) {
        // The run ends at the next record; the window closes when asked again.
        m_stop = true;
        e->ignore();
        return;
    }
    // Settings are saved only on an accepted close, that is, after any run has ended.
    saveState();
    QMainWindow::closeEvent(e);
}

void TToolForm::finnaGagnasafn()
{
    // findDataFolder may return an empty string, which leaves the field empty.
    E_gogn->clear();
    E_gogn->setText(QDir::toNativeSeparators(findDataFolder()));
}

// Text starting with postgresql: in any case passes unchecked. A folder must exist and hold the
// data store path that StoreLocation gives for Folder::Data. On failure the error is shown and
// focus returns to the field.
bool TToolForm::folderValid()
{
    const QString text = E_gogn->text().trimmed();
    QString message;
    if (text.isEmpty())
        message = tr8("Tilgreindu gagnasafn með gögnum Glimra!");
    else if (!text.startsWith(QStringLiteral("postgresql:"), Qt::CaseInsensitive)) {
        // Native separators are converted first, so C:\x is checked as C:/x.
        const QString folder = QDir::fromNativeSeparators(text);
        if (!QFileInfo(folder).isDir())
            message = tr8("Þetta gagnasafn finnst ekki!");
        else if (!QFileInfo::exists(StoreLocation::sqliteFolder(folder, Folder::Data).path))
            message = tr8("Þetta gagnasafn inniheldur ekki skrár Glimra!");
    }
    if (message.isEmpty())
        return true;
    Show_error(message);
    E_gogn->setFocus();
    return false;
}

void TToolForm::statusInfo(const QString &text)
{
    L_status1->setText(text);
    // Pending events (the stop button, repaints) at most every 50 ms of real time.
    if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= 50) {
        m_sinceEvents.start();
        QApplication::processEvents();
    }
}

void TToolForm::statusMsg(const QString &text)
{
    // Unlike statusInfo, this pumps events on every call; it is used for single messages, not for
    // a stream of progress lines.
    L_status2->setText(text);
    QApplication::processEvents();
}

void TToolForm::addLine(const QString &line) { M_skyrsla->appendPlainText(line); }

// Pairs with end(): the override cursor is a stack, so each begin needs exactly one end.
void TToolForm::begin()
{
    B_sannprofa->setEnabled(false);
    B_enda->setEnabled(false);
    B_stodva->show();
    B_stodva->setEnabled(true);
    m_stop = false;
    m_running = true;
    m_sinceEvents.invalidate(); // the first status of a run lets pending events (the stop button) through
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

void TToolForm::end()
{
    // Restores the busy cursor set in begin.
    QApplication::restoreOverrideCursor();
    B_sannprofa->setEnabled(true);
    B_enda->setEnabled(true);
    B_stodva->hide();
    // m_stop is cleared so a stop pressed during this run cannot affect the next. L_status2 is
    // cleared, while L_status1 is left for the result text.
    m_stop = false;
    m_running = false;
    L_status2->clear();
}

void TToolForm::stodva()
{
    m_stop = true;
    // The button is disabled so further clicks add nothing; the job sees m_stop at its next check.
    B_stodva->setEnabled(false);
}

bool TToolForm::sannprofa()
{
    // processEvents during a run can deliver Enter or a menu choice, and this turns them into a
    // no-op.
    if (m_running)
        return false;
    // An empty field is filled from findDataFolder before validation, so a first run can work
    // without typing a folder.
    if (E_gogn->text().trimmed().isEmpty())
        finnaGagnasafn();
    if (!folderValid())
        return false;
    VerifyOptions o = chosen();
    if (o.tables.isEmpty()) {
        Show_error(tr8("Veldu minnst eina skrá til að villuprófa!"));
        return false;
    }
    const QString folder = QDir::fromNativeSeparators(E_gogn->text().trimmed());
    // The postcode table is read only when that test is on; if nothing is read, the run goes on
    // and only the warning is shown.
    if (o.tests.postcode) {
        o.postcodes = readPostcodes(findPostcodeStore(folder));
        if (!o.postcodes)
            Show_warning(tr8("Póstnúmerataflan finnst ekki og því verða póstnúmer ekki villuprófuð!"));
    }
    M_skyrsla->clear();
    begin();
    o.folder = E_gogn->text().trimmed();
    // The job reads m_stop through this pointer, so stodva and closeEvent reach it while it runs.
    o.stop = &m_stop;
    o.onLine = [this](const QString &line) { addLine(line); };
    o.onStatus = [this](const QString &text) { statusInfo(text); };
    const VerifyReport r = verifyFolder(folder, o);
    end();
    // After end(), the error count or the no-error text replaces the last progress status in
    // L_status1.
    L_status1->setText(r.errors > 0 ? tr8("Villur fundust: %1").arg(r.errors) : tr8("Engin villa fannst!"));
    return true;
}

// Called from the menu and by the automatic timer; it returns silently while another job runs, so
// the timed rebuild does not collide with a verify already started.
void TToolForm::byggjaNafnaleit()
{
    if (m_running)
        return;
    M_skyrsla->clear();
    if (E_gogn->text().trimmed().isEmpty())
        finnaGagnasafn();
    begin();
    const NameIndexRun r = rebuildNameIndexIn(
        QDir::fromNativeSeparators(E_gogn->text().trimmed()), [this](const QString &line) { addLine(line); },
        [this](const QString &text) { statusInfo(text); }, &m_stop);
    end();
    // Only a stopped run gets a message box; other outcomes are reported only by the lines the
    // rebuild wrote.
    if (r.stopped)
        Show_warning(tr8("Hætt var við verkið í miðjum klíðum!\r\n\r\nNafnaleitarskráin er óbreytt."));
}

// Passes through gates in order: a valid folder, a confirmation, a table name prompt defaulting to
// patient, and a known data-folder table. A final confirmation asks whether the program is closed
// on every station. It runs without begin/end, so there is no stop button and only the cursor
// shows it is busy.
void TToolForm::endurbyggjaLykla()
{
    if (m_running)
        return;
    if (!folderValid())
        return;
    if (!Ask_yes_no(tr8("Þessi aðgerð er til að endurbyggja skemmdar lykilskrár (indexa)\r\nfyrir gagnaskrár í "
                        "Glimra.\r\n\r\nErtu viss um að þú viljir halda áfram?"),
            MsgKind::Choice))
        return;
    QString answer = QStringLiteral("patient");
    if (prompts().warn(WarnKind::Input, tr8("Heiti töflunnar"), tr8("Tafla:"), &answer) != WarnOk)
        return;
    // An empty file name means reindexFileName did not map the answer, for example for a blank
    // entry.
    const QString file = reindexFileName(answer.trimmed());
    if (file.isEmpty()) {
        Show_error(tr8("Tilgreina verður heiti töflunnar - Hætt við verkið!"));
        return;
    }
    const QString folder = QDir::fromNativeSeparators(E_gogn->text().trimmed());
    const QString path = QDir::toNativeSeparators(folder + QLatin1Char('/') + file);
    const TableDef *def = findTable(file);
    // Only tables in the data folder are reindexed; a known table of another folder is refused
    // like an unknown one.
    if (!def || def->folder != Folder::Data) {
        Show_error(tr8("Taflan \"%1\" finnst ekki - Hætt við verkið!").arg(path));
        E_gogn->setFocus();
        return;
    }
    if (!Ask_yes_no(tr8("Er örugglega slökkt á Glimra á öllum útstöðvum?"), MsgKind::Choice))
        return;
    addLine(tr8("Endurbyggi indexa fyrir: ") + path);
    QString err;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const bool ok = reindexTableIn(folder, answer.trimmed(), &err);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        addLine(err);
        Show_error(err);
        return;
    }
    Show_info(tr8("Endurbyggingu á index er lokið fyrir töfluna:\r\n\r\n") + path);
}

QString TToolForm::reportText() const { return M_skyrsla->toPlainText(); }

bool TToolForm::vistaSkyrslu()
{
    if (M_skyrsla->toPlainText().isEmpty()) {
        Show_error(tr8("Skýrslan er tóm - fyrst þarf að sannprófa skrárnar!"));
        return false;
    }
    const QString folder = QDir::fromNativeSeparators(E_gogn->text().trimmed());
    // The proposed name puts today's date from appClock in the folder field's directory, for
    // example Athugasemdir_2024-03-05.txt.
    const QString proposed = QDir(folder).filePath(QStringLiteral("Athugasemdir_")
        + appClock().today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt"));
    const QString file = fileDialogs().saveFile(
        tr8("Vista athugasemdir í textaskrá"), proposed, tr8("Textaskrár (*.txt);;Allar skrár (*)"));
    if (file.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves an existing file unchanged. The text is written as UTF-8 with CRLF line
    // ends.
    QSaveFile out(file);
    QByteArray bytes = M_skyrsla->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        Show_error(tr8("Gat ekki vistað skýrsluna í %1: %2").arg(QDir::toNativeSeparators(file), out.errorString()));
        return false;
    }
    const QString done = tr8("Skýrslan hefur verið vistuð í ") + QDir::toNativeSeparators(file);
    statusInfo(done);
    Show_info(done);
    return true;
}

void TToolForm::prentaSkyrslu()
{
    const QString text = M_skyrsla->toPlainText();
    if (text.isEmpty()) {
        Show_error(tr8("Skýrslan er tóm - fyrst þarf að búa hana til!"));
        return;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<QStringList> pages;
    // Pages of 60 lines, each line indented by three spaces; 130 lines give pages of 60, 60 and
    // 10.
    for (qsizetype i = 0; i < lines.size(); i += 60) {
        QStringList page;
        for (const QString &l : lines.mid(i, 60))
            page << QStringLiteral("   ") + l;
        pages << page;
    }
    ListPrintOptions o;
    o.title = tr8("Athugasemdir og niðurstöður");
    o.progressB = tr8("Skýrsla VorpTool");
    o.indent = 0;
    if (printListWithDialog(this, pages, o))
        Show_info(tr8("Prentun er lokið!"));
}

void TToolForm::hreinsaSkyrslu()
{
    // An empty report returns without asking.
    if (M_skyrsla->toPlainText().isEmpty())
        return;
    if (Ask_yes_no(tr8("Viltu örugglega hreinsa skýrsluna?"), MsgKind::Choice))
        M_skyrsla->clear();
}

void TToolForm::endurstillaGlugga()
{
    const QString ini = findVorpIni();
    if (ini.isEmpty()) {
        Show_error(tr8("Stillingaskráin %1 finnst ekki!").arg(QStringLiteral("Vorp.ini")));
        return;
    }
    const QString shown = QDir::toNativeSeparators(ini);
    if (!Ask_yes_no(tr8("Stillingaskrá: ") + shown + tr8("\r\n\r\nViltu endurstilla stærð allra glugga Glimra?"),
            MsgKind::Choice))
        return;
    // The lines are added before the reset, so the report records the attempt even when
    // resetWindowPlacements fails.
    addLine(tr8("IniFileName: ") + shown);
    addLine(tr8("Gluggar endurstilltir"));
    QString err;
    if (!resetWindowPlacements(ini, &err)) {
        Show_error(err);
        return;
    }
    Show_info(tr8("Stillingar í ") + shown
        + tr8("\r\n\r\nGluggarnir hafa verið endurstilltir.\r\nRæstu nú Glimra til "
              "að staðfesta það."));
}

} // namespace glimra
