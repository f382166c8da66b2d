/*
 * Builds the chart's "Status" tab (chart, tooth entry, enlarged tooth, action buttons, DMF grid,
 * commands) and the "Eldri status" tab, and relays clicks, keys and menu choices to TVorpGard.
 * Data flows one way: the page calls the gard's click and action methods, and the gard's signals
 * call the update methods, which redraw the widgets from the gard's state. Group buttons open up
 * to twelve sub-buttons, whose action codes live in a "kodi" property. The host callbacks supply
 * status text, page switching, print scale and the open patient's values.
 */
#include "chart/ui/statuspage.h"

#include "chart/chartprint.h"
#include "chart/toothui/tannstaekkun.h"
#include "chart/ui/chartview.h"
#include "foundation/dates.h"
#include "foundation/seams.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace glimra {

namespace {

// Object names for the group buttons, in the order hnappahopar returns the groups. The list must
// have an entry for each group it returns.
const char *const kGroupNames[]
    = { "SB_fyllingar", "SB_kronur", "SB_millilidir", "SB_stifti", "SB_vantar", "SB_gomur", "SB_hreinsa", "SB_merkja" };
// The same for the buttons stakirHnappar returns.
const char *const kLoneNames[] = { "SB_igraedsla", "SB_skemmdir", "SB_hreinsaflot" };
// Four rows of three; a group with more buttons shows only the first twelve.
constexpr int kSubButtons = 12;
// kCodeRole holds an older status's document Ser and kDateRole its day number.
constexpr int kCodeRole = Qt::UserRole;
constexpr int kDateRole = Qt::UserRole + 1;

// The picture of the button without a caption (256, "Hreinsa flöt"): a sound surface.
QIcon hreinsaFlotIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({ QPoint(1, 3), QPoint(14, 3), QPoint(11, 12), QPoint(4, 12) }));
    return QIcon(pm);
}

} // namespace

StatusPage::StatusPage(TVorpGard &gard, StatusPageHost host, QWidget *parent)
    : QWidget(parent), m_gard(gard), m_host(std::move(host))
{
    setObjectName(QStringLiteral("StatusPage"));
    // Built before the connections below, which use the widgets it makes.
    build();

    connect(m_chart, &ChartView::toothClicked, this, [this](int tooth) { m_gard.click_tonn(tooth); });
    // The tooth under the pointer is not used; the same action menu opens.
    connect(m_chart, &ChartView::menuRequested, this, [this](const QPoint &at, int) { actionMenu()->popup(at); });
    connect(m_staekkun, &TannStaekkun::placeClicked, this, [this](int place) { m_gard.click_flot(place); });
    connect(m_staekkun, &TannStaekkun::letterTyped, this, &StatusPage::letterTyped);
    // Enter in "Tönn:" selects the tooth and is used up here: the main window's Enter-as-Tab would
    // otherwise move the focus on from the enlarged tooth it has just gone to.
    m_tonnNr->installEventFilter(this);

    // Any tooth change redraws the whole cached chart.
    connect(&m_gard, &TVorpGard::tonnBreytt, m_chart, [this](int) { m_chart->redraw(); });
    connect(&m_gard, &TVorpGard::staekkunBreytt, this, &StatusPage::updateTooth);
    connect(&m_gard, &TVorpGard::adgerdBreytt, this, &StatusPage::updateAction);
    connect(&m_gard, &TVorpGard::dmfBreytt, this, &StatusPage::updateDmf);
    connect(&m_gard, &TVorpGard::pip, this, [] { QApplication::beep(); });
    connect(&m_gard, &TVorpGard::sjuklingurBreyttist, this, [this](int) {
        // The older statuses belong to the patient they were found for.
        m_olderList->clear();
        m_olderTeeth = {};
        m_older->redraw();
        m_dateLabel->clear();
        // Back to the "Status" tab with no group held and no sub-buttons showing.
        m_pages->setCurrentIndex(0);
        hideSubButtons();
        for (QToolButton *b : m_groupButtons)
            b->setChecked(false);
    });
    // The first updates fill the action label, enlarged tooth and DMF grid from whatever the gard
    // holds now.
    updateAction();
    updateTooth();
    updateDmf();
}

