/*
 * The card's line-entry dialog. It builds the form and keeps the line's kind, fee class and tooth
 * in m_working as fields are left. When the number field is left, the procedure is looked up
 * through CardController; then price, surcharge and total are worked out with reiknaEntry. Enter
 * and focus-out reach eventFilter, which runs the rule of the field being left and then moveOn to
 * the next enabled, visible field. prepare must reset the look-up state before each use (nyr,
 * lesa, Insert). geyma runs the pending rule, recompute, checkinput and lineToStore, then either
 * stores through storeLines or, in batch mode, hands the line back to Insert.
 */
#include "card/ui/tkortinn.h"

#include "card/cardhooks.h"
#include "card/cardrules.h"
#include "card/ui/cardcontroller.h"
#include "card/ui/tadgbrowsef.h"
#include "chart/tooth/opentanngardur.h"
#include "chart/tooth/toothactions.h"
#include "chart/tooth/toothtext.h"
#include "chart/toothui/tannstaekkun.h"
#include "foundation/dates.h"
#include "foundation/eventlog.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "foundation/ui/windowplacement.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace glimra {

namespace {
// The letter of a place of the enlarged tooth (the chart's letters read backwards: in root mode
// M, O, D name the roots); none for a place no letter names.
QChar letterOfPlace(int place, bool rootMode)
{
    // Letters are tried in the order "MODLBCR" and the first whose place matches wins, so if two
    // letters share a place the earlier one is returned.
    for (const QChar c : QStringLiteral("MODLBCR"))
        if (stadurStafs(c, rootMode) == place)
            return c;
    // A default QChar is null; the placeClicked handler treats it as no letter and beeps.
    return {};
}

// The literals hold Icelandic letters such as þ and í, so they are read as UTF-8, not Latin-1.
QString tr8(const char *s) { return QString::fromUtf8(s); }

QLineEdit *lineEdit(QWidget *parent, const char *name, int chars, int maxLength = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A maxLength of 0 leaves Qt's own length limit in place.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    // The minimum width fits the given number of digits plus 12 pixels of room. For example, Dags
    // with 11 is as wide as "00000000000" plus 12.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 12);
    return e;
}

QString moneyField(qint32 v) { return Money_text(v); }

} // namespace

TKortInn::TKortInn(CardController &card, QWidget *parent) : QDialog(parent), m_card(card)
{
    build();
    restoreWindowPlacement(this, QStringLiteral("KortInn"));
}

