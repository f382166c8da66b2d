/*
 * Builds the master-record page, loads it from a PatientRecord and reads it back, and turns the
 * user's typing into the page's signals. The constructor makes each control under its object name
 * and lays them out in person, fee-and-status, dates, picture, notes and button areas. It ends by
 * clearing the page with stofn_nyr. setRecord and the setters raise m_loading while they fill
 * controls, so only the user's own edits reach modified(), and record() collects the controls
 * back. An event filter on each line edit, the picture box and its label handles Enter, leaving a
 * box and double-clicks, calling the master-record checks and rewriting a box when they change its
 * text.
 */
#include "patients/ui/stofnpage.h"

#include "foundation/dates.h"
#include "foundation/seams.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

namespace glimra {

namespace {
QComboBox *combo(QWidget *parent, const char *name, const QStringList &items)
{
    // The combo box is owned by parent, and the object name is what setBold, control and
    // findChild-based lookups use to reach it later.
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Turning auto-default off keeps a push button from becoming a default button that Return
    // would press, so Return is left to the page's event filter.
    b->setAutoDefault(false);
    return b;
}

// The width a text box needs to show the longest date Day_text_dotted gives, in its own font
// and style (as QLineEdit works out its size hint).
int dateBoxWidth(const QLineEdit *box)
{
    // Takes the widest of twelve dated texts, the 28th of each month of one year, so the box fits
    // whichever month name or number Day_text_dotted prints widest.
    const QFontMetrics fm = box->fontMetrics();
    int text = 0;
    for (int month = 1; month <= 12; ++month)
        text = qMax(text, fm.horizontalAdvance(Day_text_dotted(Day_make(28, month, 2026))));
    const QMargins m = box->textMargins();
    QStyleOptionFrame opt;
    opt.initFrom(box);
    // The frame width goes into the style option so sizeFromContents adds the same frame the box
    // will actually draw.
    opt.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box);
    // The inner width is the widest date plus 2 pixels of the line edit's margin on each side, the
    // text margins and one average character of slack.
    const int inner = text + 2 * 2 + m.left() + m.right() + fm.averageCharWidth(); // 2: the line edit's own margin
    return box->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(inner, fm.height()), box).width();
}

QLabel *caption(const QString &text, QWidget *buddy)
{
    // The label goes on the buddy's parent so it lives in the same widget tree as the box.
    // setBuddy makes a mnemonic such as "&Kennitala" move focus to the box: Alt+K focuses m_id.
    auto *l = new QLabel(text, buddy->parentWidget());
    l->setBuddy(buddy);
    return l;
}
} // namespace

QLineEdit *StofnPage::edit(const char *name, int maxLength)
{
    // Every line edit, read-only ones included, gets the page as event filter, so Enter, leaving
    // the box and double-clicks reach eventFilter.
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    // A maxLength of 0 or less leaves the line edit's own limit in place.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    e->installEventFilter(this);
    // textEdited fires only on the user's typing, not on setText, so loading a record does not
    // mark the page modified through this connection.
    connect(e, &QLineEdit::textEdited, this, &StofnPage::emitModified);
    return e;
}

