/*
 * The registry search window: five boxes, a choice between the online service and the local copy,
 * and four commands. Leita and Fjolskylda build a RegistrySearch from the lookups callback with
 * this window's status callback attached, then run it with the buttons disabled. apply turns the
 * outcome into one of four actions: focus on a refused box, filled boxes, the TNafnalisti name
 * list, or a local search through searchLocal. A choice from the name list, or SaekjaSjukling,
 * stores the lookup in registryMemory; SaekjaSjukling also hides both windows and passes the
 * lookup to fetchPatient. m_filling keeps programmatic filling from being treated as typing.
 */
#include "patients/ui/tthjskrleit.h"

#include "foundation/ui/windowplacement.h"
#include "patients/ui/tnafnalisti.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace glimra {

TThjSkrLeit::TThjSkrLeit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TThjSkrLeit"));
    setWindowTitle(QStringLiteral("Leita í Þjóðskrá"));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    int row = 0;
    // Builds one labelled box with its copy button on the next grid row; a maxLength of 0 leaves
    // Qt's default limit. Only editable boxes are hooked to typedIn.
    auto line = [&](const char *name, const QString &caption, int maxLength, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        e->setReadOnly(readOnly);
        // Every box gets the filter; eventFilter itself ignores read-only boxes.
        e->installEventFilter(this);
        auto *label = new QLabel(caption, this);
        label->setBuddy(e);
        auto *copy = new QToolButton(this);
        copy->setObjectName(QStringLiteral("Afrita_") + QString::fromLatin1(name));
        copy->setText(QStringLiteral("Afrita"));
        copy->setToolTip(QStringLiteral("Afrita á klippuborð"));
        // NoFocus leaves the keyboard in the box and keeps the copy buttons out of the tab order.
        copy->setFocusPolicy(Qt::NoFocus);
        connect(copy, &QToolButton::clicked, this, [e] { QApplication::clipboard()->setText(e->text()); });
        grid->addWidget(label, row, 0);
        grid->addWidget(e, row, 1);
        grid->addWidget(copy, row, 2);
        ++row;
        if (!readOnly)
            connect(e, &QLineEdit::textEdited, this, [this, e] { typedIn(e); });
        return e;
    };
    m_kenn = line("Fkenn", QStringLiteral("&Kennitala"), 22, false);
    m_nafn = line("Fnafn", QStringLiteral("&Nafn"), 40, false);
    m_heim = line("Fheim", QStringLiteral("Heimili"), 0, true);
    m_post = line("Fpost", QStringLiteral("Póstnúmer"), 0, true);
    m_fjsk = line("Ffjsk", QStringLiteral("&Fjölskyldunúmer"), 22, false);
    // Click focus only, so tabbing skips the two read-only boxes.
    m_heim->setFocusPolicy(Qt::ClickFocus);
    m_post->setFocusPolicy(Qt::ClickFocus);
    grid->setColumnStretch(1, 1);

    m_online = new QRadioButton(QStringLiteral("Á &netinu"), this);
    m_online->setObjectName(QStringLiteral("RB_netinu"));
    m_disk = new QRadioButton(QStringLiteral("Á &diski"), this);
    m_disk->setObjectName(QStringLiteral("RB_diski"));
    auto *where = new QHBoxLayout;
    where->addWidget(m_online);
    where->addWidget(m_disk);
    where->addStretch(1);

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_saekja = button("B_saekja", QStringLiteral("&Sækja sjúkling"));
    m_leita = button("B_leita", QStringLiteral("   &Leita"));
    m_fjolsk = button("B_fjolskylda", QStringLiteral("Fjölskylda"));
    m_haetta = button("B_haetta", QStringLiteral("&Hætta við"));
    m_leita->setDefault(true);
    connect(m_saekja, &QPushButton::clicked, this, &TThjSkrLeit::SaekjaSjukling);
    connect(m_leita, &QPushButton::clicked, this, &TThjSkrLeit::Leita);
    connect(m_fjolsk, &QPushButton::clicked, this, &TThjSkrLeit::Fjolskylda);
    connect(m_haetta, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_saekja);
    buttons->addStretch(1);
    buttons->addWidget(m_leita);
    buttons->addWidget(m_fjolsk);
    buttons->addWidget(m_haetta);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(where);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The radio buttons stay hidden, with online checked, until the caller reports a local copy.
    setLocalAvailable(false);
    resize(520, 260);
    restoreWindowPlacement(this, QStringLiteral("ÞjóðskráLeit"));

    m_nameList = new TNafnalisti(this);
    m_nameList->chosen = [this](const Name_info_record &person) {
        const RegistryWindowValues v = RegistrySearch::valuesOf(person);
        setValues(v);
        // The person chosen from the list becomes the remembered lookup, just as SaekjaSjukling
        // would store it.
        registryMemory().last = RegistrySearch::lookupOf(v);
        show();
        raise();
        activateWindow();
        // The default button moves to Sækja sjúkling, so Enter now fetches the patient instead of
        // searching again.
        m_saekja->setDefault(true);
        m_saekja->setFocus();
    };
}

// Returns nullptr when no box has that object name, as with an empty focus name.
QLineEdit *TThjSkrLeit::box(const QString &objectName) const { return findChild<QLineEdit *>(objectName); }

void TThjSkrLeit::setLocalAvailable(bool on)
{
    m_online->setVisible(on);
    m_disk->setVisible(on);
    if (!on)
        m_online->setChecked(true);
}

// isVisibleTo is used instead of isVisible, so the answer is right even while the dialog itself is
// hidden; a hidden disk button always means online.
bool TThjSkrLeit::online() const { return !m_disk->isVisibleTo(this) || !m_disk->isChecked(); }

