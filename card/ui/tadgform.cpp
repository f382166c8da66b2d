/*
 * Edits the procedure register one record at a time. Entering a number (Enter in the number
 * fields, or Sækja) looks the record up through fletta and fills the form. Geyma reads the form
 * back through lesaGlugga and saves it, Eyða deletes after confirmation, and Prenta pages the
 * whole register through the print hooks. The effect code is held in m_effect and is chosen from a
 * popup menu, never typed. Geyma and Eyða are enabled by the lookup: both for an existing number,
 * only Geyma for a new one.
 */
#include "card/ui/tadgform.h"

#include "card/adgerdahooks.h"
#include "foundation/dates.h"
#include "foundation/moneyinput.h"
#include "foundation/seams.h"
#include "foundation/ui/windowplacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace glimra {

namespace {

QLineEdit *field(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A maxLength of 0 leaves the line edit's own default limit.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without auto-default, Return in a field cannot press whichever button last had focus; the
    // number fields handle Return themselves in eventFilter.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TAdgForm::TAdgForm(const GagnaTenging &tenging, QWidget *parent) : QDialog(parent), m_skra(tenging)
{
    setObjectName(QStringLiteral("TAdgForm"));
    setWindowTitle(QString::fromUtf8("Viðhalda aðgerðaskrá"));

    m_num = field(this, "num", 10);
    m_trnum = field(this, "trnum", 5);
    m_effectField = field(this, "effect", 0);
    // Read-only, so the effect can only be changed through the popup menu that eventFilter opens
    // on a click.
    m_effectField->setReadOnly(true);
    m_effectField->setCursor(Qt::PointingHandCursor);
    m_texti = field(this, "texti", 44);
    m_innkollun = new QCheckBox(QString::fromUtf8("Innköllun"), this);
    m_innkollun->setObjectName(QStringLiteral("innkollun"));
    // Hidden, but syna still sets it and lesaGlugga still reads it into the flags, so its value
    // survives a save.
    m_innkollun->setVisible(false);
    m_skodun = new QCheckBox(QString::fromUtf8("Skoðun"), this);
    m_skodun->setObjectName(QStringLiteral("skodun"));

    auto *atype = new QGroupBox(QString::fromUtf8("Tegund"), this);
    atype->setObjectName(QStringLiteral("atype"));
    m_atype = new QButtonGroup(this);
    auto *atypeLayout = new QHBoxLayout(atype);
    // The button ids 0..2 follow this order and are the procedure type that syna shows and
    // lesaGlugga stores.
    const char *kinds[] = { "&Tannlækna", "Tanns&míða", "&Kostnaður" };
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(kinds[i]), atype);
        r->setObjectName(QStringLiteral("atype%1").arg(i));
        m_atype->addButton(r, i);
        atypeLayout->addWidget(r);
    }
    m_atype->button(0)->setChecked(true);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    auto *taxtar = new QWidget;
    taxtar->setObjectName(QStringLiteral("Taxtar"));
    auto *tl = new QGridLayout(taxtar);
    const char *feeNames[] = { "fee0", "fee1", "fee2" };
    const char *feeLabels[] = { "Almennt", "SÍ-taxti", "Sérkjör" };
    for (int i = 0; i < 3; ++i) {
        m_fee[i] = field(taxtar, feeNames[i], 11);
        m_fee[i]->setAlignment(Qt::AlignRight);
        tl->addWidget(new QLabel(QString::fromUtf8(feeLabels[i]), taxtar), i, 0);
        tl->addWidget(m_fee[i], i, 1);
    }
    m_pages->addTab(taxtar, QStringLiteral("Taxtar"));

    auto *serfr = new QWidget;
    serfr->setObjectName(QString::fromUtf8("Serfraedigreinar"));
    auto *sl = new QVBoxLayout(serfr);
    auto *intro = new QLabel(QString::fromUtf8("Þessi aðgerð leyfir sérfræðiálag SÍ hjá sérfæðingum í:"), serfr);
    intro->setWordWrap(true);
    sl->addWidget(intro);
    for (int i = 0; i < kSerfraedigreinar; ++i) {
        m_serfr[i] = new QCheckBox(serfraedigreinHeiti(i), serfr);
        // Object names run serfrA, serfrB and so on, one letter per index.
        m_serfr[i]->setObjectName(QStringLiteral("serfr") + QChar(QLatin1Char(char('A' + i))));
        sl->addWidget(m_serfr[i]);
    }
    m_pages->addTab(serfr, QString::fromUtf8("Sérfræðigreinar"));

