/*
 * Dialog that takes a source and a target, each a data folder or a server address, and runs
 * copyStore on the GUI thread until it returns. When existing target data is to be replaced it
 * asks for confirmation first. Progress lines are appended to the report during the copy; once
 * copyStore returns, the report's full text replaces them and a summary or error box follows.
 */
#include "tool/ui/tstorecopyform.h"

#include "foundation/seams.h"
#include "tool/storecopy.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimra {

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

TStoreCopyForm::TStoreCopyForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TStoreCopyForm"));
    setWindowTitle(tr8("Afrita gagnagrunn"));
    E_fra = new QLineEdit(this);
    E_fra->setObjectName(QStringLiteral("E_fra"));
    E_til = new QLineEdit(this);
    E_til->setObjectName(QStringLiteral("E_til"));
    E_til->setPlaceholderText(QStringLiteral("postgresql://notandi@vél:5432/gagnagrunnur"));
    CB_yfirskrifa = new QCheckBox(tr8("Skipta út gögnum sem fyrir eru í markinu"), this);
    CB_yfirskrifa->setObjectName(QStringLiteral("CB_yfirskrifa"));
    B_afrita = new QPushButton(tr8("Afrita"), this);
    B_afrita->setObjectName(QStringLiteral("B_afrita"));
    M_skyrsla = new QPlainTextEdit(this);
    M_skyrsla->setObjectName(QStringLiteral("M_skyrsla"));
    M_skyrsla->setReadOnly(true);

    auto *form = new QFormLayout;
    form->addRow(tr8("Frá (gagnamappa eða slóð):"), E_fra);
    form->addRow(tr8("Til (gagnamappa eða slóð):"), E_til);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr8("Lykilorð gagnagrunnsþjóns er lesið úr lykilorðaskrá PostgreSQL (pgpass), "
                                     "aldrei úr slóðinni."),
        this));
    layout->addWidget(CB_yfirskrifa);
    layout->addWidget(B_afrita);
    layout->addWidget(M_skyrsla, 1);
    resize(640, 480);
    connect(B_afrita, &QPushButton::clicked, this, [this] { afrita(); });
}

bool TStoreCopyForm::afrita()
{
    StoreCopyOptions o;
    o.from = E_fra->text().trimmed();
    o.to = E_til->text().trimmed();
    o.replace = CB_yfirskrifa->isChecked();
    // Both ends are required after trimming; whether each is a folder or an address is left to
    // copyStore.
    if (o.from.isEmpty() || o.to.isEmpty()) {
        Show_error(tr8("Tilgreindu hvaðan og hvert á að afrita."));
        return false;
    }
    // Confirmation is asked only when replacing; a no returns before anything is cleared or
    // disabled.
    if (o.replace
        && !Ask_confirm(tr8("Öllum gögnum stofunnar sem fyrir eru í markinu verður skipt út fyrir gögn "
                            "upprunans. Halda áfram?")))
        return false;
    M_skyrsla->clear();
    // The button is disabled for the copy, since there is no stop and no guard flag.
    B_afrita->setEnabled(false);
    // Events are processed so new lines and repaints show, but user input is excluded, so no click
    // or typing reaches the form while copyStore runs.
    o.progress = [this](const QString &line) {
        M_skyrsla->appendPlainText(line);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const StoreCopyReport r = copyStore(o);
    B_afrita->setEnabled(true);
    // The streamed lines are replaced by the report's full text, with its CRLF line ends turned
    // into LF.
    M_skyrsla->setPlainText(QString(r.text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    if (r.ok)
        Show_info(tr8("Afritun lokið: %1 færslur í %2 töflum.").arg(r.totalRecords()).arg(r.tables.size()));
    else
        Show_error(r.error);
    return r.ok;
}

void installStoreCopyMenu(QMainWindow &window)
{
    QMenu *menu = window.menuBar()->findChild<QMenu *>(QStringLiteral("M_gogn"));
    if (!menu) {
        menu = window.menuBar()->addMenu(tr8("&Gögn"));
        menu->setObjectName(QStringLiteral("M_gogn"));
    }
    QAction *a = menu->addAction(tr8("Afrita gagnagrunn (SQLite ↔ PostgreSQL)..."));
    a->setObjectName(QStringLiteral("M_afrita_gagnagrunn"));
    QObject::connect(a, &QAction::triggered, &window, [&window] {
        TStoreCopyForm form(&window);
        form.exec();
    });
}

} // namespace glimra