QToolButton *StatusPage::makeButton(const QString &name, const QString &text, int code)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The action code rides on the button as "kodi". Sub-buttons get new codes when a group is
    // shown, and updateAction compares the code with the gard's action.
    b->setProperty("kodi", code);
    return b;
}

void StatusPage::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("StatusSidur"));
    outer->addWidget(m_pages);

    // ---- "Status" -------------------------------------------------------------------------
    auto *status = new QWidget(m_pages);
    status->setObjectName(QStringLiteral("StatusSida"));
    auto *row = new QHBoxLayout(status);
    // The chart is drawn from the gard's current teeth each time the cache is rebuilt, so redraw
    // is enough after a change.
    m_chart = new ChartView(
        [this](QPainter &p, double s) { smida_allar(p, m_gard.tennur(), s, QPointF(), m_gard.teikniStillingar(s)); },
        status);
    m_chart->setObjectName(QStringLiteral("TanngardMynd"));
    m_chart->setFocusPolicy(Qt::ClickFocus);
    // Chart and panel share the width 3 : 2, with the panel capped at 420 pixels.
    row->addWidget(m_chart, 3);

    auto *panel = new QWidget(status);
    panel->setObjectName(QStringLiteral("StatusPanel"));
    panel->setMaximumWidth(420);
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    row->addWidget(panel, 2);

    auto *top = new QHBoxLayout;
    auto *toothBox = new QVBoxLayout;
    auto *tonnLabel = new QLabel(QStringLiteral("&Tönn:"), panel);
    m_tonnNr = new QLineEdit(panel);
    m_tonnNr->setObjectName(QStringLiteral("TonnNr"));
    // Two characters fit each tooth text from "11" to "85"; the strict test on Enter decides the
    // rest.
    m_tonnNr->setMaxLength(2);
    m_tonnNr->setMaximumWidth(60);
    m_tonnNr->setToolTip(QStringLiteral("Sláðu inn tönn (t.d. 16) og Enter: eins og smellt sé á hana."));
    tonnLabel->setBuddy(m_tonnNr);
    toothBox->addWidget(tonnLabel);
    toothBox->addWidget(m_tonnNr);
    auto *menuButton = new QToolButton(panel);
    menuButton->setObjectName(QStringLiteral("B_adgerdir"));
    menuButton->setText(QStringLiteral("&Aðgerðir"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setMenu(actionMenu());
    // The shared menu is filled again from adgerdaValmynd on each press.
    connect(menuButton, &QToolButton::pressed, this, [this, menuButton] { menuButton->setMenu(actionMenu()); });
    toothBox->addWidget(menuButton);
    toothBox->addStretch();
    top->addLayout(toothBox);
    m_staekkun = new TannStaekkun(panel);
    m_staekkun->setMinimumSize(128, 128);
    m_staekkun->setMaximumSize(256, 256);
    m_staekkun->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_staekkun->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_staekkun, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { actionMenu()->popup(m_staekkun->mapToGlobal(at)); });
    top->addWidget(m_staekkun, 1);
    col->addLayout(top);

    m_actionLabel = new QLabel(panel);
    m_actionLabel->setObjectName(QStringLiteral("AdgerdLabel"));
    QFont bold = m_actionLabel->font();
    bold.setBold(true);
    m_actionLabel->setFont(bold);
    col->addWidget(m_actionLabel);

    auto *groups = new QGridLayout;
    groups->setSpacing(2);
    const QList<Hnappahopur> hopar = hnappahopar();
    for (int i = 0; i < hopar.size(); ++i) {
        // The groups fill a grid four wide, rows 0 and 1 for eight groups. toggled, not clicked,
        // drives pressGroup, so setChecked from code reaches it too.
        QToolButton *b = makeButton(QString::fromLatin1(kGroupNames[i]), hopar.at(i).heiti, 0);
        const int group = hopar.at(i).hopur;
        connect(b, &QToolButton::toggled, this, [this, group](bool down) { pressGroup(group, down); });
        groups->addWidget(b, i / 4, i % 4);
        m_groupButtons.append(b);
        m_groupOf.append(group);
    }
    const QList<Hnappur> lone = stakirHnappar();
    for (int i = 0; i < lone.size(); ++i) {
        QToolButton *b = makeButton(QString::fromLatin1(kLoneNames[i]), lone.at(i).texti, lone.at(i).kodi);
        // A lone button without a caption shows the icon and carries its action's text as a
        // tooltip.
        if (lone.at(i).texti.isEmpty()) {
            b->setIcon(hreinsaFlotIcon());
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            b->setToolTip(adgerdarTexti(lone.at(i).kodi));
        }
        const int code = lone.at(i).kodi;
        connect(b, &QToolButton::clicked, this, [this, code] { chooseAction(code); });
        // The lone buttons sit in row 2, under the groups.
        groups->addWidget(b, 2, i);
        m_loneButtons.append(b);
    }
    col->addLayout(groups);

    m_subLabel = new QLabel(panel);
    m_subLabel->setObjectName(QStringLiteral("UndirLabel"));
    col->addWidget(m_subLabel);
    auto *subs = new QGridLayout;
    subs->setSpacing(2);
    for (int i = 0; i < kSubButtons; ++i) {
        QToolButton *b = makeButton(QStringLiteral("SubB_%1").arg(i + 1), QString(), 0);
        connect(b, &QToolButton::clicked, this, [this, b] {
            const int code = b->property("kodi").toInt();
            // Codes below kHopadgerdir go to setadg as the current action. Codes from kHopadgerdir
            // up run through doinstant.
            if (code >= kHopadgerdir) {
                // A group action: the sub-buttons go, the button pops up, no action.
                hideSubButtons();
                for (QToolButton *g : m_groupButtons) {
                    // Signals are blocked so releasing a group does not re-enter pressGroup.
                    const QSignalBlocker block(g);
                    g->setChecked(false);
                }
                m_gard.doinstant(code);
                // The sub-button is released too, since no action is held afterwards.
                b->setChecked(false);
                return;
            }
            m_gard.setadg(code);
        });
        b->hide();
        subs->addWidget(b, i / 3, i % 3);
        m_subButtons.append(b);
    }
    col->addLayout(subs);

    auto *dmfBox = new QGroupBox(QStringLiteral("DMF"), panel);
    dmfBox->setObjectName(QStringLiteral("DMFBox"));
    auto *dmfLayout = new QVBoxLayout(dmfBox);
    m_dmf = new QTableWidget(3, 5, dmfBox);
    m_dmf->setObjectName(QStringLiteral("DMFGrid"));
    m_dmf->horizontalHeader()->hide();
    m_dmf->verticalHeader()->hide();
    m_dmf->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dmf->setSelectionMode(QAbstractItemView::NoSelection);
    m_dmf->setFocusPolicy(Qt::NoFocus);
    m_dmf->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dmf->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dmf->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    const int rowHeight = m_dmf->fontMetrics().height() + 6;
    for (int r = 0; r < 3; ++r)
        m_dmf->setRowHeight(r, rowHeight);
    // The height fits exactly three rows plus the frame, so the grid never needs scrolling.
    m_dmf->setFixedHeight(3 * rowHeight + 2 * m_dmf->frameWidth());
    dmfLayout->addWidget(m_dmf);
    col->addWidget(dmfBox);

    auto *commands = new QGridLayout;
    struct Command {
        const char *name, *text;
        void (StatusPage::*slot)();
    } const list[] = { { "B_geymaskjol", "Geyma í skjöl", &StatusPage::storeOlder },
        { "B_afritamynd", "Afrita mynd", &StatusPage::copyPicture },
        { "B_afritaupp", "Afrita uppl.", &StatusPage::copyInfo },
        { "B_prentamynd", "Prenta mynd", &StatusPage::printPicture },
        { "B_sagatannar", "saga tannar", &StatusPage::toothHistory } };
    // Five commands in two columns: rows 0 and 1 full, the fifth alone in row 2.
    for (int i = 0; i < 5; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(list[i].text), panel);
        b->setObjectName(QString::fromLatin1(list[i].name));
        // Not auto-default, so Enter elsewhere on the page does not press these buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, list[i].slot);
        commands->addWidget(b, i / 2, i % 2);
    }
    col->addLayout(commands);
    col->addStretch();
    m_pages->addTab(status, QStringLiteral("Status"));

    // ---- "Eldri status" ---------------------------------------------------------------------
    auto *older = new QWidget(m_pages);
    older->setObjectName(QStringLiteral("EldriSida"));
    auto *orow = new QHBoxLayout(older);
    auto *left = new QVBoxLayout;
    auto *finna = new QPushButton(QStringLiteral("&Finna ..."), older);
    finna->setObjectName(QStringLiteral("B_finna"));
    finna->setAutoDefault(false);
    connect(finna, &QPushButton::clicked, this, &StatusPage::findOlder);
    left->addWidget(finna);
    m_olderList = new QListWidget(older);
    m_olderList->setObjectName(QStringLiteral("EldriListi"));
    m_olderList->setMaximumWidth(200);
    connect(m_olderList, &QListWidget::itemDoubleClicked, this, &StatusPage::showOlder);
    connect(m_olderList, &QListWidget::itemActivated, this, &StatusPage::showOlder);
    left->addWidget(m_olderList);
    orow->addLayout(left);
    auto *right = new QVBoxLayout;
    m_dateLabel = new QLabel(older);
    m_dateLabel->setObjectName(QStringLiteral("DagsLabel"));
    m_dateLabel->setFont(bold);
    right->addWidget(m_dateLabel);
    m_older = new ChartView(
        [this](QPainter &p, double s) { smida_allar(p, m_olderTeeth, s, QPointF(), m_gard.teikniStillingar(s)); },
        older);
    m_older->setObjectName(QStringLiteral("EldriMynd"));
    right->addWidget(m_older, 1);
    orow->addLayout(right, 1);
    m_pages->addTab(older, QStringLiteral("Eldri status"));

    // Tab from "Tönn:" goes straight to the enlarged tooth, where the surface letters are typed.
    setTabOrder(m_tonnNr, m_staekkun);
}

