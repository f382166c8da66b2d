/*
 * Runs the payment dialog for new and existing payment lines. nyr clears the form and sets
 * defaults, then decides whether the insurer-share fields are shown and prefills the amount from
 * the card through fill. lesa loads an existing line and opens only the field that holds its sum,
 * depending on the line's fee class. geyma reads only the fields in use, checks them, and writes
 * either new lines from paymentLines or one edited line from editedPaymentLine. m_loaded separates
 * a new payment from an edit, and m_shareShown decides both the visibility of the share fields and
 * whether fill computes a share.
 */
#include "card/ui/tgreidslform.h"

#include "card/cardrules.h"
#include "card/ui/cardcontroller.h"
#include "foundation/dates.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "foundation/ui/tdateinput.h"
#include "foundation/ui/windowplacement.h"
#include "patients/openpatient.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimra {

// Asked before storing when both the amount and the share are zero.
const char *const kUpphaedNull = "Upphæð er 0.   Er það í lagi?";

namespace {
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

// Shows the share only for fee class 1 with trInnheimta on, e.g. (1, true) gives true and (2,
// true) gives false.
bool paymentShowsShare(int feeClass, bool trInnheimta) { return feeClass == 1 && trInnheimta; }

TGreidslForm::TGreidslForm(CardController &card, QWidget *parent) : QDialog(parent), m_card(card)
{
    setObjectName(QStringLiteral("TGreidslForm"));
    setWindowTitle(tr8("Skrá greiðslu"));
    setWindowModality(Qt::WindowModal);
    auto edit = [this](const char *name, bool right) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (right)
            e->setAlignment(Qt::AlignRight);
        return e;
    };
    m_dags = edit("Dags", false);
    m_texti = edit("Texti", false);
    m_texti->setMaxLength(kTextWidth);
    m_upph = edit("Upph", true);
    m_tr = edit("TR", true);
    m_trpr = edit("trpr", true);
    m_tegund = new QComboBox(this);
    m_tegund->setObjectName(QStringLiteral("Tegund"));
    // The kinds are suggestions; any text up to kNumberWidth can be typed. The empty first item
    // means no kind, and geyma trims whatever text is there.
    m_tegund->setEditable(true);
    m_tegund->addItems({ QString(), QStringLiteral("PEN"), QStringLiteral("KRD"), QStringLiteral("DEB"), tr8("RAÐ"),
        QStringLiteral("MILLIF"), tr8("SÍ") });
    m_tegund->lineEdit()->setMaxLength(kNumberWidth);
    m_laeknir = new QComboBox(this);
    m_laeknir->setObjectName(QStringLiteral("Laeknir"));
    m_geyma = new QPushButton(tr8("&Geyma"), this);
    m_geyma->setObjectName(QStringLiteral("B_geyma"));
    m_haetta = new QPushButton(tr8("Hætta við"), this);
    m_haetta->setObjectName(QStringLiteral("B_haetta"));
    for (QPushButton *b : { m_geyma, m_haetta })
        b->setAutoDefault(false);
    connect(m_geyma, &QPushButton::clicked, this, [this] { geyma(); });
    connect(m_haetta, &QPushButton::clicked, this, &QDialog::reject);

    auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(tr8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    // The two labels are kept as members so that showShare can hide them together with their
    // fields.
    m_trLabel = label("Hlutur &TR", m_tr);
    m_trprLabel = label("&%", m_trpr);
    auto *g = new QGridLayout;
    g->addWidget(label("&Dags.", m_dags), 0, 0);
    g->addWidget(m_dags, 0, 1);
    g->addWidget(label("Te&xti", m_texti), 1, 0);
    g->addWidget(m_texti, 1, 1, 1, 3);
    g->addWidget(label("&Upphæð", m_upph), 2, 0);
    g->addWidget(m_upph, 2, 1);
    g->addWidget(label("Te&gund", m_tegund), 2, 2);
    g->addWidget(m_tegund, 2, 3);
    g->addWidget(m_trLabel, 3, 0);
    g->addWidget(m_tr, 3, 1);
    g->addWidget(m_trprLabel, 3, 2);
    g->addWidget(m_trpr, 3, 3);
    g->addWidget(label("Tann&læknir", m_laeknir), 4, 0);
    g->addWidget(m_laeknir, 4, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_geyma);
    buttons->addWidget(m_haetta);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(g);
    outer->addLayout(buttons);
    for (QWidget *w : std::initializer_list<QWidget *> { m_dags, m_texti, m_upph, m_tegund, m_tr, m_trpr, m_laeknir })
        w->installEventFilter(this);
    setTabOrder(m_dags, m_texti);
    setTabOrder(m_texti, m_upph);
    setTabOrder(m_upph, m_tegund);
    setTabOrder(m_tegund, m_tr);
    setTabOrder(m_tr, m_trpr);
    setTabOrder(m_trpr, m_laeknir);
    setTabOrder(m_laeknir, m_geyma);
    // The share fields stay hidden until nyr or lesa decides whether to show them.
    showShare(false);
    restoreWindowPlacement(this, QStringLiteral("Greidsla"));
}

QLineEdit *TGreidslForm::field(const char *objectName) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(objectName));
}

