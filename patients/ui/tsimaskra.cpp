/*
 * Edits a phone book through a PhoneBook object. Each button calls the matching PhoneBook command,
 * shows any error, and puts the resulting entry into the three boxes. Every display ends in
 * updateButtons, which reads the book's search state so the position label and Fyrra, Næsta and
 * Eyða follow the current position. Prenta collects all entries and hands them to the print
 * callback.
 */
#include "patients/ui/tsimaskra.h"

#include "foundation/seams.h"
#include "foundation/ui/windowplacement.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimra {

TSimaSkra::TSimaSkra(TDataForm &data, QWidget *parent) : QDialog(parent), m_book(data)
{
    setObjectName(QStringLiteral("TSimaSkra"));
    setWindowTitle(QStringLiteral("Símaskrá"));
    auto box = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // Each box takes at most 30 characters.
        e->setMaxLength(30);
        // Enter in a box moves to the next one; see eventFilter.
        e->installEventFilter(this);
        return e;
    };
    m_name = box("Fnafn");
    m_tel = box("Fsimi");
    m_text = box("Ftexti");
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("Stada"));
    auto *grid = new QGridLayout;
    const std::pair<const char *, QLineEdit *> rows[]
        = { { "&Nafn", m_name }, { "S&ími", m_tel }, { "Te&xti", m_text } };
    int r = 0;
    for (const auto &[caption, e] : rows) {
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        // As buddy, the box gets focus when the label's mnemonic key is pressed.
        label->setBuddy(e);
        grid->addWidget(label, r, 0);
        grid->addWidget(e, r++, 1);
    }
    // The position label sits in the third column of the first row.
    grid->addWidget(m_position, 0, 2);
    grid->setColumnStretch(1, 1);

    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_saekja = button("B_saekja", "&Sækja");
    m_naesta = button("B_naesta", "Næs&ta");
    m_fyrra = button("B_fyrra", "&Fyrra");
    m_nytt = button("B_nytt", "N&ýtt");
    m_geyma = button("B_geyma", "&Geyma");
    m_prenta = button("B_prenta", "&Prenta");
    m_eyda = button("B_eyda", "&Eyða");
    m_loka = button("B_loka", "&Loka");
    connect(m_saekja, &QPushButton::clicked, this, &TSimaSkra::Saekja);
    connect(m_naesta, &QPushButton::clicked, this, &TSimaSkra::Naesta);
    connect(m_fyrra, &QPushButton::clicked, this, &TSimaSkra::Fyrra);
    connect(m_nytt, &QPushButton::clicked, this, &TSimaSkra::Nytt);
    connect(m_geyma, &QPushButton::clicked, this, &TSimaSkra::Geyma);
    connect(m_prenta, &QPushButton::clicked, this, &TSimaSkra::Prenta);
    connect(m_eyda, &QPushButton::clicked, this, &TSimaSkra::Eyda);
    connect(m_loka, &QPushButton::clicked, this, &QDialog::reject);
    auto *row1 = new QHBoxLayout;
    for (QPushButton *b : { m_saekja, m_fyrra, m_naesta, m_nytt })
        row1->addWidget(b);
    auto *row2 = new QHBoxLayout;
    for (QPushButton *b : { m_geyma, m_prenta, m_eyda, m_loka })
        row2->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(row1);
    layout->addLayout(row2);
    resize(520, 190);
    restoreWindowPlacement(this, QStringLiteral("SímaSkrá"));
    // The buttons and the position label match the book's state from the start.
    updateButtons();
}

QPushButton *TSimaSkra::button(const QString &objectName) const { return findChild<QPushButton *>(objectName); }

QString TSimaSkra::positionText() const { return m_position->text(); }

void TSimaSkra::display(const PhoneBookEntry &e)
{
    m_name->setText(e.name);
    m_tel->setText(e.tel);
    m_text->setText(e.text);
    updateButtons();
}

void TSimaSkra::updateButtons()
{
    const bool search = m_book.hasSearch();
    m_position->setText(search ? m_book.positionText() : QString());
    // For example, at position 1 of 3 Fyrra is disabled and Næsta enabled; at position 3 of 3 it
    // is the other way round.
    m_fyrra->setEnabled(search && m_book.position() > 1);
    m_naesta->setEnabled(search && m_book.position() < m_book.count());
    // Delete needs a current search entry to act on.
    m_eyda->setEnabled(search);
}

void TSimaSkra::Saekja()
{
    PhoneBookEntry first;
    QString error;
    // The search uses only the name box. n is the number of matches, and a negative n means an
    // error.
    const int n = m_book.Saekja(m_name->text(), &first, &error);
    // After an error the message shows and the code goes on to display first.
    if (n < 0) {
        Show_error(error);
    } else if (n == 0) {
        // With no match the boxes are cleared and focus returns to the name for a new try.
        Show_info(QStringLiteral("Ekkert fannst skv. þessum forsendum"));
        display(PhoneBookEntry {});
        m_name->setFocus();
        return;
    }
    display(first);
}

void TSimaSkra::Naesta()
{
    PhoneBookEntry e;
    QString error;
    // A failed move with no error text shows nothing and leaves the boxes as they were.
    if (m_book.move(1, &e, &error))
        display(e);
    else if (!error.isEmpty())
        Show_error(error);
}

void TSimaSkra::Fyrra()
{
    PhoneBookEntry e;
    QString error;
    if (m_book.move(-1, &e, &error))
        display(e);
    else if (!error.isEmpty())
        Show_error(error);
}

void TSimaSkra::Nytt()
{
    m_book.Nytt();
    display(PhoneBookEntry {});
    m_name->setFocus();
}

void TSimaSkra::Geyma()
{
    // The entry is refused only when both name and phone are blank; either one is enough.
    if (m_name->text().trimmed().isEmpty() && m_tel->text().trimmed().isEmpty()) {
        Show_error(QStringLiteral("Skráðu nafn og símanúmer áður en þú geymir."));
        m_name->setFocus();
        return;
    }
    // The search state is read before Geyma, because the store may change it.
    const bool edit = m_book.hasSearch();
    PhoneBookEntry shown;
    QString error;
    if (!m_book.Geyma({ m_name->text(), m_tel->text(), m_text->text() }, &shown, &error)) {
        Show_error(QStringLiteral("Ekki tókst að geyma færsluna: ") + error);
        return;
    }
    // When editing, the entry the book returns is shown. A new entry clears the boxes for the next
    // one.
    display(edit ? shown : PhoneBookEntry {});
    m_name->setFocus();
}

void TSimaSkra::Eyda()
{
    // Without a search entry nothing happens; the button is disabled then as well.
    if (!m_book.hasSearch())
        return;
    // The trimmed name goes into the question. Declining leaves the entry untouched.
    if (!Ask_warning(QStringLiteral("Viltu eyða „%1“ úr símaskránni?").arg(m_name->text().trimmed())))
        return;
    PhoneBookEntry shown;
    QString error;
    if (!m_book.Eyda(&shown, &error)) {
        Show_error(QStringLiteral("Ekki tókst að eyða færslunni: ") + error);
        return;
    }
    // Shows whatever entry the book hands back after the delete.
    display(shown);
}

void TSimaSkra::Prenta()
{
    QList<PhoneBookEntry> all;
    QString error;
    if (!m_book.all(&all, &error)) {
        Show_error(error);
        return;
    }
    // The result of print is not used here.
    if (print)
        print(all);
}

bool TSimaSkra::eventFilter(QObject *watched, QEvent *event)
{
    // Only line edits are affected, so Enter on a button is passed on unchanged.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace glimra
