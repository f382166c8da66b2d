/*
 * Builds and runs the dialog that creates a demo practice: the user picks a folder, a patient
 * count, a span of years and a seed, and buaTil passes these to makeDemoPractice. While the build
 * runs, its progress callback updates the bar and status label and pumps the event loop, so the
 * stop button can still be clicked; m_running and m_stop are the state shared between these paths.
 * On success the report's rows, timing, settings path and any set-aside databases are listed in
 * the read-only text box. installDemoMenu adds an entry to a main window's "Gögn" menu that opens
 * the dialog modally.
 */
#include "tool/ui/tdemoform.h"

#include "foundation/seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace glimra {

namespace {
// Turns the UTF-8 literals with Icelandic letters into QString.
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

TDemoForm::TDemoForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDemoForm"));
    setWindowTitle(tr8("Búa til sýnistofu"));
    E_mappa = new QLineEdit(this);
    E_mappa->setObjectName(QStringLiteral("E_mappa"));
    B_velja = new QPushButton(tr8("Velja..."), this);
    B_velja->setObjectName(QStringLiteral("B_velja"));
    E_fjoldi = new QSpinBox(this);
    E_fjoldi->setObjectName(QStringLiteral("E_fjoldi"));
    // At least one patient, a seed from 0 upward and between 1 and 60 years of history.
    E_fjoldi->setRange(1, 1000000);
    E_fjoldi->setValue(2000);
    E_fraeld = new QSpinBox(this);
    E_fraeld->setObjectName(QStringLiteral("E_fraeld"));
    E_fraeld->setRange(0, 999999);
    E_fraeld->setValue(1);
    E_ar = new QSpinBox(this);
    E_ar->setObjectName(QStringLiteral("E_ar"));
    E_ar->setRange(1, 60);
    E_ar->setValue(20);
    PB_framvinda = new QProgressBar(this);
    PB_framvinda->setObjectName(QStringLiteral("PB_framvinda"));
    PB_framvinda->setRange(0, 100);
    L_stada = new QLabel(this);
    L_stada->setObjectName(QStringLiteral("L_stada"));
    B_bua_til = new QPushButton(tr8("&Búa til"), this);
    B_bua_til->setObjectName(QStringLiteral("B_bua_til"));
    B_stoppa = new QPushButton(tr8("&Stöðva"), this);
    B_stoppa->setObjectName(QStringLiteral("B_stoppa"));
    B_stoppa->setEnabled(false);
    M_skyrsla = new QPlainTextEdit(this);
    M_skyrsla->setObjectName(QStringLiteral("M_skyrsla"));
    M_skyrsla->setReadOnly(true);

    auto *folder = new QHBoxLayout;
    folder->addWidget(E_mappa, 1);
    folder->addWidget(B_velja);
    auto *form = new QFormLayout;
    form->addRow(tr8("Mappa (forritsmappa stofunnar):"), folder);
    form->addRow(tr8("Fjöldi sjúklinga:"), E_fjoldi);
    form->addRow(tr8("Saga í árum:"), E_ar);
    form->addRow(tr8("Fræ (sama fræ gefur sömu gögn):"), E_fraeld);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(B_bua_til);
    buttons->addWidget(B_stoppa);
    auto *all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(PB_framvinda);
    all->addWidget(L_stada);
    all->addWidget(M_skyrsla, 1);
    all->addLayout(buttons);
    resize(560, 420);

    // A cancelled folder choice returns an empty string and leaves the folder text unchanged.
    connect(B_velja, &QPushButton::clicked, this, [this] {
        const QString d = fileDialogs().chooseFolder(tr8("Mappa sýnistofu"), E_mappa->text());
        if (!d.isEmpty())
            E_mappa->setText(d);
    });
    connect(B_bua_til, &QPushButton::clicked, this, [this] { buaTil(); });
    connect(B_stoppa, &QPushButton::clicked, this, [this] { stoppa(); });
}

// The folder is trimmed and made absolute; an empty folder stays empty, and buaTil refuses it.
DemoOptions TDemoForm::options() const
{
    DemoOptions o;
    o.folder = E_mappa->text().trimmed();
    if (!o.folder.isEmpty())
        o.folder = QDir(o.folder).absolutePath();
    o.patients = E_fjoldi->value();
    o.seed = quint32(E_fraeld->value());
    o.years = E_ar->value();
    return o;
}

// Pumping events here keeps the dialog responsive, so the stop button can be pressed during a
// build. The return value is false once m_stop is set.
bool TDemoForm::progress(const QString &line, int percent)
{
    PB_framvinda->setValue(percent);
    L_stada->setText(line);
    QCoreApplication::processEvents();
    return !m_stop;
}

bool TDemoForm::buaTil()
{
    // Events are processed during a run, so a second call while one is under way is refused.
    if (m_running)
        return false;
    const DemoOptions o = options();
    if (o.folder.isEmpty()) {
        Show_error(tr8("Veldu möppu fyrir sýnistofuna."));
        return false;
    }
    // m_stop is cleared before the run, so a stop left over from the previous run does not end
    // this one at once.
    m_stop = false;
    m_running = true;
    B_bua_til->setEnabled(false);
    B_stoppa->setEnabled(true);
    M_skyrsla->clear();
    DemoReport report;
    QString err;
    const bool ok = makeDemoPractice(
        o, [this](const QString &line, int percent) { return progress(line, percent); }, &report, &err);
    m_running = false;
    B_bua_til->setEnabled(true);
    B_stoppa->setEnabled(false);
    if (!ok) {
        L_stada->setText(err);
        // A stop is shown only in the status label; any other failure also opens an error message.
        if (err != QString::fromUtf8(kDemoStopped))
            Show_error(err);
        return false;
    }
    QStringList lines;
    for (const auto &r : report.rows)
        lines << QStringLiteral("%1 %2").arg(r.first, -16).arg(r.second, 10);
    // Milliseconds are shown as seconds with one decimal; for example, 12345 gives "12.3".
    lines << tr8("Lokið á %1 s.").arg(QString::number(report.milliseconds / 1000.0, 'f', 1));
    lines << tr8("Stillingar: %1").arg(QDir::toNativeSeparators(report.iniPath));
    for (const QString &aside : report.setAside)
        lines << tr8("Fyrri staðbundni gagnagrunnurinn færður til hliðar: %1").arg(QDir::toNativeSeparators(aside));
    M_skyrsla->setPlainText(lines.join(QLatin1Char('\n')));
    L_stada->setText(tr8("Sýnistofan er tilbúin."));
    return true;
}

void installDemoMenu(QMainWindow &window)
{
    // Reuses an existing menu named M_gogn, so the entry joins it rather than adding a second
    // "Gögn" menu.
    QMenu *menu = window.menuBar()->findChild<QMenu *>(QStringLiteral("M_gogn"));
    if (!menu) {
        menu = window.menuBar()->addMenu(tr8("&Gögn"));
        menu->setObjectName(QStringLiteral("M_gogn"));
    }
    QAction *a = menu->addAction(tr8("Búa til sýnistofu..."));
    a->setObjectName(QStringLiteral("M_synistofa"));
    QObject::connect(a, &QAction::triggered, &window, [&window] {
        // Each trigger builds a new modal dialog on the stack, which is destroyed when it closes.
        TDemoForm form(&window);
        form.exec();
    });
}

} // namespace glimra