// Besides showing or hiding the four widgets, the flag is remembered, because fill and geyma read
// it.
void TGreidslForm::showShare(bool shown)
{
    m_shareShown = shown;
    for (QWidget *w : std::initializer_list<QWidget *> { m_tr, m_trpr, m_trLabel, m_trprLabel })
        w->setVisible(shown);
}

// Re-enables every field, since lesa disables some of them, and drops m_loaded so the next geyma
// writes a new payment.
void TGreidslForm::hreinsa()
{
    m_loaded.reset();
    for (QLineEdit *e : { m_dags, m_texti, m_upph, m_tr, m_trpr }) {
        e->clear();
        e->setEnabled(true);
    }
    m_tegund->setCurrentIndex(0);
    // setEditText clears typed text that setCurrentIndex(0) leaves behind when the index was
    // already 0.
    m_tegund->setEditText(QString());
    m_upph->setEnabled(true);
}

// The amount and share of the marked lines (every unposted line when none is) at a percent.
void TGreidslForm::fill(int percent)
{
    // The percent reaches hluturTR only while the share is shown and is 0 otherwise; fee lookups
    // go through the register's radherraTaxti. With the share shown, t goes into the TR field and
    // the amount is s, less any negative t; e.g. s 10000 and t −500 give an amount of 9500. With
    // the share hidden, a positive card debt (skuld) replaces s, and a t that is not negative is
    // added, e.g. 6000 and 4000 give 10000.
    Adgerdaskra &reg = m_card.adgerdaskra();
    const InsurerShare st
        = m_card.kort().hluturTR(m_shareShown ? percent : 0, [&reg](const QString &n) { return reg.radherraTaxti(n); });
    qint64 s = st.s;
    const qint64 t = st.t;
    if (!m_shareShown && m_card.kort().skuld() > 0)
        s = m_card.kort().skuld();
    if (t < 0)
        s += t;
    if (m_shareShown) {
        m_trpr->setText(QString::number(percent));
        m_tr->setText(moneyText64(t));
    } else {
        s += t;
    }
    m_upph->setText(moneyText64(s));
}

// The share visibility must be decided before the percent is worked out, because the percent comes
// from insurerPercentage only when the share is shown and is 0 otherwise.
void TGreidslForm::nyr()
{
    hreinsa();
    m_card.fillPractitionerBox(m_laeknir);
    m_texti->setText(tr8("Innborgun"));
    m_dags->setText(Day_text(Day_today()));
    const int p = m_card.rememberedPractitioner();
    m_laeknir->setCurrentIndex(p > 0 && p < m_laeknir->count() ? p : 0);
    showShare(paymentShowsShare(m_card.patientFeeClass(), m_card.settings().trInnheimta));
    const OpenPatientValues &v = openPatient().values();
    const int hl = m_shareShown ? insurerPercentage(v.insurerShare, v.age, m_card.patientFeeClass()) : 0;
    fill(hl);
    showWindow(m_upph);
}

// An unknown number returns silently. hreinsa runs first so that fields disabled by an earlier
// load are enabled again.
void TGreidslForm::lesa(int num)
{
    const int row = m_card.kort().rowOf(num);
    if (row < 0)
        return;
    hreinsa();
    m_card.fillPractitionerBox(m_laeknir);
    const RecLine &l = m_card.kort().line(row).rec;
    m_loaded = l;
    m_texti->setText(l.text);
    m_dags->setText(Day_text(l.rdate));
    const int p = practitionerOf(l.flags, m_card.settings().laeknBits);
    m_laeknir->setCurrentIndex(p < m_laeknir->count() ? p : 0);
    m_tegund->setEditText(l.number);
    // An existing line shows the field it keeps its amount in, whether or not the share is shown
    // for new payments: the share line must be editable as it stands, never zeroed.
    showShare(l.feeClass() != 0 || paymentShowsShare(m_card.patientFeeClass(), m_card.settings().trInnheimta));
    // The percent is disabled on an edit, so Enter in it can never run fill over the loaded
    // values.
    m_trpr->setEnabled(false);
    // A fee class 0 line keeps its sum in the amount field; any other class keeps it in the TR
    // field. The unused field is disabled and focus goes to the one in use.
    if (l.feeClass() == 0) {
        m_upph->setText(Money_text(l.rsum));
        m_tr->setEnabled(false);
        showWindow(m_upph);
    } else {
        m_tr->setText(Money_text(l.rsum));
        m_upph->setEnabled(false);
        showWindow(m_tr);
    }
}