    auto *radherra = new QWidget;
    radherra->setObjectName(QStringLiteral("Radherra"));
    auto *rl = new QGridLayout(radherra);
    m_feeR = field(radherra, "FeeR", 11);
    m_feeR->setAlignment(Qt::AlignRight);
    rl->addWidget(new QLabel(QString::fromUtf8("Ráðherrataxti:"), radherra), 0, 0);
    rl->addWidget(m_feeR, 0, 1);
    auto *note
        = new QLabel(QString::fromUtf8("Ráðherrataxtinn er notaður til að reikna greiðsluhluta sjúklings"), radherra);
    note->setWordWrap(true);
    rl->addWidget(note, 1, 0, 1, 2);
    m_pages->addTab(radherra, QString::fromUtf8("Ráðherra"));
    // The Ráðherra tab is hidden, yet its fee is still loaded by syna and saved by lesaGlugga as
    // the fourth fee.
    m_pages->setTabVisible(2, false);

    m_eyda = button(this, "B_eyda", QString::fromUtf8("Eyða"));
    m_saekja = button(this, "B_saekja", QString::fromUtf8("Sækja"));
    m_geyma = button(this, "B_geyma", QString::fromUtf8("Geyma"));
    m_prenta = button(this, "B_prenta", QString::fromUtf8("Prenta..."));
    // Nothing can be saved or deleted until a number has been looked up.
    m_eyda->setEnabled(false);
    m_geyma->setEnabled(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QString::fromUtf8("Númer"), this), 0, 0);
    grid->addWidget(m_num, 0, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("SÍ-Númer"), this), 0, 2);
    grid->addWidget(m_trnum, 0, 3);
    grid->addWidget(new QLabel(QString::fromUtf8("Áhrif"), this), 1, 0);
    grid->addWidget(m_effectField, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QString::fromUtf8("Lýsing"), this), 2, 0);
    grid->addWidget(m_texti, 2, 1, 1, 3);
    grid->addWidget(m_skodun, 3, 1);
    grid->addWidget(m_innkollun, 3, 2);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : { m_eyda, m_saekja, m_geyma, m_prenta })
        buttons->addWidget(b);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addWidget(atype);
    main->addWidget(m_pages);
    main->addLayout(buttons);
    // The dialog takes exactly the size its layout needs and cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    buildMenu();
    // Starts the effect field empty, matching a blank form.
    setEffectKodi(0);

    m_num->installEventFilter(this);
    m_trnum->installEventFilter(this);
    m_effectField->installEventFilter(this);
    connect(m_saekja, &QPushButton::clicked, this, &TAdgForm::saekja);
    connect(m_geyma, &QPushButton::clicked, this, [this] { geyma(); });
    connect(m_eyda, &QPushButton::clicked, this, &TAdgForm::eyda);
    connect(m_prenta, &QPushButton::clicked, this, [this] { prenta(); });

    restoreWindowPlacement(this, QString::fromUtf8("Aðgerðaskrá"));
}

void TAdgForm::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("effectMenu"));
    // Each action keeps its code in data() and an object name "effect_<code>"; triggering it only
    // sets the code and the field text.
    auto add = [this](QMenu *menu, const QString &caption, int code) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QStringLiteral("effect_%1").arg(code));
        a->setData(code);
        connect(a, &QAction::triggered, this, [this, code] { setEffectKodi(code); });
    };
    // Submenus are always added to the top menu, so the menu is two levels deep at most.
    auto sub = [this](const QString &caption) { return m_menu->addMenu(caption); };
    auto u = [](const char *s) { return QString::fromUtf8(s); };

    add(m_menu, u("Engin áhrif"), 0);
    QMenu *fyll = sub(u("Fyllingar"));
    add(fyll, u("composit"), 258);
    add(fyll, u("silfur"), 259);
    add(fyll, u("sement"), 260);
    add(fyll, u("gull"), 261);
    add(fyll, u("postulin"), 262);
    add(fyll, u("glassionomer"), 263);
    add(fyll, u("skoru"), 264);
    add(m_menu, u("Rótfyllingar"), 513);
    QMenu *stifti = sub(u("Stifti"));
    add(stifti, u("Gullstifti"), 514);
    add(stifti, u("AgPd-stifti"), 515);
    add(stifti, u("Titanstifti"), 516);
    add(stifti, u("Stálstifti"), 517);
    QMenu *gull = sub(u("Gull"));
    add(gull, u("heilkróna"), 771);
    add(gull, u("facettu"), 772);
    add(gull, u("pontic"), 775);
    add(gull, u("svifliður"), 776);
    QMenu *kronur = sub(u("Krónur"));
    add(kronur, u("3/4 króna"), 773);
    add(kronur, u("4/5 króna"), 774);
    add(kronur, u("jacket króna"), 777);
    add(kronur, u("post/málm"), 778);
    add(kronur, u("Plastkróna"), 783);
    add(kronur, u("Stálkróna"), 784);
    QMenu *agpd = sub(u("AgPd"));
    add(agpd, u("heilkróna"), 779);
    add(agpd, u("facettu"), 780);
    add(agpd, u("pontic"), 781);
    add(agpd, u("svifliður"), 782);
    add(m_menu, u("Ætibrú"), 785);
    QMenu *part = sub(u("Partgómur"));
    add(part, u("Plast"), 786);
    add(part, u("Postulín"), 787);
    QMenu *efri = sub(u("Efri gómur"));
    add(efri, u("Plast"), 1032);
    add(efri, u("Postulín"), 1033);
    QMenu *nedri = sub(u("Neðri gómur"));
    add(nedri, u("Plast"), 1034);
    add(nedri, u("Postulín"), 1035);
    add(m_menu, u("Ígræðsla"), 788);
    add(m_menu, u("Tanntaka"), 769);
    QMenu *merki = sub(u("Merki"));
    add(merki, u("Skoryfylla?"), 801);
    add(merki, u("Tönn fer!"), 802);
    add(merki, u("Perio?"), 803);
    add(merki, u("Fylling lekur"), 804);
    // Three more marker entries, "Merki 5" to "Merki 7", with codes 805 to 807.
    for (int k = 5; k <= 7; ++k)
        add(merki, u("Merki %1").arg(k), 800 + k);
}