QMenu *StatusPage::actionMenu()
{
    // One menu object is kept and refilled on each call; the menu button and both context menus
    // share it.
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("AdgerdaValmynd"));
    }
    m_menu->clear();
    // fill is held in a std::function so the lambda can call itself for submenus.
    std::function<void(QMenu *, const QList<Valmyndarlidur> &)> fill
        = [&](QMenu *menu, const QList<Valmyndarlidur> &items) {
              for (const Valmyndarlidur &item : items) {
                  if (item.skil) {
                      menu->addSeparator();
                  } else if (!item.undir.isEmpty()) {
                      fill(menu->addMenu(item.texti), item.undir);
                  } else {
                      const int code = item.kodi;
                      QAction *a = menu->addAction(item.texti);
                      a->setData(code);
                      connect(a, &QAction::triggered, this, [this, code] { chooseAction(code); });
                  }
              }
          };
    fill(m_menu, adgerdaValmynd());
    return m_menu;
}

void StatusPage::pressGroup(int group, bool down)
{
    // A group code that has no button is ignored.
    const int index = m_groupOf.indexOf(group);
    if (index < 0)
        return;
    QToolButton *button = m_groupButtons.at(index);
    // When the button does not show the asked state, setting it emits toggled, which calls this
    // again with the states matching; the rest runs on that second call.
    if (button->isChecked() != down) {
        button->setChecked(down); // comes back here through toggled
        return;
    }
    if (!down) {
        // Releasing a group while another group's sub-buttons show leaves them alone.
        if (m_shownGroup == group)
            hideSubButtons();
        return;
    }
    // The other groups are released with signals blocked, so their pressGroup does not run and
    // hide the sub-buttons shown next.
    for (QToolButton *b : m_groupButtons)
        if (b != button) {
            const QSignalBlocker block(b);
            b->setChecked(false);
        }
    showSubButtons(group);
    m_gard.hopurValinn();
}

