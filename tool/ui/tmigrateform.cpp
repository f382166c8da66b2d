/*
 * Builds the dialog that collects the old data folder, an optional old local folder, the target
 * and an optional local target, then runs migrateOldFolder on the GUI thread until it returns. The
 * progress callback given to the migration updates the bar and status label and pumps the event
 * loop, so the stop button and the window's close box still work. It returns false once m_stop is
 * set, which is how both stodva and reject reach a running migration. m_running blocks a second
 * start and makes reject keep the window open until the migration has returned.
 */
#include "tool/ui/tmigrateform.h"

#include "foundation/seams.h"
#include "tool/migration.h"

#include <QApplication>
#include <QCheckBox>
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
#include <QToolButton>
#include <QVBoxLayout>

namespace glimra {

namespace {
// fromUtf8 decodes the literals as UTF-8, which the non-ASCII letters in the captions need.
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

TMigrateForm::TMigrateForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TMigrateForm"));
    setWindowTitle(tr8("Flytja gögn úr eldra forriti"));
    // Each edit gets an object name so findChild can locate it, and withBrowse builds its button's
    // name from it.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    E_gomul = edit("E_gomul");
    E_gomul_stadbundin = edit("E_gomul_stadbundin");
    E_gomul_stadbundin->setPlaceholderText(tr8("(valfrjálst) staðbundna mappan, t.d. C:\\Glimra\\LocalDB"));
    E_mark = edit("E_mark");
    E_mark->setPlaceholderText(tr8("ný gagnamappa, eða postgresql://notandi@vél:5432/gagnagrunnur"));
    E_stadbundid_mark = edit("E_stadbundid_mark");
    E_stadbundid_mark->setPlaceholderText(tr8("(valfrjálst) sjálfgefið sama og markið"));
    CB_sleppa = new QCheckBox(tr8("Flytja þótt færslum sem ekki er hægt að lesa sé sleppt"), this);
    CB_sleppa->setObjectName(QStringLiteral("CB_sleppa"));
    B_flytja = new QPushButton(tr8("Flytja"), this);
    B_flytja->setObjectName(QStringLiteral("B_flytja"));
    B_flytja->setDefault(true);
    B_stodva = new QPushButton(tr8("&Stöðva"), this);
    B_stodva->setObjectName(QStringLiteral("B_stodva"));
    // Stop is enabled only while flytja is inside migrateOldFolder, and is switched on and off
    // around that call.
    B_stodva->setEnabled(false);
    PB_framvinda = new QProgressBar(this);
    PB_framvinda->setObjectName(QStringLiteral("PB_framvinda"));
    PB_framvinda->setRange(0, 100);
    PB_framvinda->setValue(0);
    L_stada = new QLabel(this);
    L_stada->setObjectName(QStringLiteral("L_stada"));
    M_skyrsla = new QPlainTextEdit(this);
    M_skyrsla->setObjectName(QStringLiteral("M_skyrsla"));
    M_skyrsla->setReadOnly(true);
    // The TypeWriter style hint lets Qt fall back to a fixed-width family when none named
    // Monospace exists, so the report's columns stay aligned.
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    M_skyrsla->setFont(mono);

    // Puts an edit and a "..." button in one row, with the edit taking the stretch; the button is
    // named after the edit plus _velja, and it opens the folder chooser at the edit's current
    // text.
    auto withBrowse = [this](QLineEdit *e, const QString &caption) {
        auto *row = new QHBoxLayout;
        auto *b = new QToolButton(this);
        b->setObjectName(e->objectName() + QStringLiteral("_velja"));
        b->setText(QStringLiteral("..."));
        connect(b, &QToolButton::clicked, this, [this, e, caption] { chooseFolder(e, caption); });
        row->addWidget(e, 1);
        row->addWidget(b);
        return row;
    };
    auto *form = new QFormLayout;
    form->addRow(tr8("Gagnamappa gamla forritsins:"), withBrowse(E_gomul, tr8("Veldu gagnamöppu gamla forritsins")));
    form->addRow(tr8("Staðbundin mappa gamla forritsins:"),
        withBrowse(E_gomul_stadbundin, tr8("Veldu staðbundna möppu gamla forritsins")));
    form->addRow(tr8("Flytja í (gagnamappa eða slóð):"), withBrowse(E_mark, tr8("Veldu nýja gagnamöppu Glimra")));
    form->addRow(tr8("Staðbundið safn í möppu:"),
        withBrowse(E_stadbundid_mark, tr8("Veldu möppu fyrir staðbundna gagnasafnið")));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(B_flytja);
    buttons->addWidget(B_stodva);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr8("Gamla mappan er aðeins lesin. Nýja gagnasafnið er sett á sinn stað í einu lagi "
                                     "þegar það er tilbúið; hætti flutningurinn er markinu ekki breytt."),
        this));
    layout->addWidget(CB_sleppa);
    layout->addLayout(buttons);
    layout->addWidget(PB_framvinda);
    layout->addWidget(L_stada);
    layout->addWidget(M_skyrsla, 1);
    resize(760, 560);
    connect(B_flytja, &QPushButton::clicked, this, [this] { flytja(); });
    connect(B_stodva, &QPushButton::clicked, this, [this] { stodva(); });
    E_gomul->setFocus();
}