StofnPage::StofnPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StofnPage"));

    m_unique = edit("uniqueic");
    // The patient number is shown only; it is set by setRecord and setNumber and read back by
    // record().
    m_unique->setReadOnly(true);
    m_unique->setMaximumWidth(90);
    m_name = edit("nameic", 36);
    m_address = edit("heimaic", 30);
    m_postcode = edit("postcodeic", 10);
    m_postcode->setMaximumWidth(70);
    m_place = edit("sveitic", 30);
    m_id = edit("idic", 20);
    m_id->setMaximumWidth(120);
    m_hphone = edit("hphoneic", 20);
    m_wphone = edit("wphoneic", 20);
    m_gsm = edit("gsmEdit", 15);
    m_email = edit("emailEdit", 40);
    m_job = edit("jobic", 20);
    m_group = edit("pgroupic", 20);
    m_ref = edit("refic", 36);
    m_guardian = edit("guardic", 36);
    m_guardianId = edit("guardidic", 20);
    // A kennitala and a patient number stay readable however many buttons share their row.
    const int ktWidth = m_id->fontMetrics().horizontalAdvance(QStringLiteral("000000-00000")) + 12;
    m_id->setMinimumWidth(ktWidth);
    m_guardianId->setMinimumWidth(ktWidth);
    m_guardian->setMinimumWidth(
        m_guardian->fontMetrics().horizontalAdvance(QStringLiteral("Guðrún Eyja Pálsdóttir")) + 12);
    m_unique->setMinimumWidth(m_unique->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    m_last = edit("lastic");
    m_init = edit("initic");
    m_exam = edit("examic");
    m_compl = edit("complic");
    // The four date boxes are display only, and record() does not read them back.
    for (QLineEdit *e : { m_last, m_init, m_exam, m_compl })
        e->setReadOnly(true);
    m_trpros = edit("trprosic", 6);
    // The refund percentage and the insurer's status start read-only; a double-click in
    // eventFilter opens them for typing, and setRecord closes them again.
    m_trpros->setReadOnly(true);
    m_trpros->setMaximumWidth(70);
    m_trpros->setToolTip(QStringLiteral("Tvísmella til að opna/loka"));
    m_siStatus = edit("SIstatus", 30);
    m_siStatus->setReadOnly(true);
    m_siStatus->setToolTip(QStringLiteral("Tvísmella til að opna/loka"));
    m_siStatusButton = button(this, "B_sistatus", QStringLiteral("Uppfæra SÍ-stöðu"));
    m_siStatusButton->setToolTip(QStringLiteral("Sækja stöðu sjúklings hjá SÍ"));
    // Until the insurer's code assigns siStatusAction, a click only shows an information message.
    connect(m_siStatusButton, &QPushButton::clicked, this, [this] {
        if (siStatusAction)
            siStatusAction();
        else
            Show_info(QStringLiteral("Ekki tiltækt enn"));
    });

    m_gjald = combo(this, "gjald", feeClassItems());
    m_gender = combo(this, "CB_gender", genderItems());
    m_status = combo(this, "CB_status", statusItems());
    m_gsmop = combo(this, "gsmop", gsmopItems());
    m_sms = new QCheckBox(QStringLiteral("Vill fá SMS"), this);
    m_sms->setObjectName(QStringLiteral("smsbox"));
    for (QComboBox *c : { m_gjald, m_gender, m_status, m_gsmop })
        connect(c, &QComboBox::activated, this, &StofnPage::emitModified);
    // clicked, unlike toggled, does not fire on setChecked, so loading the record's SMS wish does
    // not count as a change.
    connect(m_sms, &QCheckBox::clicked, this, &StofnPage::emitModified);
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        // nameEdited is held back while a record is loading, the same as modified.
        if (!m_loading)
            emit nameEdited();
    });

    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("NotesEdit"));
    // With tab-changes-focus on, Tab leaves the notes instead of inserting a tab character.
    m_notes->setTabChangesFocus(true);
    // textChanged also fires on setPlainText, so only the m_loading check in emitModified keeps
    // setRecord from emitting modified here.
    connect(m_notes, &QPlainTextEdit::textChanged, this, &StofnPage::emitModified);

    // ---- The person ---------------------------------------------------------------------------
    auto *person = new QGroupBox(QStringLiteral("Sjúklingur"), this);
    auto *pg = new QGridLayout(person);
    pg->setHorizontalSpacing(8);
    pg->setVerticalSpacing(6);
    int r = 0;
    pg->addWidget(caption(QStringLiteral("Númer"), m_unique), r, 0);
    auto *numRow = new QHBoxLayout;
    numRow->addWidget(m_unique);
    numRow->addSpacing(16);
    numRow->addWidget(caption(QStringLiteral("&Kennitala"), m_id));
    numRow->addWidget(m_id);
    m_family = new QToolButton(this);
    m_family->setObjectName(QStringLiteral("SB_family"));
    m_family->setText(QStringLiteral("Sjá fjölskyldu"));
    m_family->setToolTip(QStringLiteral("Sjá fjölskyldu"));
    // The family button's click goes straight out as familyRequested; the page itself does nothing
    // else with it.
    connect(m_family, &QToolButton::clicked, this, &StofnPage::familyRequested);
    numRow->addWidget(m_family);
    m_registry = button(this, "B_thjodskra", QStringLiteral("Sækja úr &Þjóðskrá"));
    m_registry->setToolTip(QStringLiteral("Nafn, heimili og forráðamaður úr Þjóðskrá eftir kennitölunni (Alt+Þ)"));
    connect(m_registry, &QPushButton::clicked, this, &StofnPage::registryRequested);
    m_registryDisk = button(this, "B_thjodskra_diski", QStringLiteral("Af diski"));
    m_registryDisk->setToolTip(QStringLiteral("Leita eftir kennitölu eða nafni í Þjóðskrá á diski"));
    connect(m_registryDisk, &QPushButton::clicked, this, &StofnPage::localRegistryRequested);
    numRow->addStretch(1);
    // The number row spans grid columns 1 to 3, and the stretch at its end keeps the number,
    // kennitala and family button packed to the left.
    pg->addLayout(numRow, r++, 1, 1, 3);
    pg->addWidget(caption(QStringLiteral("&Nafn"), m_name), r, 0);
    // The registry's buttons beside the name they fetch (the kennitala's row is full).
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(m_registry);
    nameRow->addWidget(m_registryDisk);
    pg->addLayout(nameRow, r++, 1, 1, 3);
    pg->addWidget(caption(QStringLiteral("&Heimili"), m_address), r, 0);
    pg->addWidget(m_address, r++, 1, 1, 3);
    pg->addWidget(caption(QStringLiteral("&Póstnúmer"), m_postcode), r, 0);
    auto *pnoRow = new QHBoxLayout;
    pnoRow->addWidget(m_postcode);
    pnoRow->addWidget(m_place, 1);
    pg->addLayout(pnoRow, r++, 1, 1, 3);
    pg->addWidget(caption(QStringLiteral("Símar:  Hs."), m_hphone), r, 0);
    auto *phoneRow = new QHBoxLayout;
    phoneRow->addWidget(m_hphone);
    phoneRow->addWidget(caption(QStringLiteral("Vs."), m_wphone));
    phoneRow->addWidget(m_wphone);
    m_phones = button(this, "B_getphones", QStringLiteral("Sækja símanúmer"));
    m_phones->setToolTip(QStringLiteral("Símanúmer, netfang og starf úr símaskrá (Alt+M)"));
    connect(m_phones, &QPushButton::clicked, this, &StofnPage::phonesRequested);
    auto *phonesKey
        = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_M), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    phonesKey->setObjectName(QStringLiteral("SimanumerShortcut"));
    connect(phonesKey, &QShortcut::activated, m_phones, &QPushButton::click);
    phoneRow->addWidget(m_phones);
    pg->addLayout(phoneRow, r++, 1, 1, 3);
    pg->addWidget(caption(QStringLiteral("GSM"), m_gsm), r, 0);
    auto *gsmRow = new QHBoxLayout;
    gsmRow->addWidget(m_gsm);
    gsmRow->addWidget(m_gsmop);
    gsmRow->addSpacing(12);
    gsmRow->addWidget(m_sms);
    // "Senda SMS": the single-message window to the number in the box; "Senda tölvupóst": a
    // message to the address in the box.
    auto *sendSms = button(this, "B_sendsms", QStringLiteral("Senda SMS"));
    // The GSM box's text is read at the moment of the click, not when the page was loaded.
    connect(sendSms, &QPushButton::clicked, this, [this] { emit smsRequested(m_gsm->text()); });
    gsmRow->addWidget(sendSms);
    gsmRow->addStretch(1);
    pg->addLayout(gsmRow, r++, 1, 1, 3);
    pg->addWidget(caption(QStringLiteral("Netfang"), m_email), r, 0);
    auto *emailRow = new QHBoxLayout;
    emailRow->addWidget(m_email, 1);
    auto *sendEmail = button(this, "B_email", QStringLiteral("Senda tölvupóst"));
    connect(sendEmail, &QPushButton::clicked, this, [this] { emit emailRequested(m_email->text()); });
    emailRow->addWidget(sendEmail);
    pg->addLayout(emailRow, r++, 1, 1, 3);
    pg->addWidget(caption(QStringLiteral("Starf"), m_job), r, 0);
    pg->addWidget(m_job, r, 1);
    pg->addWidget(caption(QStringLiteral("Hópur"), m_group), r, 2);
    pg->addWidget(m_group, r++, 3);
    pg->addWidget(caption(QStringLiteral("Tilvísun"), m_ref), r, 0);
    pg->addWidget(m_ref, r++, 1, 1, 3);
    pg->addWidget(caption(QStringLiteral("Forráð"), m_guardian), r, 0);
    pg->addWidget(m_guardian, r, 1);
    pg->addWidget(caption(QStringLiteral("Kt. forráðamanns"), m_guardianId), r, 2);
    auto *guardianRow = new QHBoxLayout;
    guardianRow->addWidget(m_guardianId, 1);
    m_guardianDisk = button(this, "B_forrad_diski", QStringLiteral("Af diski"));
    m_guardianDisk->setToolTip(QStringLiteral("Velja forráðamann úr fjölskyldunni í Þjóðskrá á diski"));
    connect(m_guardianDisk, &QPushButton::clicked, this, &StofnPage::localGuardianRequested);
    guardianRow->addWidget(m_guardianDisk);
    // The guardian's kennitala and its disk button share grid column 3 of the guardian row.
    pg->addLayout(guardianRow, r++, 3);
    pg->setColumnStretch(1, 3);
    pg->setColumnStretch(3, 2);

    // ---- Fees and status -----------------------------------------------------------------------
    auto *state = new QGroupBox(QStringLiteral("Gjald og staða"), this);
    auto *sg = new QGridLayout(state);
    sg->setVerticalSpacing(6);
    r = 0;
    sg->addWidget(caption(QStringLiteral("Gjaldflokkur"), m_gjald), r, 0);
    sg->addWidget(m_gjald, r++, 1);
    sg->addWidget(caption(QStringLiteral("Kyn"), m_gender), r, 0);
    sg->addWidget(m_gender, r++, 1);
    sg->addWidget(caption(QStringLiteral("Staða"), m_status), r, 0);
    sg->addWidget(m_status, r++, 1);
    sg->addWidget(caption(QStringLiteral("Endurgreiðsla SÍ"), m_trpros), r, 0);
    // Left alignment keeps the short percentage box at its own width instead of filling the
    // column.
    sg->addWidget(m_trpros, r++, 1, Qt::AlignLeft);
    QLabel *siStatusLabel = caption(QStringLiteral("Staða hjá SÍ"), m_siStatus);
    siStatusLabel->setObjectName(QStringLiteral("L_SIstatus"));
    sg->addWidget(siStatusLabel, r, 0);
    sg->addWidget(m_siStatus, r++, 1);
    sg->addWidget(m_siStatusButton, r++, 1, Qt::AlignLeft);
    sg->setColumnStretch(1, 1);

    // The dates one under another, each box wide enough for the longest date of any month.
    auto *dates = new QGroupBox(QStringLiteral("Dagsetningar"), this);
    auto *dg = new QGridLayout(dates);
    dg->setVerticalSpacing(6);
    const std::pair<const char *, QLineEdit *> dateRows[]
        = { { "Síðast", m_last }, { "Skráning", m_init }, { "Skoðun", m_exam }, { "Meðferð lokið", m_compl } };
    r = 0;
    for (const auto &[label, box] : dateRows) {
        // Each date box gets the minimum width dateBoxWidth works out from that box's own font and
        // style.
        box->setMinimumWidth(dateBoxWidth(box));
        dg->addWidget(caption(QString::fromUtf8(label), box), r, 0);
        dg->addWidget(box, r++, 1);
    }
    dg->setColumnStretch(1, 1);

    // ---- The picture ---------------------------------------------------------------------------
    m_myndbox = new QFrame(this);
    m_myndbox->setObjectName(QStringLiteral("Myndbox"));
    m_myndbox->setFrameShape(QFrame::StyledPanel);
    m_myndbox->setMinimumSize(150, 180);
    m_myndbox->setMaximumSize(260, 320);
    // The frame is watched for double-clicks, which open the picture, and for resizes, which place
    // the picture again.
    m_myndbox->installEventFilter(this);
    // Image1 is a child of the frame, so the geometry placePicture sets is in the frame's
    // coordinates.
    m_image1 = new QLabel(m_myndbox);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setScaledContents(true);
    m_image1->setVisible(false);
    m_image1->installEventFilter(this);
    // A custom context menu lets a right-click on the picture pop up the same menu as the "Mynd
    // ..." button.
    m_image1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_mynd = new QToolButton(this);
    m_mynd->setObjectName(QStringLiteral("MyndButton"));
    m_mynd->setText(QStringLiteral("Mynd ..."));
    m_mynd->setPopupMode(QToolButton::InstantPopup);
    m_pictureMenu = new QMenu(this);
    m_pictureMenu->setObjectName(QStringLiteral("MyndMenu"));
    QAction *choose = m_pictureMenu->addAction(QStringLiteral("Velja nýja mynd"));
    choose->setObjectName(QStringLiteral("M_veljamynd"));
    m_viewAct = m_pictureMenu->addAction(QStringLiteral("&Skoða myndina nánar"));
    m_viewAct->setObjectName(QStringLiteral("M_skodamynd"));
    m_saveAct = m_pictureMenu->addAction(QStringLiteral("Vista mynd sem ..."));
    m_saveAct->setObjectName(QStringLiteral("M_vistamynd"));
    m_deleteAct = m_pictureMenu->addAction(QStringLiteral("&Eyða mynd af skrá ..."));
    m_deleteAct->setObjectName(QStringLiteral("M_eydamynd"));
    // Viewing, saving and deleting stay hidden until setPicture receives a non-null image;
    // choosing a new picture stays visible.
    for (QAction *a : { m_viewAct, m_saveAct, m_deleteAct })
        a->setVisible(false);
    m_mynd->setMenu(m_pictureMenu);
    connect(choose, &QAction::triggered, this, &StofnPage::chooseNewPicture);
    connect(m_viewAct, &QAction::triggered, this, &StofnPage::viewPicture);
    connect(m_saveAct, &QAction::triggered, this, &StofnPage::savePictureAs);
    connect(m_deleteAct, &QAction::triggered, this, &StofnPage::deletePictureRequested);
    connect(m_image1, &QLabel::customContextMenuRequested, this,
        [this](const QPoint &p) { m_pictureMenu->popup(m_image1->mapToGlobal(p)); });
    auto *pictureCol = new QVBoxLayout;
    pictureCol->addWidget(m_myndbox, 1);
    pictureCol->addWidget(m_mynd, 0, Qt::AlignRight);

    // ---- Notes ---------------------------------------------------------------------------------
    auto *notesBox = new QGroupBox(QStringLiteral("Athugasemdir"), this);
    auto *nl = new QVBoxLayout(notesBox);
    nl->addWidget(m_notes);
    notesBox->setMaximumHeight(260);

    // ---- Buttons -------------------------------------------------------------------------------
    m_geyma = button(this, "Geyma", QStringLiteral("&Geyma"));
    m_geyma->setToolTip(QStringLiteral("Geyma (Alt+G eða Ctrl+S)"));
    auto *save = new QShortcut(QKeySequence::Save, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    save->setObjectName(QStringLiteral("GeymaShortcut"));
    // Ctrl+S (QKeySequence::Save) clicks Geyma, so the shortcut and the button both emit
    // saveRequested.
    connect(save, &QShortcut::activated, m_geyma, &QPushButton::click);
    m_eyda = button(this, "Eyda", QStringLiteral("Taka af skrá"));
    m_texti = button(this, "Texti", QStringLiteral("Texti"));
    m_vidvorun = button(this, "Vidvorun", QStringLiteral("Viðvörun"));
    m_saga = button(this, "Sjukrasaga", QStringLiteral("Sjúkrasaga"));
    m_safn = button(this, "Myndasafn", QStringLiteral("Myndasafn"));
    m_greining = button(this, "Greining", QStringLiteral("Greining"));
    m_greining->setCheckable(true);
    m_geyma->setMinimumWidth(100);
    QFont bold = m_geyma->font();
    bold.setBold(true);
    m_geyma->setFont(bold);
    connect(m_geyma, &QPushButton::clicked, this, &StofnPage::saveRequested);
    connect(m_eyda, &QPushButton::clicked, this, &StofnPage::deleteRequested);
    connect(m_texti, &QPushButton::clicked, this, &StofnPage::textiRequested);
    connect(m_vidvorun, &QPushButton::clicked, this, &StofnPage::vidvorunRequested);
    connect(m_saga, &QPushButton::clicked, this, &StofnPage::sjukrasagaRequested);
    connect(m_safn, &QPushButton::clicked, this, &StofnPage::myndasafnRequested);
    connect(m_greining, &QPushButton::clicked, this, [this] {
        // Clicking a checkable button has already flipped it; flipping it back leaves the state
        // unchanged until setDiagnosisDown sets it.
        m_greining->setChecked(!m_greining->isChecked()); // the state follows the diagnosis text
        emit diagnosisRequested();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_geyma);
    buttons->addSpacing(12);
    for (QPushButton *b : { m_texti, m_vidvorun, m_greining, m_saga, m_safn })
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_eyda);

    // ---- The page ------------------------------------------------------------------------------
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    auto *rightCol = new QVBoxLayout;
    rightCol->addWidget(state);
    rightCol->addWidget(dates);
    rightCol->addStretch(1);
    grid->addWidget(person, 0, 0);
    grid->addLayout(rightCol, 0, 1);
    grid->addLayout(pictureCol, 0, 2);
    grid->addWidget(notesBox, 1, 0, 1, 3);
    grid->addLayout(buttons, 2, 0, 1, 3);
    // Row 3 holds nothing and takes all spare height, so the page's contents stay at the top when
    // the window grows.
    grid->setRowStretch(3, 1);
    // Spare width is split 5:3:2 between the person, the fee-and-dates column and the picture
    // column.
    grid->setColumnStretch(0, 5);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 2);
    grid->setRowStretch(1, 0);

    // Tab runs from the kennitala to the name, address, post code, place, home phone, work phone
    // and GSM; the number box is read-only and not in that chain.
    QWidget::setTabOrder(m_id, m_name);
    QWidget::setTabOrder(m_name, m_address);
    QWidget::setTabOrder(m_address, m_postcode);
    QWidget::setTabOrder(m_postcode, m_place);
    QWidget::setTabOrder(m_place, m_hphone);
    QWidget::setTabOrder(m_hphone, m_wphone);
    QWidget::setTabOrder(m_wphone, m_gsm);
    // The disk buttons stay hidden until setLocalRegistryVisible(true) is called.
    setLocalRegistryVisible(false);
    // Clearing the page here puts the check box, buttons and picture in the same state as a new
    // patient.
    stofn_nyr();
}