void TKortInn::build()
{
    setObjectName(QStringLiteral("TKortInn"));
    setWindowTitle(tr8("Innsláttur í kort"));
    // Window-modal: while shown, it blocks input to its parent window but not to the rest of the
    // application.
    setWindowModality(Qt::WindowModal);

    m_dags = lineEdit(this, "Dags", 11);
    m_numer = lineEdit(this, "Numer", 10, kNumberWidth);
    m_texti = lineEdit(this, "Texti", 31, kTextWidth);
    m_tonn = lineEdit(this, "Tonn", 3, 2);
    m_fletir = lineEdit(this, "Fletir", 6, 8);
    m_fj = lineEdit(this, "Fj", 4);
    m_verd = lineEdit(this, "Verd", 11);
    m_pros = lineEdit(this, "pros", 3, 3);
    // The 0–999 range matches the three-character limit set just above.
    m_pros->setValidator(new QIntValidator(0, 999, m_pros));
    m_alag = lineEdit(this, "alag", 9);
    // The surcharge and total are only written by recompute and lesa; with NoFocus, Tab skips
    // them, and moveOn's list leaves them out.
    m_alag->setReadOnly(true);
    m_alag->setFocusPolicy(Qt::NoFocus);
    m_alls = lineEdit(this, "Alls", 11);
    m_alls->setReadOnly(true);
    m_alls->setFocusPolicy(Qt::NoFocus);
    for (QLineEdit *e : { m_fj, m_verd, m_pros, m_alag, m_alls })
        e->setAlignment(Qt::AlignRight);
    m_skyring = new QLabel(this);
    m_skyring->setObjectName(QStringLiteral("Skyring"));
    m_skyring->setWordWrap(true);
    m_skyring->setStyleSheet(QStringLiteral("color: #800000"));
    m_laeknir = new QComboBox(this);
    m_laeknir->setObjectName(QStringLiteral("Laeknir"));
    // The chart's enlarged tooth: a click on a surface (or, for a root effect, a root) gives its
    // letter to the surfaces box; a letter typed on it counts as typed into the box.
    m_picture = new TannStaekkun(this);
    m_picture->setObjectName(QStringLiteral("TannStaekkun"));
    connect(m_picture, &TannStaekkun::placeClicked, this, [this](int place) {
        // The same root-mode test as in surfaceKey; in root mode only M, O and D can come back as
        // usable letters.
        const QChar letter = letterOfPlace(place, (m_effect & 0xF00) == 512);
        // When the surfaces box is disabled, a click is ignored silently; surfaceKey would return
        // false there too, and the isEnabled check keeps that from beeping.
        if (m_fletir->isEnabled() && (letter.isNull() || !surfaceKey(letter)))
            QApplication::beep();
    });
    connect(m_picture, &TannStaekkun::letterTyped, this, [this](QChar c) {
        if (m_fletir->isEnabled() && !surfaceKey(c))
            QApplication::beep();
    });

    m_gjald = new QButtonGroup(this);
    auto *gjaldBox = new QGroupBox(tr8("Gjaldflokkur"), this);
    gjaldBox->setObjectName(QStringLiteral("Gjaldflokkur"));
    auto *gl = new QVBoxLayout(gjaldBox);
    const char *classes[] = { "&Almennt", "S&Í-almennt", "Sér&kjör", "SÍ-&barnataxti" };
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(tr8(classes[i]), gjaldBox);
        r->setObjectName(QStringLiteral("gjald%1").arg(i));
        // The button id is the fee class, 0 to 3, the same number kept in m_working's fee-class
        // bits and returned by feeClass().
        m_gjald->addButton(r, i);
        gl->addWidget(r);
    }
    // idClicked comes only from user clicks, so setChecked in prepare, lesa and choosePractitioner
    // does not run chooseFeeClass by itself.
    connect(m_gjald, &QButtonGroup::idClicked, this, &TKortInn::chooseFeeClass);
    // activated fires only on a user's choice; setCurrentIndex in prepare and lesa does not run
    // the practitioner rule, so prepare calls it directly when asked.
    connect(m_laeknir, &QComboBox::activated, this, &TKortInn::choosePractitioner);

    m_geyma = new QPushButton(tr8("&Geyma"), this);
    m_geyma->setObjectName(QStringLiteral("B_geyma"));
    m_haetta = new QPushButton(tr8("Hætta við"), this);
    m_haetta->setObjectName(QStringLiteral("B_haetta"));
    m_sipart = new QPushButton(tr8("Þátttaka SÍ"), this);
    m_sipart->setObjectName(QStringLiteral("B_sipart"));
    m_adgerdir = new QPushButton(tr8("Aðgerðir ..."), this);
    m_adgerdir->setObjectName(QStringLiteral("B_adgerdir"));
    m_adgerdir->setToolTip(tr8("Velja aðgerð af lista (F4)"));
    m_adgerdir->setFocusPolicy(Qt::NoFocus);
    // With autoDefault off, Enter in a field never clicks a button; Enter goes only through
    // eventFilter and keyPressEvent.
    m_geyma->setAutoDefault(false);
    m_haetta->setAutoDefault(false);
    m_sipart->setAutoDefault(false);
    // The lambda drops geyma's bool, which clicked cannot take.
    connect(m_geyma, &QPushButton::clicked, this, [this] { geyma(); });
    connect(m_haetta, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_sipart, &QPushButton::clicked, this, &TKortInn::participation);
    connect(m_adgerdir, &QPushButton::clicked, this, &TKortInn::openPickList);

    m_alagPanel = new QWidget(this);
    m_alagPanel->setObjectName(QStringLiteral("AlagPanel"));
    auto *al = new QHBoxLayout(m_alagPanel);
    al->setContentsMargins(0, 0, 0, 0);
    auto *alagLabel = new QLabel(tr8("Ál&ag %"), m_alagPanel);
    alagLabel->setBuddy(m_pros);
    al->addWidget(alagLabel);
    al->addWidget(m_pros);
    al->addWidget(m_alag);

    auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(tr8(text), this);
        // The buddy lets the label's &-letter move focus to its field.
        l->setBuddy(buddy);
        return l;
    };
    auto *g = new QGridLayout;
    int r = 0;
    g->addWidget(label("&Dags.", m_dags), r, 0);
    g->addWidget(m_dags, r, 1);
    g->addWidget(label("Aðg&erð", m_numer), r, 2);
    auto *numRow = new QHBoxLayout;
    numRow->addWidget(m_numer);
    numRow->addWidget(m_adgerdir);
    g->addLayout(numRow, r++, 3);
    g->addWidget(m_skyring, r++, 0, 1, 4);
    g->addWidget(label("&Texti", m_texti), r, 0);
    g->addWidget(m_texti, r++, 1, 1, 3);
    g->addWidget(label("T&önn", m_tonn), r, 0);
    g->addWidget(m_tonn, r, 1);
    g->addWidget(label("&Fletir", m_fletir), r, 2);
    g->addWidget(m_fletir, r++, 3);
    g->addWidget(label("Fj&öldi", m_fj), r, 0);
    g->addWidget(m_fj, r, 1);
    g->addWidget(label("&Verð", m_verd), r, 2);
    g->addWidget(m_verd, r++, 3);
    g->addWidget(m_alagPanel, r++, 0, 1, 4);
    g->addWidget(label("Alls", m_alls), r, 2);
    g->addWidget(m_alls, r++, 3);
    g->addWidget(label("Tann&læknir", m_laeknir), r, 0);
    g->addWidget(m_laeknir, r++, 1, 1, 3);

    auto *right = new QVBoxLayout;
    right->addWidget(m_picture, 0, Qt::AlignHCenter);
    right->addWidget(gjaldBox);
    right->addStretch(1);

    auto *top = new QHBoxLayout;
    top->addLayout(g, 1);
    top->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_sipart);
    buttons->addStretch(1);
    buttons->addWidget(m_geyma);
    buttons->addWidget(m_haetta);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(buttons);

    // The filter sees the fields that take Enter, plus m_geyma so that Enter on it stores;
    // m_haetta has no filter.
    for (QWidget *w : { static_cast<QWidget *>(m_dags), static_cast<QWidget *>(m_numer),
             static_cast<QWidget *>(m_texti), static_cast<QWidget *>(m_tonn), static_cast<QWidget *>(m_fletir),
             static_cast<QWidget *>(m_fj), static_cast<QWidget *>(m_verd), static_cast<QWidget *>(m_pros),
             static_cast<QWidget *>(m_laeknir), static_cast<QWidget *>(m_geyma) })
        w->installEventFilter(this);
    // This order is the same as moveOn's list, so Tab and Enter walk the fields alike, with the
    // text field after the percent.
    setTabOrder(m_dags, m_numer);
    setTabOrder(m_numer, m_tonn);
    setTabOrder(m_tonn, m_fletir);
    setTabOrder(m_fletir, m_fj);
    setTabOrder(m_fj, m_verd);
    setTabOrder(m_verd, m_pros);
    setTabOrder(m_pros, m_texti);
    setTabOrder(m_texti, m_laeknir);
    setTabOrder(m_laeknir, m_geyma);
    setTabOrder(m_geyma, m_haetta);
}

