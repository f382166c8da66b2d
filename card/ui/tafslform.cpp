/*
 * Drives the discount dialog over a CardController. nyr prepares a new discount with default
 * values. lesa loads an existing card line by its number and keeps a copy in m_loaded. prosenta
 * turns the typed amount into a percent-based discount of the marked lines. geyma checks the
 * practitioner and the date, builds the line with discountLine, and writes it through the
 * controller. Whether geyma writes a new line or edits one depends only on m_loaded, so every path
 * that starts a new discount must reset it. Enter handling lives in the event filter, which moves
 * between fields and stores on Ctrl+Enter or on Enter in the practitioner box.
 */
#include "card/ui/tafslform.h"

#include "card/cardrules.h"
#include "card/ui/cardcontroller.h"
#include "foundation/dates.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "foundation/ui/windowplacement.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace glimra {

namespace {
// The source literals hold Icelandic characters, so they are converted explicitly from UTF-8.
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

TAfslForm::TAfslForm(CardController &card, QWidget *parent) : QDialog(parent), m_card(card)
{
    setObjectName(QStringLiteral("TAfslForm"));
    setWindowTitle(tr8("Afsláttur"));
    // The form is shown with show(), not exec(), so window modality is what blocks input to the
    // parent window while the form is open.
    setWindowModality(Qt::WindowModal);
    m_dags = new QLineEdit(this);
    m_dags->setObjectName(QStringLiteral("Dags"));
    m_texti = new QLineEdit(this);
    m_texti->setObjectName(QStringLiteral("Texti"));
    m_texti->setMaxLength(kTextWidth);
    m_upph = new QLineEdit(this);
    m_upph->setObjectName(QStringLiteral("Upph"));
    m_upph->setAlignment(Qt::AlignRight);
    m_laeknir = new QComboBox(this);
    m_laeknir->setObjectName(QStringLiteral("Laeknir"));
    m_geyma = new QPushButton(tr8("&Geyma"), this);
    m_geyma->setObjectName(QStringLiteral("B_geyma"));
    m_haetta = new QPushButton(tr8("Hætta við"), this);
    m_haetta->setObjectName(QStringLiteral("B_haetta"));
    m_pros = new QPushButton(QStringLiteral("&%"), this);
    m_pros->setObjectName(QStringLiteral("B_pros"));
    m_pros->setToolTip(tr8("Upphæðin sem prósenta af merktum línum"));
    // With auto-default on, a focused button would take Enter; switching it off leaves Enter to
    // eventFilter and keyPressEvent.
    for (QPushButton *b : { m_geyma, m_haetta, m_pros })
        b->setAutoDefault(false);
    connect(m_geyma, &QPushButton::clicked, this, [this] { geyma(); });
    connect(m_haetta, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pros, &QPushButton::clicked, this, &TAfslForm::prosenta);

    auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(tr8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    auto *g = new QGridLayout;
    g->addWidget(label("&Dags.", m_dags), 0, 0);
    g->addWidget(m_dags, 0, 1);
    g->addWidget(label("&Texti", m_texti), 1, 0);
    g->addWidget(m_texti, 1, 1, 1, 2);
    g->addWidget(label("&Upphæð", m_upph), 2, 0);
    g->addWidget(m_upph, 2, 1);
    g->addWidget(m_pros, 2, 2);
    g->addWidget(label("Tann&læknir", m_laeknir), 3, 0);
    g->addWidget(m_laeknir, 3, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_geyma);
    buttons->addWidget(m_haetta);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(g);
    outer->addLayout(buttons);
    // Only these widgets are filtered; Enter on them is handled in eventFilter before the widget
    // sees it.
    for (QWidget *w : { static_cast<QWidget *>(m_dags), static_cast<QWidget *>(m_texti), static_cast<QWidget *>(m_upph),
             static_cast<QWidget *>(m_laeknir), static_cast<QWidget *>(m_pros) })
        w->installEventFilter(this);
    // The % button comes right after the amount, matching its place on the same grid row.
    setTabOrder(m_dags, m_texti);
    setTabOrder(m_texti, m_upph);
    setTabOrder(m_upph, m_pros);
    setTabOrder(m_pros, m_laeknir);
    setTabOrder(m_laeknir, m_geyma);
    restoreWindowPlacement(this, QStringLiteral("Afslattur"));
}

// Looks up a line edit child by object name, e.g. "Dags", "Texti" or "Upph"; returns nullptr for
// "Laeknir", because that child is a combo box.
QLineEdit *TAfslForm::field(const char *objectName) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(objectName));
}