void StofnPage::setLocalRegistryVisible(bool on)
{
    m_registryDisk->setVisible(on);
    m_guardianDisk->setVisible(on);
}

// findChild searches the whole page tree and returns nullptr for an unknown name.
QWidget *StofnPage::control(const QString &objectName) const { return findChild<QWidget *>(objectName); }

void StofnPage::focusControl(const QString &objectName)
{
    // An unknown object name leaves the focus where it is.
    if (QWidget *w = control(objectName))
        w->setFocus();
}

void StofnPage::emitModified()
{
    if (!m_loading)
        emit modified();
}

void StofnPage::setRecord(const PatientRecord &rec)
{
    m_loading = true;
    // A number of 0 or less shows as an empty box, which record() turns into -1.
    m_unique->setText(rec.number > 0 ? QString::number(rec.number) : QString());
    m_name->setText(rec.name);
    m_address->setText(rec.address);
    m_postcode->setText(rec.postcode);
    m_place->setText(rec.place);
    m_id->setText(rec.kennitala);
    m_hphone->setText(rec.hphone);
    m_wphone->setText(rec.wphone);
    m_gsm->setText(rec.gsm);
    m_email->setText(rec.email);
    m_job->setText(rec.job);
    m_group->setText(rec.pgroup);
    m_ref->setText(rec.reference);
    m_guardian->setText(rec.guardian);
    m_guardianId->setText(rec.guardianId);
    m_last->setText(Day_text_dotted(rec.lastDate));
    m_init->setText(Day_text_dotted(rec.initDate));
    m_exam->setText(Day_text_dotted(rec.examDate));
    m_compl->setText(Day_text_dotted(rec.completeDate));
    m_trpros->setText(rec.trpros);
    // Loading a record also closes the two boxes that a double-click may have left open for
    // typing.
    m_trpros->setReadOnly(true);
    m_siStatus->setText(rec.siStatus);
    m_siStatus->setReadOnly(true);
    // Out-of-range values are clamped to the list's bounds: a fee class of 7 selects index 3, and
    // -2 selects index 0.
    m_gjald->setCurrentIndex(qBound(0, rec.feeClass, 3));
    m_gender->setCurrentIndex(qBound(0, rec.gender, 3));
    m_status->setCurrentIndex(qBound(0, rec.status, 2));
    m_sms->setChecked(rec.wantsSms);
    m_gsmop->setCurrentIndex(qBound(0, rec.gsmop, 3));
    m_notes->setPlainText(rec.notes);
    // The flags have no control of their own; they are kept here only so that record() hands them
    // back unchanged.
    m_flags = rec.flags;
    m_loading = false;
}

