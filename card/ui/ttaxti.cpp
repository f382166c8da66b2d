/*
 * Changes the procedure register's prices in bulk. Three tabs, one per price column 0-2, take a
 * percentage and a smallest unit to raise or lower the whole column, and hold buttons that copy
 * one column over another; a fourth tab builds the minister's tariff from a base file with its own
 * percentage and unit. All work goes to the Adgerdaskra m_skra; long runs report through progress,
 * which moves the gauge, and each success ends with the uppfaerslaLokid message for the count of
 * changed rows.
 */
#include "card/ui/ttaxti.h"

#include "card/adgerdahooks.h"
#include "foundation/seams.h"
#include "foundation/ui/windowplacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace glimra {

namespace {

// Buttons are built without auto-default so Enter in a field does not press one.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

Ttaxti::Ttaxti(const GagnaTenging &tenging, QWidget *parent) : QDialog(parent), m_skra(tenging)
{
    setObjectName(QStringLiteral("Ttaxti"));
    setWindowTitle(QStringLiteral("Taxtabreytingar"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));

    // Tab index c is the price column passed to breyta and the index into m_pros and m_ein.
    const char *titles[] = { "Almennt", "TR", "Sérkjör" };
    for (int c = 0; c < 3; ++c) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("page_%1").arg(c));
        auto *g = new QGridLayout(page);
        m_pros[c] = new QLineEdit(page);
        m_pros[c]->setObjectName(QStringLiteral("pros_%1").arg(c));
        m_ein[c] = new QLineEdit(QStringLiteral("5"), page);
        m_ein[c]->setObjectName(QStringLiteral("ein_%1").arg(c));
        g->addWidget(new QLabel(QString::fromUtf8("Prósenta:"), page), 0, 0);
        g->addWidget(m_pros[c], 0, 1);
        g->addWidget(new QLabel(QString::fromUtf8("Minnsta eining (kr.):"), page), 1, 0);
        g->addWidget(m_ein[c], 1, 1);
        QPushButton *up = button(page, QStringLiteral("B_haekka_%1").arg(c), QString::fromUtf8("Hækka"));
        QPushButton *down = button(page, QStringLiteral("B_laekka_%1").arg(c), QString::fromUtf8("Lækka"));
        g->addWidget(up, 2, 0);
        g->addWidget(down, 2, 1);
        connect(up, &QPushButton::clicked, this, [this, c] { breyta(c, true); });
        connect(down, &QPushButton::clicked, this, [this, c] { breyta(c, false); });
        // Copy buttons go to the next free grid row under Hækka and Lækka, spanning both columns;
        // source 3 is the Ráðherra column, and the Almennt copy button is created hidden.
        auto copy = [&](const char *name, const char *caption, int dest, int src, bool visible) {
            QPushButton *b = button(page, QString::fromLatin1(name), QString::fromUtf8(caption));
            b->setVisible(visible);
            g->addWidget(b, g->rowCount(), 0, 1, 2);
            connect(b, &QPushButton::clicked, this, [this, dest, src] { afrita(dest, src); });
        };
        if (c == 0)
            copy("B_almennt_radherra", "Almennt eins og Ráðherra", 0, 3, false);
        if (c == 1) {
            copy("B_tr_almennt", "TR eins og Almennt", 1, 0, true);
            copy("B_tr_radherra", "TR eins og Ráðherra", 1, 3, true);
        }
        if (c == 2)
            copy("B_serkjor_almennt", "Sérkjör eins og almennt", 2, 0, true);
        m_pages->addTab(page, QString::fromUtf8(titles[c]));
    }
    auto *rpage = new QWidget;
    rpage->setObjectName(QStringLiteral("page_3"));
    auto *rg = new QGridLayout(rpage);
    m_prosTr = new QLineEdit(rpage);
    m_prosTr->setObjectName(QStringLiteral("prosTr"));
    m_einTr = new QLineEdit(QStringLiteral("5"), rpage);
    m_einTr->setObjectName(QStringLiteral("einTr"));
    rg->addWidget(new QLabel(QString::fromUtf8("Hækkun síðan Apríl 2003:"), rpage), 0, 0);
    rg->addWidget(m_prosTr, 0, 1);
    rg->addWidget(new QLabel(QString::fromUtf8("Minnsta eining (kr.):"), rpage), 1, 0);
    rg->addWidget(m_einTr, 1, 1);
    QPushButton *gera = button(rpage, QStringLiteral("B_gerataxta"), QStringLiteral("Gera Taxta"));
    rg->addWidget(gera, 2, 0, 1, 2);
    connect(gera, &QPushButton::clicked, this, [this] { geraTaxta(); });
    m_pages->addTab(rpage, QString::fromUtf8("Ráðherra"));

    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("gauge"));
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(m_gauge);

    restoreWindowPlacement(this, QStringLiteral("Taxtar"));
}

bool Ttaxti::progress(int percent)
{
    m_gauge->setValue(percent);
    // Repaints the gauge during long work while keeping clicks and keys out, so no button can be
    // pressed midway; always returns true.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

bool Ttaxti::breyta(int c, bool haekka)
{
    // m_pros and m_ein hold three fields each, so other columns are refused.
    if (c < 0 || c > 2)
        return false;
    int n = 0;
    QString err;
    if (!m_skra.breytaVerdi(
            c, m_pros[c]->text(), m_ein[c]->text(), haekka, [this](int p) { return progress(p); }, &n, &err)) {
        if (!err.isEmpty())
            Show_error(err);
        return false;
    }
    Show_info(uppfaerslaLokid(n));
    return true;
}

bool Ttaxti::afrita(int dest, int src)
{
    int n = 0;
    QString err;
    if (!m_skra.afrita(dest, src, &n, &err)) {
        if (!err.isEmpty())
            Show_error(err);
        return false;
    }
    // The copy takes no progress callback, so the gauge is set full at the end.
    m_gauge->setValue(100);
    Show_info(uppfaerslaLokid(n));
    return true;
}

QString Ttaxti::grunnSkra()
{
    // The configured program folder wins; with none set, the executable's folder is used.
    QString folder = adgerdaTengingar().forritsmappa;
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    const QDir dir(folder);
    // Both spellings are tried since file names can be case-sensitive; with neither found, the
    // capitalised path is returned anyway.
    for (const char *sub : { "Resources", "resources" }) {
        const QString path = dir.filePath(QString::fromLatin1(sub) + QStringLiteral("/Grunn.txt"));
        if (QFileInfo::exists(path))
            return path;
    }
    return dir.filePath(QStringLiteral("Resources/Grunn.txt"));
}

bool Ttaxti::geraTaxta(const QString &file)
{
    const QString path = file.isEmpty() ? grunnSkra() : file;
    int n = 0, bad = 0;
    QString err;
    if (!m_skra.geraTaxta(
            path, m_prosTr->text(), m_einTr->text(), [this](int p) { return progress(p); }, &n, &bad, &err)) {
        if (!err.isEmpty())
            Show_error(err);
        return false;
    }
    QString text = uppfaerslaLokid(n);
    if (bad > 0)
        text += QStringLiteral("\r\n") + QString::number(bad)
            + QString::fromUtf8(bad % 10 == 1 && bad % 100 != 11
                    ? " lína í grunnskránni var ólæsileg og var sleppt."
                    : " línur í grunnskránni voru ólæsilegar og var sleppt.");
    Show_info(text);
    return true;
}

} // namespace glimra