QLineEdit *TKortInn::field(const char *objectName) const
{
    // Returns null for a name that no line edit has.
    return findChild<QLineEdit *>(QString::fromLatin1(objectName));
}

// checkedId is -1 when no button is checked, and qMax turns that into class 0; likewise an empty
// practitioner box gives index 0 below.
int TKortInn::feeClass() const { return qMax(0, m_gjald->checkedId()); }
int TKortInn::practitioner() const { return qMax(0, m_laeknir->currentIndex()); }

// ---- Preparing -----------------------------------------------------------------------------------

void TKortInn::prepare(bool practitionerRule)
{
    // The practitioner box keeps its entry between lines; its entries follow the settings.
    const int keep = m_laeknir->currentIndex();
    m_card.fillPractitionerBox(m_laeknir);
    // After the refill, the kept index is used only if it still exists; otherwise entry 0 is
    // chosen.
    m_laeknir->setCurrentIndex(keep >= 0 && keep < m_laeknir->count() ? keep : 0);

    for (QLineEdit *e : { m_dags, m_numer, m_tonn, m_fletir, m_texti, m_verd, m_pros, m_alag, m_alls, m_fj })
        e->clear();
    m_skyring->clear();
    m_effect = 0;
    m_examination = false;
    m_lookupDone = false;
    m_alagLeyft = false;
    m_keepSurcharge = false;
    m_lookedUp.clear();
    m_lookedUpClass = -1;
    m_toothLeft.clear();
    // Cleared to a default line so that a new line stores nothing left over from a line read
    // earlier.
    m_loaded = RecLine();
    const int patientClass = m_card.patientFeeClass();
    // The working flags start with the patient's class (masked to 0–3, matching the four buttons)
    // and kEnginTonn in the tooth bits; the kind bits stay 0 until a look-up.
    m_working
        = (quint32(patientClass & 3) << kortflags::feeClassShift) | (quint32(kEnginTonn) << kortflags::toothShift);
    m_picture->clearTooth();
    // The tooth field stays disabled until numberLeave finds the number or lesa reads a line.
    m_tonn->setEnabled(false);
    m_fletir->setEnabled(false);
    m_alagPanel->setVisible(false);
    m_dags->setText(Day_text(Day_today()));
    // button() returns null for an id with no button.
    if (QAbstractButton *b = m_gjald->button(patientClass & 3))
        b->setChecked(true);
    // This may change the fee class through chooseFeeClass; the number field is empty by now, so
    // no look-up follows.
    if (practitionerRule)
        choosePractitioner(m_laeknir->currentIndex());
}