void TMigrateForm::chooseFolder(QLineEdit *edit, const QString &caption)
{
    // An empty result, as on cancel, leaves the edit's text as it was.
    const QString chosen = fileDialogs().chooseFolder(caption, edit->text());
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

void TMigrateForm::reject()
{
    // Closing the window while it works stops the migration first.
    if (m_running) {
        // The dialog stays open; the progress callback returns false at its next call, and once
        // flytja returns with m_running cleared, a further close goes through.
        m_stop = true;
        return;
    }
    QDialog::reject();
}

bool TMigrateForm::flytja()
{
    // processEvents in the progress callback can deliver another click or Enter while a migration
    // is still running, and this guard turns that into a no-op.
    if (m_running)
        return false;
    // Every field is trimmed, so text of only spaces counts as empty; only the old folder and the
    // target are checked as required.
    MigrationOptions o;
    o.oldFolder = E_gomul->text().trimmed();
    o.oldLocalFolder = E_gomul_stadbundin->text().trimmed();
    o.target = E_mark->text().trimmed();
    o.localTarget = E_stadbundid_mark->text().trimmed();
    o.acceptSkips = CB_sleppa->isChecked();
    if (o.oldFolder.isEmpty()) {
        Show_error(tr8("Tilgreindu gagnamöppu gamla forritsins."));
        E_gomul->setFocus();
        return false;
    }
    if (o.target.isEmpty()) {
        Show_error(tr8("Tilgreindu hvert á að flytja gögnin."));
        E_mark->setFocus();
        return false;
    }
    // m_stop is cleared first so a stop left over from an earlier run cannot end this one at its
    // first progress call.
    m_stop = false;
    m_running = true;
    M_skyrsla->clear();
    PB_framvinda->setValue(0);
    B_flytja->setEnabled(false);
    B_stodva->setEnabled(true);
    B_stodva->setFocus();
    // The migration calls this while it works; processEvents lets the stop button, the close box
    // and repaints through, and the return value tells it whether to go on.
    o.progress = [this](const QString &line, int percent) {
        PB_framvinda->setValue(percent);
        L_stada->setText(line);
        QApplication::processEvents();
        return !m_stop;
    };
    // Blocks until the migration ends by success, failure or stop; until then the window responds
    // only through the callback above.
    const MigrationReport r = migrateOldFolder(o);
    m_running = false;
    B_flytja->setEnabled(true);
    B_stodva->setEnabled(false);
    // A stopped or failed run sets the bar back to 0 rather than leaving it at the last percent
    // reached.
    PB_framvinda->setValue(r.ok ? 100 : 0);
    L_stada->setText(r.ok ? tr8("Flutningi lokið.")
            : r.stopped   ? tr8("Hætt við; ekkert var flutt.")
                          : tr8("Ekkert var flutt."));
    // The report's CRLF line ends become plain LF for the text view.
    M_skyrsla->setPlainText(QString(r.text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // A stop is not treated as an error: the error box appears only for a failure that was not
    // stopped, and a stop leaves only the status line.
    if (r.ok)
        Show_info(tr8("Flutningi lokið: %1 færslur skrifaðar.").arg(r.written()));
    else if (!r.stopped)
        Show_error(r.error);
    return r.ok;
}

void installMigrateMenu(QMainWindow &window)
{
    // The installers share one Gögn menu by looking it up by the object name M_gogn, so whichever
    // runs first creates it and the others add to it.
    QMenu *menu = window.menuBar()->findChild<QMenu *>(QStringLiteral("M_gogn"));
    if (!menu) {
        menu = window.menuBar()->addMenu(tr8("&Gögn"));
        menu->setObjectName(QStringLiteral("M_gogn"));
    }
    QAction *a = menu->addAction(tr8("Flytja gögn úr eldra forriti..."));
    a->setObjectName(QStringLiteral("M_flytja_gogn"));
    QObject::connect(a, &QAction::triggered, &window, [&window] {
        // The form lives on the stack for exec's modal loop and is destroyed on close, so each
        // opening starts with empty fields.
        TMigrateForm form(&window);
        form.exec();
    });
}

} // namespace glimra