void TGreidslForm::showWindow(QWidget *focus)
{
    show();
    raise();
    activateWindow();
    focus->setFocus();
}

// Only a whole number from 0 to 100 is accepted, e.g. "85" calls fill(85), while "120" or "abc"
// shows the error.
void TGreidslForm::reiknaHlut()
{
    bool ok = false;
    const int percent = m_trpr->text().trimmed().toInt(&ok);
    if (!ok || percent < 0 || percent > 100) {
        Show_error(tr8("Prósenta verður að vera heil tala frá 0 til 100."));
        m_trpr->setFocus();
        return;
    }
    fill(percent);
}

// A new payment reads the amount, plus the share when it is shown. An edit reads only the field
// that matches the line's fee class, and an amount that is not in use is passed as empty text. The
// checks then run in order: amounts, confirmation of a zero payment, practitioner, date. Each
// failure focuses its field and returns false.
bool TGreidslForm::geyma()
{
    const bool newPayment = !m_loaded;
    const bool shareInUse = newPayment ? m_shareShown : m_loaded->feeClass() != 0;
    const bool amountInUse = newPayment || m_loaded->feeClass() == 0;
    const Result<PaymentAmounts> a
        = readPaymentAmounts(amountInUse ? m_upph->text() : QString(), m_tr->text(), shareInUse);
    if (!a) {
        Show_error(a.error());
        (amountInUse ? m_upph : m_tr)->setFocus();
        return false;
    }
    if (a->amount == 0 && a->share == 0 && !Ask_confirm(tr8(kUpphaedNull))) {
        m_upph->setFocus();
        return false;
    }
    const int practitioner = m_laeknir->currentIndex();
    if (m_card.settings().adstodarLaeknar && practitioner <= 0) {
        Show_error(tr8(kVantarTannlaekni));
        m_laeknir->setFocus();
        return false;
    }
    const int day = Day_from_date_box(m_dags->text());
    if (day <= 0) {
        Show_error(tr8(kOgildDagsetning));
        m_dags->setFocus();
        return false;
    }
    // The practitioner is remembered before the write, even if the write then fails.
    m_card.setRememberedPractitioner(practitioner > 0 ? practitioner : -1);
    const int laeknBits = m_card.settings().laeknBits;
    QList<LineWrite> lines;
    if (newPayment) {
        PaymentInput p;
        p.date = day;
        p.kind = m_tegund->currentText().trimmed();
        p.text = m_texti->text();
        p.practitioner = practitioner;
        p.amount = a->amount;
        p.share = a->share;
        // A new payment may become several lines; paymentLines can also refuse, and then nothing
        // is stored.
        const Result<QList<LineWrite>> w = paymentLines(p, laeknBits);
        if (!w) {
            Show_error(w.error());
            m_upph->setFocus();
            return false;
        }
        lines = *w;
    } else {
        // For an edit, the amount or the share that is not in use is passed as nullopt.
        lines << editedPaymentLine(*m_loaded, day, m_texti->text(), practitioner, laeknBits,
            m_tegund->currentText().trimmed(), amountInUse ? std::optional<qint32>(a->amount) : std::nullopt,
            shareInUse ? std::optional<qint32>(a->share) : std::nullopt);
    }
    CardWriteError e;
    const bool ok = m_card.storeLines(lines, nullptr, &e);
    // The window also hides when the write fails but e.reload is set. Only a successful write
    // returns true.
    if (ok || e.reload)
        hide();
    return ok;
}

void TGreidslForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return; // Enter moves between the fields; it never closes the window by itself
    QDialog::keyPressEvent(event);
}

// opensDatePicker decides which events open the picker. The picker is created once and always
// edits m_dags.
bool TGreidslForm::datePicker(QEvent *event)
{
    if (!opensDatePicker(event))
        return false;
    if (!m_picker)
        m_picker = new TDateInput(this);
    m_picker->opna(m_dags, tr8("Dagsetning Greiðslu"));
    return true;
}

// The date picker is checked first, for every event type on the date field. After that, only
// Return or Enter is handled. Unlike the discount form, Enter in the amount goes to the next
// field, and Enter in the percent recomputes the share.
bool TGreidslForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dags && datePicker(event))
        return true;
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    if ((k->modifiers() & Qt::ControlModifier) || watched == m_laeknir) {
        geyma();
        return true;
    }
    if (watched == m_dags && Day_from_date_box(m_dags->text()) <= 0) {
        Show_error(tr8(kOgildDagsetning));
        return true;
    }
    if (watched == m_trpr) {
        reiknaHlut();
        return true;
    }
    focusNextChild();
    return true;
}

} // namespace glimra