void TKortInn::nyr()
{
    m_batch = false;
    m_isNew = true;
    // m_isNew is set before prepare, which does not touch it.
    prepare(true);
    show();
    raise();
    activateWindow();
    m_numer->setFocus();
}

void TKortInn::lesa(int num)
{
    const int row = m_card.kort().rowOf(num);
    // A number not on the card leaves the dialog as it was, unshown.
    if (row < 0)
        return;
    m_batch = false;
    prepare(false);
    m_isNew = false;
    const Kortalina &k = m_card.kort().line(row);
    m_loaded = k.rec;
    const RecLine &l = k.rec;
    m_numer->setText(l.number);
    m_texti->setText(l.text);
    m_dags->setText(Day_text(l.rdate));
    m_tonn->setText(k.tooth);
    // Set to the loaded tooth, so leaving the tooth field unchanged does not parse it again.
    m_toothLeft = k.tooth;
    m_fletir->setText(k.surfaces);
    // The stored flags replace the ones prepare built.
    m_working = l.flags;
    m_effect = l.effect;
    m_pros->setText(QString::number(l.TRalagpr()));
    // A line that has a surcharge was allowed one: the panel shows it again until a new look-up.
    m_alagLeyft = l.TRalagpr() != 0;
    m_keepSurcharge = m_alagLeyft;
    m_alls->setText(moneyField(l.rsum));
    const int q = l.marg();
    m_fj->setText(q != 0 ? QString::number(q) : QString());
    if (q != 0) {
        const qint32 a = k.surcharge;
        // The unit price is worked back as (total − surcharge) / quantity, in 64 bits so the
        // subtraction cannot overflow. For example, total 11000, surcharge 1000 and quantity 2
        // give 5000. When the total is smaller in size than the surcharge, the price is 0.
        const qint32 u = (qAbs(qint64(l.rsum)) < qAbs(qint64(a))) ? 0 : qint32((qint64(l.rsum) - a) / q);
        m_verd->setText(moneyField(u));
        m_alag->setText(moneyField(a));
    }
    const int p = practitionerOf(l.flags, m_card.settings().laeknBits);
    // An index past the box falls to entry 0; setCurrentIndex does not run the practitioner rule
    // here.
    m_laeknir->setCurrentIndex(p < m_laeknir->count() ? p : 0);
    if (QAbstractButton *b = m_gjald->button(l.feeClass()))
        b->setChecked(true);
    // The number and class are marked as looked up, so leaving the number field unchanged keeps
    // the stored text and price rather than reloading them from the register.
    m_lookedUp = l.number.trimmed();
    m_lookedUpClass = l.feeClass();
    m_lookupDone = true;
    m_examination = false;
    m_tonn->setEnabled(true);
    // Shown only if the line had a surcharge; m_keepSurcharge keeps it through recompute until a
    // new look-up.
    m_alagPanel->setVisible(m_alagLeyft);
    updateSurfaces();
    show();
    raise();
    activateWindow();
    m_numer->setFocus();
}

// ---- The fields ------------------------------------------------------------------------------------

void TKortInn::chooseFeeClass(int c)
{
    // Only the fee-class bits are replaced; kind and tooth stay.
    m_working = (m_working & ~kortflags::feeClassMask) | (quint32(c & 3) << kortflags::feeClassShift);
    // the look-up again, for the number in the field and this class
    m_lookedUpClass = -1;
    // Because m_lookedUpClass is -1, numberLeave cannot skip, so the price and percent follow the
    // new class. Even a loaded line's text and price are then reloaded from the register.
    if (!m_numer->text().trimmed().isEmpty())
        numberLeave(false);
}