void TThjSkrLeit::showEvent(QShowEvent *event)
{
    // Only the first show forces online; later shows keep the user's last choice.
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_online->setChecked(true);
    }
    QDialog::showEvent(event);
}

void TThjSkrLeit::opna(const QString &openKennitala)
{
    // Takes effect only when the kennitala box is empty and a kennitala is given. setValues then
    // also empties the other four boxes, because their fields in v are empty.
    if (m_kenn->text().trimmed().isEmpty() && !openKennitala.trimmed().isEmpty()) {
        RegistryWindowValues v;
        v.kennitala = openKennitala.trimmed();
        setValues(v);
    }
    m_leita->setDefault(true);
    show();
    raise();
    activateWindow();
    m_kenn->setFocus();
    m_kenn->selectAll();
}

void TThjSkrLeit::searchName(const QString &name)
{
    RegistryWindowValues v;
    v.name = name;
    // The other boxes are emptied, so the search runs on the name alone and starts at once.
    setValues(v);
    show();
    raise();
    activateWindow();
    m_nafn->setFocus();
    Leita();
}

void TThjSkrLeit::searchFamily(const QString &kennitala)
{
    RegistryWindowValues v;
    v.family = kennitala;
    setValues(v);
    show();
    raise();
    activateWindow();
    m_fjsk->setFocus();
    Leita();
}

RegistryWindowValues TThjSkrLeit::values() const
{
    return { m_kenn->text(), m_nafn->text(), m_heim->text(), m_post->text(), m_fjsk->text() };
}

void TThjSkrLeit::setValues(const RegistryWindowValues &v)
{
    // Raising the flag makes any typedIn call during filling a no-op.
    m_filling = true;
    m_kenn->setText(v.kennitala);
    m_nafn->setText(v.name);
    m_heim->setText(v.address);
    m_post->setText(v.post);
    m_fjsk->setText(v.family);
    m_filling = false;
}

void TThjSkrLeit::typedIn(QLineEdit *box)
{
    // The guard also keeps typedIn from acting while it clears the other boxes itself.
    if (m_filling)
        return;
    m_filling = true;
    for (QLineEdit *e : { m_kenn, m_nafn, m_heim, m_post, m_fjsk })
        if (e != box)
            e->clear();
    m_filling = false;
    // After an edit, Enter returns to Leita even if a found person had moved the default to Sækja
    // sjúkling.
    m_leita->setDefault(true);
}

void TThjSkrLeit::setWorking(bool on)
{
    // The search call between setWorking(true) and setWorking(false) is synchronous; the buttons
    // are disabled only for its duration.
    for (QPushButton *b : { m_saekja, m_leita, m_fjolsk, m_haetta })
        b->setEnabled(!on);
    if (busy)
        busy(on);
}

void TThjSkrLeit::apply(const RegistrySearchOutcome &out)
{
    switch (out.kind) {
    case RegistrySearchOutcome::Refused:
        // out.focus names the box to correct; an unknown name leaves the focus where it is.
        if (QLineEdit *e = box(out.focus))
            e->setFocus();
        break;
    case RegistrySearchOutcome::Fill:
        setValues(out.values);
        m_saekja->setDefault(true);
        m_saekja->setFocus();
        break;
    case RegistrySearchOutcome::NameList:
        // The list's chosen callback, set in the constructor, brings the result back into this
        // window.
        m_nameList->opna(out.caption, out.persons);
        break;
    case RegistrySearchOutcome::Local:
        if (searchLocal)
            searchLocal(out.field, out.text);
        break;
    }
}

void TThjSkrLeit::Leita()
{
    // Without a lookups callback, the search does nothing.
    if (!lookups)
        return;
    RegistryLookups l = lookups();
    // The status callback is attached on each run, so the search reports through this window's
    // current callback.
    l.status = status;
    RegistrySearch search(l);
    setWorking(true);
    const RegistrySearchOutcome out = search.Leita(values(), online());
    setWorking(false);
    apply(out);
}

void TThjSkrLeit::Fjolskylda()
{
    if (!lookups)
        return;
    RegistryLookups l = lookups();
    l.status = status;
    RegistrySearch search(l);
    // v is passed by pointer, so the search can change what the window shows afterwards.
    RegistryWindowValues v = values();
    setWorking(true);
    const RegistrySearchOutcome out = search.Fjolskylda(&v, online());
    setWorking(false);
    if (!v.family.trimmed().isEmpty())
        setValues(v); // the family number alone, as searched
    apply(out);
}

void TThjSkrLeit::SaekjaSjukling()
{
    QString focus;
    // With no lookup returned, focus receives the name of the box that blocked it.
    const std::optional<LastRegistryLookup> last = RegistrySearch::SaekjaSjukling(values(), &focus);
    if (!last) {
        if (QLineEdit *e = box(focus))
            e->setFocus();
        return;
    }
    // The lookup is stored before the windows hide and the callback runs.
    registryMemory().last = *last;
    m_nameList->hide();
    hide();
    if (fetchPatient)
        fetchPatient(*last);
}

bool TThjSkrLeit::eventFilter(QObject *watched, QEvent *event)
{
    auto *e = qobject_cast<QLineEdit *>(watched);
    if (e && event->type() == QEvent::MouseButtonDblClick && !e->isReadOnly()) {
        // A double click pastes the clipboard, as typing there would.
        e->setText(QApplication::clipboard()->text().trimmed().left(e->maxLength()));
        typedIn(e);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace glimra