void TAdgForm::setEffectKodi(int code)
{
    m_effect = code;
    // Code 0 means no effect and shows an empty field without asking the store.
    const QString name = code == 0 ? QString() : m_skra.effectHeiti(code);
    // A code the store has no name for shows as its number, so a code of 9999 with no name
    // displays "9999".
    m_effectField->setText(name.isEmpty() && code != 0 ? QString::number(code) : name);
}

bool TAdgForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_effectField && event->type() == QEvent::MouseButtonPress) {
        // Opens at the field's lower-left corner. The press is consumed, so the read-only field
        // does not take it as a cursor click.
        m_menu->popup(m_effectField->mapToGlobal(QPoint(0, m_effectField->height())));
        return true;
    }
    // Enter in either field looks up by the text of the number field, even when pressed in the
    // SÍ-number field.
    if ((watched == m_num || watched == m_trnum) && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Focus moves on only for a found record; for a new number it stays put so the entry
            // can be corrected or completed.
            if (fletta())
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Brings the form back to the blank state built in the constructor, with both Geyma and Eyða
// disabled.
void TAdgForm::hreinsa()
{
    for (QLineEdit *e : { m_num, m_trnum, m_texti, m_fee[0], m_fee[1], m_fee[2], m_feeR })
        e->clear();
    setEffectKodi(0);
    m_innkollun->setChecked(false);
    m_skodun->setChecked(false);
    for (QCheckBox *c : m_serfr)
        c->setChecked(false);
    m_atype->button(0)->setChecked(true);
    m_geyma->setEnabled(false);
    m_eyda->setEnabled(false);
}

void TAdgForm::syna(const Adgerd &a)
{
    m_num->setText(a.num);
    m_trnum->setText(a.trnum);
    m_texti->setText(a.description);
    setEffectKodi(a.effect);
    // A type stored above 2 has no radio button and is shown as the first type.
    m_atype->button(a.tegund() <= 2 ? a.tegund() : 0)->setChecked(true);
    m_innkollun->setChecked(a.innkollun());
    m_skodun->setChecked(a.skodun());
    for (int i = 0; i < kSerfraedigreinar; ++i)
        m_serfr[i]->setChecked(a.serfr(i));
    // Fees are shown as plain numbers with no thousands separators; lesaGlugga parses them back
    // with Kronur_from_text.
    m_fee[0]->setText(QString::number(a.fee0));
    m_fee[1]->setText(QString::number(a.fee1));
    m_fee[2]->setText(QString::number(a.fee2));
    m_feeR->setText(QString::number(a.radherra));
}

bool TAdgForm::fletta()
{
    const QString num = m_num->text().trimmed();
    // An empty number clears the whole form and reports "not found".
    if (num.isEmpty()) {
        hreinsa();
        return false;
    }
    Adgerd a;
    if (m_skra.finnaAdgerd(num, &a)) {
        syna(a);
        m_geyma->setEnabled(true);
        m_eyda->setEnabled(true);
        return true;
    }
    // A new number: Geyma creates it and Eyða stays off. Only the type is reset; the other fields
    // keep what they showed, so a looked-up record can serve as a template for a new one.
    m_geyma->setEnabled(true);
    m_eyda->setEnabled(false);
    m_atype->button(0)->setChecked(true);
    return false;
}

void TAdgForm::saekja()
{
    // An empty number just clears the form; only a non-empty number with no record gives the
    // error.
    if (!fletta() && !m_num->text().trimmed().isEmpty())
        Show_error(QString::fromUtf8("Aðgerð er ekki til á skrá!"));
}

Adgerd TAdgForm::lesaGlugga(bool *ok)
{
    Adgerd a;
    a.num = m_num->text().trimmed();
    a.trnum = m_trnum->text().trimmed();
    a.effect = m_effect;
    a.description = m_texti->text();
    QList<bool> serfr;
    for (QCheckBox *c : m_serfr)
        serfr.append(c->isChecked());
    // checkedId is -1 when no radio button is checked, and that is stored as type 0.
    a.flags = adgerdFlags(qMax(0, m_atype->checkedId()), m_innkollun->isChecked(), m_skodun->isChecked(), serfr);
    *ok = true;
    // Prices are typed the Icelandic way ("16.900"); a text that could be meant otherwise is refused.
    QLineEdit *fields[4] = { m_fee[0], m_fee[1], m_fee[2], m_feeR };
    const char *labels[4] = { "Almennt", "SÍ-taxti", "Sérkjör", "Ráðherrataxti" };
    for (int c = 0; c < 4; ++c) {
        const QString text = fields[c]->text().trimmed();
        // An empty price counts as 0 instead of an error.
        const Result<qint32> v = text.isEmpty() ? Result<qint32>(0) : Kronur_from_text(text);
        if (!v) {
            *ok = false;
            // The first three prices are on the Taxtar page, which is shown so the focused field
            // is visible. The fourth is on the Ráðherra tab.
            if (c < 3)
                m_pages->setCurrentIndex(0); // the page "Taxtar"
            fields[c]->setFocus();
            Show_error(QString::fromUtf8(labels[c]) + QStringLiteral(": ") + v.error());
            // Returns at the first bad price with ok false; the returned record is only partly
            // filled and must not be saved.
            return a;
        }
        // Index c runs 0..3 in the order Almennt, SÍ-taxti, Sérkjör, Ráðherrataxti, matching the
        // fields array.
        a.setFee(c, *v);
    }
    return a;
}

bool TAdgForm::geyma()
{
    // An empty number refuses silently, with no message.
    if (m_num->text().trimmed().isEmpty())
        return false;
    bool ok = false;
    const Adgerd a = lesaGlugga(&ok);
    if (!ok)
        return false;
    QString err;
    if (!m_skra.geyma(a, &err)) {
        Show_error(QString::fromUtf8("Ekki tókst að geyma aðgerðina.\r\n") + err);
        return false;
    }
    // After a save the record exists, so deleting becomes possible, and focus returns to the
    // number for the next entry.
    m_eyda->setEnabled(true);
    m_num->setFocus();
    return true;
}

void TAdgForm::eyda()
{
    const QString num = m_num->text().trimmed();
    // Deletion needs a number that is on file; otherwise nothing happens and no message is shown.
    if (num.isEmpty() || !m_skra.finnaAdgerd(num))
        return;
    // Any answer but WarnOk cancels the deletion.
    if (prompts().warn(WarnKind::Plain, QString::fromUtf8("Eyða aðgerðarnúmeri :") + num, QString(), nullptr) != WarnOk)
        return;
    QString err;
    if (!m_skra.eyda(num, &err)) {
        Show_error(err);
        return;
    }
    // The deleted record's data is cleared from the form, which also disables both buttons again.
    hreinsa();
}

bool TAdgForm::prenta()
{
    const AdgerdaTengingar &h = adgerdaTengingar();
    // Printing depends on the prentun hook being set; without it the user is told and nothing is
    // read.
    if (!h.prentun) {
        Show_error(QString::fromUtf8("Prentun er ekki tiltæk."));
        return false;
    }
    QList<Adgerd> rows;
    QString err;
    if (!m_skra.allar(&rows, &err)) {
        Show_error(err);
        return false;
    }
    const QString heading = h.stofuHeiti ? h.stofuHeiti() : QString();
    // Without the page-length hook, pages are 66 lines long, and the heading is empty without the
    // stofuHeiti hook. The pages carry today's date.
    const int pageLength = h.sidulengd ? h.sidulengd() : 66;
    return h.prentun(QString::fromUtf8("Útprentun á aðgerðaskrá"),
        adgerdaskraSidur(rows, heading, Day_text(Day_today()), pageLength));
}

} // namespace glimra