void TKortInn::choosePractitioner(int index)
{
    const int c = feeClassAfterPractitioner(feeClass(), index, m_card.specialTerms(index));
    // Only a class different from the current one is applied: both the button and chooseFeeClass
    // are set, since setChecked alone would not run the look-up.
    if (c != feeClass()) {
        if (QAbstractButton *b = m_gjald->button(c))
            b->setChecked(true);
        chooseFeeClass(c);
    }
}

void TKortInn::numberLeave(bool next)
{
    const QString num = m_numer->text().trimmed();
    // The same number and class have already been looked up, so nothing is reloaded; with next,
    // focus still moves on.
    if (m_lookupDone && num == m_lookedUp && feeClass() == m_lookedUpClass) {
        if (next)
            moveOn(m_numer);
        return;
    }
    m_skyring->clear();
    if (num.isEmpty()) {
        // Cleared so that missingItems reports the number when storing.
        m_lookupDone = false;
        return;
    }
    const std::optional<AdgerdVerd> v = m_card.lookup(num, feeClass());
    if (!v) {
        // The earlier field values stay; no message is shown here, and Insert relies on that to
        // skip the number silently.
        m_lookupDone = false;
        return;
    }
    m_texti->setText(v->texti.left(kTextWidth));
    m_verd->setText(moneyField(v->verd));
    // The class default is used unless the class is 1 or 3 and the procedure has its own percent.
    // For example, class 0 uses the default even when sfProsenta is set.
    int pct = m_card.defaultSurcharge(feeClass());
    if ((feeClass() == 1 || feeClass() == 3) && v->sfProsenta)
        pct = *v->sfProsenta;
    m_pros->setText(QString::number(pct));
    m_working = (m_working & ~kortflags::kindMask) | (quint32(v->tegund & 3) << kortflags::kindShift);
    m_examination = v->skodun;
    m_alagLeyft = v->alagLeyft;
    // A new look-up drops a reopened line's kept surcharge; from here the register's alagLeyft
    // alone decides.
    m_keepSurcharge = false;
    m_effect = v->effect;
    m_skyring->setText(v->skyring);
    // Order matters: updateSurfaces needs the new m_effect, and recompute needs the new price,
    // percent and m_alagLeyft.
    m_tonn->setEnabled(true);
    updateSurfaces();
    recompute();
    m_lookupDone = true;
    m_lookedUp = num;
    m_lookedUpClass = feeClass();
    if (next)
        moveOn(m_numer);
}

void TKortInn::updateSurfaces()
{
    const bool on = takesSurfaces(m_effect);
    m_fletir->setEnabled(on);
    // Cleared so that a procedure without surfaces does not store letters typed for an earlier
    // one.
    if (!on)
        m_fletir->clear();
    const int tooth = (m_working & kortflags::toothMask) >> kortflags::toothShift;
    // A tooth value of kTennur or more has no picture.
    if (!on || tooth >= kTennur) {
        m_picture->clearTooth();
        return;
    }
    // The tooth as the chart holds it, with the line's effect on the surfaces typed so far.
    const OpinnTanngardur &open = opinnTanngardur();
    Tanngardur g;
    // The chart's tooth is copied only when the open chart belongs to this patient; otherwise the
    // effect is drawn on an empty Tanngardur.
    if (open.opinn() && open.punique() == m_card.punique())
        g.setTonn(tooth, open.tennur().tonn(tooth));
    updatetanngard(g, m_effect, tooth, quint8(fletir_bitar(m_fletir->text())));
    m_picture->setTooth(tooth, g.tonn(tooth));
}

void TKortInn::toothLeave(bool next)
{
    const QString text = m_tonn->text().trimmed();
    if (text == m_toothLeft) {
        if (next)
            moveOn(m_tonn);
        return;
    }
    // Rejected text beeps and leaves m_working and focus as they were.
    if (!toothAccepted(text, m_effect)) {
        QApplication::beep();
        return;
    }
    m_working = (m_working & ~kortflags::toothMask) | (quint32(toothValue(text)) << kortflags::toothShift);
    // Recorded so that the focus-out rule does not run this again for the same text.
    m_toothLeft = text;
    updateSurfaces();
    if (next)
        moveOn(m_tonn);
}