void StatusPage::showSubButtons(int group)
{
    // An unknown group leaves the buttons and m_shownGroup as they were.
    for (const Hnappahopur &g : hnappahopar()) {
        if (g.hopur != group)
            continue;
        for (int i = 0; i < kSubButtons; ++i) {
            QToolButton *b = m_subButtons.at(i);
            const QSignalBlocker block(b);
            b->setChecked(false);
            // Buttons past the group's count are hidden: a group of 5 shows buttons 1-5 and hides
            // 6-12.
            if (i < g.hnappar.size()) {
                b->setText(g.hnappar.at(i).texti);
                b->setProperty("kodi", g.hnappar.at(i).kodi);
                b->setToolTip(adgerdarTexti(g.hnappar.at(i).kodi));
                b->show();
            } else {
                b->hide();
            }
        }
        m_subLabel->setText(g.heiti);
        m_shownGroup = group;
    }
}

void StatusPage::hideSubButtons()
{
    for (QToolButton *b : m_subButtons)
        b->hide();
    m_subLabel->clear();
    // 0 marks that no group is shown.
    m_shownGroup = 0;
}

void StatusPage::chooseAction(int code)
{
    // A button without a group or a menu item: the sub-buttons go first.
    hideSubButtons();
    for (QToolButton *g : m_groupButtons) {
        const QSignalBlocker block(g);
        g->setChecked(false);
    }
    if (code >= kHopadgerdir)
        m_gard.doinstant(code);
    else
        m_gard.setadg(code);
    // The label and the checked buttons are refreshed from the gard's state right after the call.
    updateAction();
}