// Resetting m_loaded makes the next geyma write a new line instead of editing the one last read.
// The practitioner box is refilled on every opening.
void TAfslForm::nyr()
{
    m_loaded.reset();
    m_card.fillPractitionerBox(m_laeknir);
    m_upph->clear();
    m_texti->setText(tr8("Afsláttur"));
    m_dags->setText(Day_text(Day_today()));
    const int p = m_card.rememberedPractitioner();
    // The remembered index is used only when it is positive and inside the box; for example, 3
    // with two entries falls back to index 0, the empty choice.
    m_laeknir->setCurrentIndex(p > 0 && p < m_laeknir->count() ? p : 0);
    show();
    raise();
    activateWindow();
    m_upph->setFocus();
}

// An unknown number returns silently and leaves the window as it was.
void TAfslForm::lesa(int num)
{
    const int row = m_card.kort().rowOf(num);
    if (row < 0)
        return;
    m_card.fillPractitionerBox(m_laeknir);
    const RecLine &l = m_card.kort().line(row).rec;
    m_loaded = l;
    m_texti->setText(l.text);
    // A discount is kept as a negative sum and shown positive, e.g. rsum −1500 shows 1500. When
    // the negation does not fit in qint32, which only happens for the minimum value, the field
    // shows 0 instead.
    m_upph->setText(Money_text(qint32(-qint64(l.rsum) > std::numeric_limits<qint32>::max() ? 0 : -l.rsum)));
    m_dags->setText(Day_text(l.rdate));
    const int p = practitionerOf(l.flags, m_card.settings().laeknBits);
    // A practitioner decoded from the flags that lies beyond the box falls back to index 0.
    m_laeknir->setCurrentIndex(p < m_laeknir->count() ? p : 0);
    show();
    raise();
    activateWindow();
    m_upph->setFocus();
}

// discountPercent receives the typed amount and the card's marked sum; when it returns no value,
// the error is shown and the fields stay unchanged. Otherwise its text and amount replace both
// fields.
void TAfslForm::prosenta()
{
    const std::optional<DiscountPercent> d = discountPercent(m_upph->text(), m_card.kort().markedsum());
    if (!d) {
        Show_error(tr8(kEngarMerktar));
        return;
    }
    m_texti->setText(d->text);
    m_upph->setText(QString::number(d->amount));
    m_upph->setFocus();
}

// Checks run in this order: practitioner (only when adstodarLaeknar is set), then date, then
// discountLine. Each failing check focuses its own field and returns false. m_loaded is passed as
// is, so it is empty for a new discount.
bool TAfslForm::geyma()
{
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
    const Result<LineWrite> w
        = discountLine(m_upph->text(), m_texti->text(), day, practitioner, m_card.settings().laeknBits, m_loaded);
    if (!w) {
        Show_error(w.error());
        m_upph->setFocus();
        return false;
    }
    // The practitioner is remembered before the write, even if the write then fails; −1 stores
    // "none".
    m_card.setRememberedPractitioner(practitioner > 0 ? practitioner : -1);
    CardWriteError e;
    const bool ok = m_card.storeLines({ *w }, nullptr, &e);
    // The window also hides when the write fails but e.reload is set. Only a successful write
    // returns true.
    if (ok || e.reload)
        hide();
    return ok;
}

void TAfslForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return; // Enter moves between the fields; it never closes the window by itself
    QDialog::keyPressEvent(event);
}

// Only Return or Enter key presses are handled here; every other event goes on to QDialog.
bool TAfslForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    // Ctrl+Enter in any filtered widget, or plain Enter in the practitioner box, stores the line.
    if ((k->modifiers() & Qt::ControlModifier) || watched == m_laeknir) {
        geyma();
        return true;
    }
    // An invalid date keeps focus in the date field and shows the error.
    if (watched == m_dags && Day_from_date_box(m_dags->text()) <= 0) {
        Show_error(tr8(kOgildDagsetning));
        return true;
    }
    // Enter in the amount skips the % button and goes straight to the practitioner box.
    if (watched == m_upph) {
        m_laeknir->setFocus();
        return true;
    }
    if (watched == m_pros) {
        prosenta();
        return true;
    }
    focusNextChild();
    // Returning true stops the Enter from reaching the widget itself.
    return true;
}

} // namespace glimra