bool TKortInn::surfaceKey(QChar letter)
{
    const QChar c = letter.toUpper();
    const bool root = (m_effect & 0xF00) == 512;
    // In root mode only M, O and D are surfaces.
    const QString allowed = root ? QStringLiteral("MOD") : QStringLiteral("MODLBCR");
    if (!m_fletir->isEnabled() || !allowed.contains(c))
        return false;
    // The letter is toggled: the lowercase 'r' root mark is stripped, the letter is added or
    // removed, and 'r' is put back in root mode while letters remain. For example, "rMO" with o
    // gives "rM"; with m after that, the field is cleared. An uppercase R is a surface letter, not
    // the mark.
    QString letters = m_fletir->text();
    letters.remove(QLatin1Char('r'));
    if (letters.contains(c))
        letters.remove(c);
    else
        letters += c;
    m_fletir->setText(letters.isEmpty() ? QString() : (root ? QStringLiteral("r") : QString()) + letters);
    updateSurfaces();
    return true;
}

void TKortInn::recompute()
{
    // The panel shows when the procedure allows a surcharge and the class has a default surcharge
    // or is class 3, or when a reopened line's surcharge is kept.
    const bool shown = m_alagLeyft && (m_card.defaultSurcharge(feeClass()) != 0 || feeClass() == 3);
    m_alagPanel->setVisible(shown || m_keepSurcharge);
    // isVisibleTo works while the dialog itself is hidden, as in Insert's unseen path; a hidden
    // panel forces 0 percent, so no surcharge enters the total.
    if (!m_alagPanel->isVisibleTo(this))
        m_pros->setText(QStringLiteral("0"));
    const Result<EntryTotals> t = reiknaEntry({ m_verd->text(), m_fj->text(), m_pros->text() });
    // When the entry is invalid, both computed fields are cleared rather than left showing old
    // sums.
    if (!t) {
        m_alag->clear();
        m_alls->clear();
        return;
    }
    m_alag->setText(moneyField(t->surcharge));
    m_alls->setText(moneyField(t->total));
}

bool TKortInn::dateOk(int *day)
{
    const QString text = m_dags->text().trimmed();
    // The date text is read one way, then the other as a fallback; only a positive day counts as
    // valid.
    int d = Day_from_text(text);
    if (d <= 0) {
        const Result<int> r = Day_from_day_text(text);
        d = r ? *r : -1;
    }
    if (d <= 0)
        return false;
    // A null day only checks the date.
    if (day)
        *day = d;
    return true;
}

void TKortInn::moveOn(QWidget *from)
{
    const QList<QWidget *> order
        = { m_dags, m_numer, m_tonn, m_fletir, m_fj, m_verd, m_pros, m_texti, m_laeknir, m_geyma };
    int i = int(order.indexOf(from));
    for (++i; i < order.size(); ++i) {
        QWidget *w = order[i];
        // Disabled fields (tooth before a look-up, surfaces without an effect) and hidden ones
        // (the percent without its panel) are skipped; past m_geyma, focus stays where it is.
        if (w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus();
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->selectAll();
            return;
        }
    }
}

// ---- Keys --------------------------------------------------------------------------------------------

void TKortInn::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Enter stores from widgets the filter does not watch.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & Qt::ControlModifier)) {
        geyma();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return; // Enter never closes the window by itself
    QDialog::keyPressEvent(event);
}