void StatusPage::updateAction()
{
    m_actionLabel->setText(m_gard.adgerdarMerki());
    const int code = m_gard.adgerd();
    for (QToolButton *b : m_subButtons + m_loneButtons) {
        const QSignalBlocker block(b);
        // Only a visible button whose code equals the gard's action is checked. A negative action
        // clears them all, and a hidden sub-button holding an old code stays unchecked.
        b->setChecked(code >= 0 && !b->isHidden() && b->property("kodi").toInt() == code);
    }
}

void StatusPage::updateTooth()
{
    m_tonnNr->setText(m_gard.tonnTexti());
    if (m_gard.tonn() >= 0)
        m_staekkun->setTooth(m_gard.tonn(), m_gard.tonnFaersla(m_gard.tonn()));
    else
        m_staekkun->clearTooth();
}

void StatusPage::updateDmf()
{
    // Each row of the table fills one grid row, cell by cell.
    const QList<QStringList> table = m_gard.dmf().tafla();
    for (int r = 0; r < table.size(); ++r)
        for (int c = 0; c < table.at(r).size(); ++c) {
            QTableWidgetItem *item = m_dmf->item(r, c);
            // Items are made the first time a cell is filled. Row 0 and column 0 are headings and
            // bold, column 0 is left aligned, and the counts are centred.
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
                if (r == 0 || c == 0) {
                    QFont f = item->font();
                    f.setBold(true);
                    item->setFont(f);
                }
                m_dmf->setItem(r, c, item);
            }
            item->setText(table.at(r).at(c));
        }
}

bool StatusPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tonnNr && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and Enter are consumed here; other keys go on to the line edit.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            tonnNrEntered();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StatusPage::tonnNrEntered()
{
    const QString text = m_tonnNr->text().trimmed();
    // The strict test rejects area codes: "16" passes and becomes index 5, while "10" beeps and is
    // selected for retyping.
    if (!Tann_is_logleg_strangt(text)) {
        QApplication::beep();
        m_tonnNr->selectAll();
        return;
    }
    m_gard.click_tonn(tann_str2int(text));
    // Focus moves to the enlarged tooth only when the gard has taken a tooth, so the letters typed
    // next go to its surfaces.
    if (m_gard.tonn() >= 0)
        m_staekkun->setFocus(Qt::TabFocusReason);
    else
        m_tonnNr->selectAll();
}