PatientRecord StofnPage::record() const
{
    PatientRecord r;
    // An empty or non-numeric box gives toInt 0, so the number becomes -1; "125" gives 125.
    r.number = m_unique->text().toInt() > 0 ? m_unique->text().toInt() : -1;
    r.name = m_name->text();
    r.address = m_address->text();
    r.postcode = m_postcode->text();
    r.place = m_place->text();
    r.kennitala = m_id->text();
    r.hphone = m_hphone->text();
    r.wphone = m_wphone->text();
    r.gsm = m_gsm->text();
    r.email = m_email->text();
    r.job = m_job->text();
    r.pgroup = m_group->text();
    r.reference = m_ref->text();
    r.guardian = m_guardian->text();
    r.guardianId = m_guardianId->text();
    r.trpros = m_trpros->text();
    r.siStatus = m_siStatus->text();
    r.feeClass = m_gjald->currentIndex();
    r.gender = m_gender->currentIndex();
    r.status = m_status->currentIndex();
    r.wantsSms = m_sms->isChecked();
    r.gsmop = m_gsmop->currentIndex();
    r.notes = m_notes->toPlainText();
    r.flags = m_flags;
    return r;
}

void StofnPage::stofn_nyr()
{
    // An empty record with the SMS wish set is loaded through setRecord, so the combo boxes get
    // the clamped indexes of the record's defaults.
    PatientRecord empty;
    empty.wantsSms = true;
    setRecord(empty);
    setPicture(QImage());
    setPatientButtonsEnabled(false);
    setDiagnosisDown(false);
    // The buttons are looked up by object name, so "Vidvorun" is used here, not the caption
    // "Viðvörun".
    for (const char *b : { "Texti", "Vidvorun", "Myndasafn" })
        setBold(QString::fromLatin1(b), false);
}