bool TKortInn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Checked first, so Ctrl+Enter stores even from the surfaces field.
        if (enter && (k->modifiers() & Qt::ControlModifier)) {
            geyma();
            return true;
        }
        if (watched == m_numer && k->key() == Qt::Key_F4) {
            openPickList();
            return true;
        }
        // The surfaces field is never typed into directly: printable keys toggle letters,
        // Backspace and Delete beep because a letter is removed by typing it again, Enter moves
        // on, Tab and Esc pass through.
        if (watched == m_fletir) {
            if (enter) {
                moveOn(m_fletir);
                return true;
            }
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Escape)
                return false;
            const QString t = k->text();
            if (!t.isEmpty() && t.at(0).isPrint()) {
                if (!surfaceKey(t.at(0)))
                    QApplication::beep();
                return true;
            }
            if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) {
                QApplication::beep();
                return true;
            }
            return false;
        }
        // The remaining fields react only to Enter.
        if (!enter)
            return false;
        if (watched == m_dags) {
            if (!dateOk(nullptr)) {
                Show_error(tr8(kOgildDagsetning));
                // An invalid date keeps the focus in the date field.
                return true;
            }
            moveOn(m_dags);
            return true;
        }
        if (watched == m_numer) {
            numberLeave(true);
            return true;
        }
        if (watched == m_tonn) {
            toothLeave(true);
            return true;
        }
        if (watched == m_fj || watched == m_verd || watched == m_pros) {
            const Result<EntryTotals> t = reiknaEntry({ m_verd->text(), m_fj->text(), m_pros->text() });
            // An invalid price, quantity or percent shows reiknaEntry's message and keeps the
            // focus where it is.
            if (!t) {
                Show_error(t.error());
                return true;
            }
            recompute();
            moveOn(static_cast<QWidget *>(watched));
            return true;
        }
        if (watched == m_laeknir) {
            moveOn(m_laeknir);
            return true;
        }
        if (watched == m_geyma) {
            geyma();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the number or tooth field after a change runs its rule (without moving on).
        if (watched == m_numer && !m_busy && isVisible()) {
            // m_busy keeps focus changes during storing from starting look-ups; isVisible keeps
            // them from running while the dialog is hidden.
            if (m_numer->text().trimmed() != m_lookedUp || !m_lookupDone)
                numberLeave(false);
        } else if (watched == m_tonn && !m_busy && isVisible()) {
            // Unacceptable tooth text is left without a beep when focus leaves.
            if (m_tonn->text().trimmed() != m_toothLeft && toothAccepted(m_tonn->text(), m_effect))
                toothLeave(false);
        } else if (watched == m_fj || watched == m_verd || watched == m_pros) {
            // Totals are refreshed on each leave, and cleared by recompute when invalid.
            recompute();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Validation and storing --------------------------------------------------------------------------

bool TKortInn::checkinput()
{
    // missingItems gets the look-up state, effect, tooth, surfaces, the assistant setting and the
    // practitioner, and returns what is missing.
    const QStringList missing = missingItems({ m_lookupDone, m_effect, m_tonn->text(), m_fletir->text(),
        m_card.settings().adstodarLaeknar, practitioner() });
    if (!missing.isEmpty()) {
        const QString text = missingMessage(missing);
        Log_event(QStringLiteral("GeymaClick"), text);
        // The setting is logged next to the message, as it decides whether the practitioner can be
        // missing.
        Log_event(QStringLiteral("GeymaClick"),
            QStringLiteral("Opt_AdstodaLaeknar=")
                + (m_card.settings().adstodarLaeknar ? QStringLiteral("true") : QStringLiteral("false")));
        Show_error(text);
        // The tooth field is enabled and focused whatever item was missing.
        m_tonn->setEnabled(true);
        m_tonn->setFocus();
        return false;
    }
    if (!dateOk(nullptr)) {
        Show_error(tr8(kOgildDagsetning));
        m_dags->setFocus();
        return false;
    }
    const Result<EntryTotals> t = reiknaEntry({ m_verd->text(), m_fj->text(), m_pros->text() });
    if (!t) {
        Show_error(t.error());
        (lesaFjolda(m_fj->text()) ? m_verd : m_fj)->setFocus();
        return false;
    }
    return true;
}

std::optional<LineWrite> TKortInn::lineToStore(QString *error)
{
    int day = 0;
    if (!dateOk(&day)) {
        if (error)
            *error = tr8(kOgildDagsetning);
        return std::nullopt;
    }
    const Result<EntryTotals> t = reiknaEntry({ m_verd->text(), m_fj->text(), m_pros->text() });
    if (!t) {
        if (error)
            *error = t.error();
        return std::nullopt;
    }
    LineWrite w;
    w.isNew = m_isNew;
    w.loaded = m_loaded;
    w.touch = PatientTouch::Procedure;
    w.examination = m_isNew && m_examination;
    RecLine &v = w.values;
    // An existing line starts from the values read, so the parts this dialog does not edit keep
    // their stored values.
    if (!m_isNew)
        v = m_loaded;
    v.number = m_numer->text().trimmed();
    v.text = m_texti->text();
    v.rdate = day;
    v.effect = m_effect;
    v.rsum = t->total;
    // The quantity and percent are merged into flagsb; an existing line's earlier flagsb is passed
    // along, a new line's is empty.
    v.flagsb = makeFlagsb(t->storedQuantity, t->percent, m_isNew ? QByteArray() : m_loaded.flagsb);
    // The stored flags combine the working flags, the surface bits and the practitioner in
    // laeknBits, with an existing line's old flags passed along.
    v.flags = storedFlags(m_working, fletir_bitar(m_fletir->text()), practitioner(), m_card.settings().laeknBits,
        m_isNew ? 0 : m_loaded.flags);
    return w;
}

bool TKortInn::geyma()
{
    // m_busy stops a second store while storeLines runs.
    if (m_busy)
        return false;
    // The rule of the field being left runs first.
    if (m_numer->hasFocus())
        numberLeave(false);
    else if (m_tonn->hasFocus() && m_tonn->text().trimmed() != m_toothLeft)
        toothLeave(false);
    // The totals are worked out again before checking, in case a field was changed without being
    // left.
    recompute();
    if (!checkinput())
        return false;
    QString error;
    const std::optional<LineWrite> w = lineToStore(&error);
    if (!w) {
        Show_error(error);
        return false;
    }
    // Index 0 is remembered as -1.
    m_card.setRememberedPractitioner(practitioner() > 0 ? practitioner() : -1);
    // In batch mode nothing is stored: the line is kept for Insert, and accept ends its exec.
    if (m_batch) {
        m_batchLine = w;
        accept();
        return true;
    }
    // m_busy is set while storing, so focus-out from a message box does not start look-ups.
    m_busy = true;
    CardWriteError e;
    const bool ok = m_card.storeLines({ *w }, nullptr, &e);
    m_busy = false;
    // A failed store without reload leaves the dialog open with its values. With reload, the
    // dialog closes, but false still comes back.
    if (ok || e.reload) {
        // Stored; or the line changed elsewhere and the card was read again: open it anew.
        hide();
        // window() may be null; then focus is not moved.
        if (QWidget *main = m_card.window()) {
            main->raise();
            main->activateWindow();
        }
    }
    return ok;
}

std::optional<LineWrite> TKortInn::Insert(const QString &adgnum)
{
    // Batch is set before anything else so that a store from here hands the line back.
    m_batch = true;
    m_batchLine.reset();
    m_isNew = true;
    prepare(false);
    // The item is split into number and quantity text; numberLeave below then looks the number up
    // as if it had been left.
    const QuickEntry e = parseQuickEntry(adgnum);
    m_numer->setText(e.number);
    m_fj->setText(e.quantity);
    numberLeave(false);
    if (!m_lookupDone) {
        m_batch = false;
        return std::nullopt; // not in the register: skipped without a message
    }
    recompute();
    const QStringList missing = missingItems({ m_lookupDone, m_effect, m_tonn->text(), m_fletir->text(),
        m_card.settings().adstodarLaeknar, practitioner() });
    QString error;
    std::optional<LineWrite> w;
    // lineToStore is tried only when nothing is missing; it may still fail on the date or the
    // entry.
    if (missing.isEmpty())
        w = lineToStore(&error);
    if (w) {
        m_batch = false;
        return w;
    }
    QStringList what = missing;
    if (!error.isEmpty())
        what << error;
    Log_event(QStringLiteral("TKortinn.Insert"), what.join(QStringLiteral(", ")));
    // When only lineToStore failed, focus goes to the quantity; otherwise the tooth field is
    // enabled and focused.
    if (!error.isEmpty() && missing.isEmpty()) {
        m_fj->setFocus();
    } else {
        m_tonn->setEnabled(true);
        m_tonn->setFocus();
    }
    // exec blocks until geyma accepts, which sets m_batchLine, or the dialog is closed, which
    // leaves it empty (it was reset at the start).
    exec();
    m_batch = false;
    return m_batchLine;
}

void TKortInn::GotAdg(const QString &number)
{
    // When hidden, the card is asked for a new entry, which may show this dialog; a number that
    // still finds it hidden is dropped.
    if (!isVisible())
        m_card.nyFaersla();
    if (!isVisible())
        return;
    m_numer->setText(number);
    m_numer->setFocus();
    // The number is looked up and focus moves on, as with Enter.
    numberLeave(true);
    raise();
    activateWindow();
}

void TKortInn::openPickList()
{
    // One list is made and reused; as a child shown in its own window, it goes with the dialog.
    auto *list = findChild<TAdgBrowseF *>();
    if (!list) {
        list = new TAdgBrowseF(m_card.tenging(), this);
        list->setWindowFlag(Qt::Window, true);
    }
    list->opna(0, m_numer->text().trimmed());
}

void TKortInn::participation()
{
    const CardHooks &h = cardHooks();
    // Without the hook, only a notice is shown.
    if (!h.thatttakaSi) {
        Show_info(tr8(kEkkiTiltaekt));
        return;
    }
    CardHooks::ThatttakaLina line;
    // line.date is filled only when the date text is valid.
    dateOk(&line.date);
    line.practitioner = practitioner();
    line.number = m_numer->text().trimmed();
    // The total goes to the hook as the text shown in the field.
    line.total = m_alls->text();
    line.quantity = m_fj->text();
    line.tooth = m_tonn->text().trimmed();
    line.surfaces = m_fletir->text();
    h.thatttakaSi(line);
}

} // namespace glimra