void StatusPage::letterTyped(QChar letter)
{
    // Letters name roots instead of surfaces while the current action belongs to the root group.
    const int place = stadurStafs(letter, ahrifaHopur(m_gard.adgerd()) == kRotahopur);
    if (m_gard.tonn() < 0 || place < 0) {
        QApplication::beep();
        return;
    }
    m_gard.click_flot(place);
}

void StatusPage::storeOlder()
{
    QString villa;
    // On failure the gard's message is shown and nothing else happens.
    if (!m_gard.geymaEldriStatus(&villa)) {
        Show_error(villa);
        return;
    }
    if (m_host.statusText)
        m_host.statusText(QStringLiteral("Status geymdur í skjölum: ") + Day_text(Day_today()));
    // The list is refreshed only when it already shows entries, so a list never searched stays
    // empty.
    if (m_olderList->count() > 0)
        findOlder();
}

void StatusPage::findOlder()
{
    QString villa;
    const QList<EldriStatus> list = m_gard.eldriStatusar(&villa);
    // The list is emptied before the error check, so a failed search leaves it empty.
    m_olderList->clear();
    if (!villa.isEmpty()) {
        Show_error(villa);
        return;
    }
    for (const EldriStatus &s : list) {
        // An entry shows its day when the document has one, and its description otherwise. Ser and
        // day go into the item's roles for showOlder.
        auto *item = new QListWidgetItem(s.dags > 0 ? Day_text(s.dags) : s.lys, m_olderList);
        item->setData(kCodeRole, s.ser);
        item->setData(kDateRole, s.dags);
        item->setToolTip(s.lys);
    }
    if (list.isEmpty() && m_host.statusText)
        m_host.statusText(QStringLiteral("Engin eldri status eru skráð hjá sjúklingnum."));
    // The first entry is selected and the list focused, so Enter (itemActivated) opens it at once.
    if (m_olderList->count() > 0)
        m_olderList->setCurrentRow(0);
    m_olderList->setFocus();
}

void StatusPage::showOlder(QListWidgetItem *item)
{
    if (!item)
        return;
    QString villa;
    const auto teeth = m_gard.lesaEldriStatus(item->data(kCodeRole).toInt(), &villa);
    if (!teeth) {
        // A failed read without a message still shows a general one.
        Show_error(villa.isEmpty() ? QStringLiteral("Ekki tókst að lesa eldri status.") : villa);
        return;
    }
    m_olderTeeth = *teeth;
    m_older->redraw();
    const int dags = item->data(kDateRole).toInt();
    m_dateLabel->setText(dags > 0 ? Day_text(dags) : item->text());
    // The window's "Status" page is brought forward first, then the inner tab switches to the
    // older chart.
    if (m_host.showPage)
        m_host.showPage(QStringLiteral("Status"));
    m_pages->setCurrentIndex(1);
}

void StatusPage::copyPicture() { QApplication::clipboard()->setImage(m_gard.mynd(1)); }

void StatusPage::copyInfo()
{
    auto *data = new QMimeData;
    // Text and picture go in one mime object, so a paste target takes whichever it accepts; the
    // clipboard takes ownership of it.
    data->setText(upplysingaTexti(m_host.patient ? m_host.patient() : OpenPatientValues {}));
    data->setImageData(m_gard.mynd(1));
    QApplication::clipboard()->setMimeData(data);
}

void StatusPage::printPicture()
{
    QString villa;
    // Without a host scale the picture prints at scale 6.
    const int s = m_host.printScale ? m_host.printScale() : 6;
    if (!prentaMynd(m_host.patient ? m_host.patient() : OpenPatientValues {}, m_gard, s, &villa))
        Show_error(villa);
    else if (m_host.statusText)
        m_host.statusText(QStringLiteral("Tanngarður sendur á prentara."));
}

void StatusPage::toothHistory()
{
    // The history is shown on the window's "Kort" page, when the host can switch pages.
    m_gard.sagaTannar();
    if (m_host.showPage)
        m_host.showPage(QStringLiteral("Kort"));
}

} // namespace glimra