void StofnPage::setNumber(int punique)
{
    m_loading = true;
    // setText emits no textEdited, so showing a new number does not mark the page modified.
    m_unique->setText(QString::number(punique));
    m_loading = false;
}

void StofnPage::setFeeClass(int feeClass)
{
    m_loading = true;
    // setCurrentIndex emits no activated, so setting the fee class from code does not emit
    // modified; kennitalaEnter emits it explicitly instead.
    m_gjald->setCurrentIndex(qBound(0, feeClass, 3));
    m_loading = false;
}

// This is -1 only when the combo box holds no items.
int StofnPage::feeClass() const { return m_gjald->currentIndex(); }

void StofnPage::setPatientButtonsEnabled(bool on)
{
    // Geyma, Greining and the registry buttons are not in this list and stay enabled for a new
    // patient.
    for (QPushButton *b : { m_texti, m_vidvorun, m_eyda, m_saga, m_safn })
        b->setEnabled(on);
}

void StofnPage::setBold(const QString &name, bool bold)
{
    // A name that matches no push button leaves every font unchanged.
    if (auto *b = findChild<QPushButton *>(name)) {
        QFont f = b->font();
        f.setBold(bold);
        b->setFont(f);
    }
}

bool StofnPage::isBold(const QString &name) const
{
    auto *b = findChild<QPushButton *>(name);
    // A missing button counts as not bold.
    return b && b->font().bold();
}

void StofnPage::setDiagnosisDown(bool down) { m_greining->setChecked(down); }

void StofnPage::setPicture(const QImage &image)
{
    m_image = image;
    // A null image hides the label and the view, save and delete actions together.
    m_image1->setVisible(!image.isNull());
    for (QAction *a : { m_viewAct, m_saveAct, m_deleteAct })
        a->setVisible(!image.isNull());
    if (!image.isNull())
        m_image1->setPixmap(QPixmap::fromImage(image));
    else
        m_image1->clear();
    // Placing is skipped inside placePicture when the image is null, so an empty label keeps its
    // last geometry while hidden.
    placePicture();
}

QRect StofnPage::pictureGeometry() const { return m_image1->geometry(); }

void StofnPage::placePicture()
{
    if (m_image.isNull())
        return;
    // The rectangle comes from pictureRect for the image's size within the frame's current size,
    // and is recomputed on every page or frame resize.
    const QRect r = pictureRect(m_image.size(), m_myndbox->size());
    m_image1->setGeometry(r);
}

void StofnPage::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, and then the picture is fitted again to the frame's size.
    QWidget::resizeEvent(event);
    placePicture();
}

void StofnPage::kennitalaEnter()
{
    // The master-record check gets the typed text and the current fee class and returns the text
    // to show, whether the kennitala is valid, and whether the fee class is to change.
    const KennitalaEnter k = glimra::kennitalaEnter(m_id->text(), m_gjald->currentIndex());
    m_loading = true;
    m_id->setText(k.text);
    m_loading = false;
    if (k.feeChanged) {
        m_gjald->setCurrentIndex(k.feeClass);
        // The fee change is announced directly with modified and feeClassSetToSi, since
        // setCurrentIndex emits no activated; rewriting the kennitala text alone emits nothing
        // here.
        emit modified();
        emit feeClassSetToSi();
    }
    if (k.valid)
        focusNextChild();
    else
        Show_error(QStringLiteral("Ógild kennitala!"));
}

void StofnPage::postcodeEnter()
{
    // Without placeLookup, Enter in the post-code box only moves on to the next control.
    if (placeLookup) {
        const QString place = placeLookup(m_postcode->text().trimmed());
        // The place box is rewritten, and the page marked modified, only when the looked-up place
        // differs from what is shown.
        if (place != m_place->text()) {
            m_place->setText(place);
            emitModified();
        }
    }
    focusNextChild();
}

bool StofnPage::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    // Returning true consumes the double-click, so the line edit does not also select a word.
    if ((box == m_siStatus || box == m_trpros) && box && event->type() == QEvent::MouseButtonDblClick) {
        // The insurer's status and percentage are opened for typing and closed again.
        box->setReadOnly(!box->isReadOnly());
        return true;
    }
    if (box && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Enter is consumed in every watched line edit, read-only ones included; boxes other than
        // the kennitala and post code just move focus on.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (box == m_id)
                kennitalaEnter();
            else if (box == m_postcode)
                postcodeEnter();
            else
                focusNextChild();
            return true;
        }
    } else if (box && event->type() == QEvent::FocusOut && !m_loading) {
        auto replace = [this](QLineEdit *e, const QString &text) {
            // The box is rewritten and the page marked modified only when the check changes the
            // text; a kennitala already in its final form leaves nothing to do.
            if (e->text() != text) {
                e->setText(text);
                emitModified();
            }
        };
        if (box == m_id)
            replace(m_id, kennitalaLeave(m_id->text()));
        else if (box == m_name) {
            // The gender is worked out from the name and the current choice and is changed only
            // when the result differs.
            const int g = nameLeaveGender(m_name->text(), m_gender->currentIndex());
            if (g != m_gender->currentIndex()) {
                m_gender->setCurrentIndex(g);
                emitModified();
            }
        } else if (box == m_hphone || box == m_wphone || box == m_gsm)
            replace(box, phoneLeave(box->text(), m_phoneDash));
    } else if (box && event->type() == QEvent::MouseButtonDblClick && (box == m_trpros || box == m_siStatus)) {
        box->setReadOnly(!box->isReadOnly());
        return true;
    } else if ((watched == m_image1 || watched == m_myndbox) && event->type() == QEvent::MouseButtonDblClick) {
        if (hasPicture())
            emit viewPicture();
        // The double-click is consumed even when there is no picture, and viewPicture is emitted
        // only when there is one.
        return true;
    } else if (watched == m_myndbox && event->type() == QEvent::Resize) {
        // Resize is not consumed, so the frame still handles it after the picture has been placed
        // again.
        placePicture();
    }
    // Everything not handled above goes on to the base class.
    return QWidget::eventFilter(watched, event);
}

} // namespace glimra
