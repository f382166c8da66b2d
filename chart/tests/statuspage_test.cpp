// The page "Status" in Vorp's main window with the patient register: the chart comes with the
// patient and is written on every path that closes it (the menu, the register's own close, a new
// search, opening another patient, a new patient, the program's end), the buttons, the menu, the
// keyboard, the older statuses, the copies and the printed chart.
#include "chart/toothui/tannstaekkun.h"
#include "chart/ui/charthost.h"
#include "chart/ui/chartview.h"
#include "chart/ui/statuspage.h"
#include "chart/vorpgard.h"
#include "chartstore.h"
#include "patients/ui/mainformhost.h"
#include "patients/ui/patientscontroller.h"
#include "printing/printcapture.h"
#include "settings/componentstore.h"
#include "shell/ui/tmainform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace glimra;
using namespace glimra::test;

namespace {

// Turns a tooth number written as on the card ("16", "55") into the chart's tooth index.
int tonn(const char *text) { return tann_str2int(QString::fromLatin1(text)); }

// The main window with the patient register and the chart installed on the ChartStore's data
// module. It runs once per engine.
class StatusPageTest : public ChartStore {
public:
    void SetUp() override
    {
        ChartStore::SetUp();
        // Makes this test's store the process-wide data module before the window is built.
        // ChartStore::TearDown sets it back to null.
        setDataModule(m_data.get());
        m_store = std::make_unique<ComponentStore>(m_dir.filePath(QStringLiteral("state.ini")));
        m_main = std::make_unique<TMainform>(m_dir.path(), *m_store);
        m_ctl = installPatientRegister(*m_main, *m_data);
        m_chart = installChart(*m_main, *m_data);
        // The shared open chart keeps changes that failed to save in this folder, inside the
        // temporary directory.
        opinnTanngardur().setBidmappa(m_dir.filePath(QStringLiteral("local/Tanngardur")));
        m_main->resize(1280, 800);
        m_main->show();
        // The window must be active for keyboard focus and key clicks to reach its widgets.
        QApplication::setActiveWindow(m_main.get());
    }
    void TearDown() override
    {
        // The patient is closed while the window still exists, so the chart is written through the
        // register. The window is released before the component store it was given by reference.
        // Only after both does gleyma run on the shared open chart.
        if (m_main && openPatient().isOpen())
            m_ctl->Close_patient();
        m_main.reset();
        m_store.reset();
        opinnTanngardur().gleyma();
        ChartStore::TearDown();
    }

    template <typename T = QWidget>
    T *find(const char *name) const
    {
        // Looks a child up by object name and reports a missing one by that name.
        T *w = m_main->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }

    void openAndShow(int n)
    {
        ASSERT_TRUE(m_ctl->openPatientNumber(n));
        m_main->showPage(QStringLiteral("Status"));
        // Runs pending events so that the page is shown and laid out before any click lands on it.
        QApplication::processEvents();
    }

    // Chooses a sub-button of a group by its caption.
    void choose(const char *group, const QString &caption)
    {
        QTest::mouseClick(find<QToolButton>(group), Qt::LeftButton);
        // The group's click shows up to twelve sub-buttons, SubB_1 to SubB_12. Hidden ones are
        // skipped, because a group may use fewer than twelve. The first visible button with the
        // exact caption is clicked.
        for (int i = 1; i <= 12; ++i) {
            auto *b = m_main->findChild<QToolButton *>(QStringLiteral("SubB_%1").arg(i));
            if (b && !b->isHidden() && b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no sub-button " << caption.toStdString();
    }

    void clickTooth(const char *tooth)
    {
        ChartView *v = m_chart.page->chart();
        // Clicks at the tooth's centre as the view itself computes it, so the test follows the
        // view's layout and scale.
        QTest::mouseClick(v, Qt::LeftButton, {}, v->toothCentre(tonn(tooth)).toPoint());
    }

    void clickPlace(int place)
    {
        TannStaekkun *e = m_chart.page->enlargement();
        const int tooth = e->tooth();
        ASSERT_GE(tooth, 0);
        const TannSetning at = e->setning();
        // The polygon of the place's area, at the enlargement's current position and scale. The
        // click goes to the average of its corners. For example, corners (0,0), (10,0), (10,10)
        // and (0,10) give (5,5).
        const QPolygonF poly = svaediMarghyrningur(tooth, svaediStadar(place), at);
        QPointF c;
        for (const QPointF &q : poly)
            c += q;
        QTest::mouseClick(e, Qt::LeftButton, {}, (c / poly.size()).toPoint());
    }

    // Reads the tooth's stored bytes afresh and decodes them into a record.
    TannFaersla stored(int n, const char *tooth) { return TannFaersla::fraBaetum(storedTooth(n, tonn(tooth))); }

    std::unique_ptr<ComponentStore> m_store;
    std::unique_ptr<TMainform> m_main;
    PatientsController *m_ctl = nullptr;
    ChartInstallation m_chart;
};

} // namespace

TEST_P(StatusPageTest, TheChartComesWithThePatientAndIsWrittenOnEveryClosingPath)
{
    struct Path {
        const char *name;
        // next is the other patient's number, and only "another patient opened" uses it.
        std::function<void(StatusPageTest &, int next)> close;
    };
    const Path paths[] = {
        { "the menu's close",
            [](StatusPageTest &t, int) { t.m_main->menuItem(QStringLiteral("M_patientclose"))->trigger(); } },
        { "the register's own close", [](StatusPageTest &t, int) { t.m_ctl->closePatientMenu(); } },
        { "a new search",
            [](StatusPageTest &t, int) {
                auto *box = t.m_main->findChild<QComboBox *>(QStringLiteral("strengur"));
                box->lineEdit()->setText(QStringLiteral("Sigríður"));
                QTest::mouseClick(t.m_main->findChild<QPushButton *>(QStringLiteral("Saekja")), Qt::LeftButton);
            } },
        { "another patient opened", [](StatusPageTest &t, int next) { t.m_ctl->openPatientNumber(next); } },
        { "a new patient", [](StatusPageTest &t, int) { t.m_ctl->newPatient(); } },
    };
    // Added once, before the loop, so every path moves to the same other patient.
    const int other = addPatient(QStringLiteral("Sigríður Ólafsdóttir"));
    for (const Path &path : paths) {
        SCOPED_TRACE(path.name);
        // Each path gets a new patient, so a crown stored on one path cannot make the next one
        // pass.
        const int n = addPatient(QStringLiteral("Þórunn Jónsdóttir"));
        openAndShow(n);
        EXPECT_EQ(m_chart.gard->punique(), n);
        choose("SB_kronur", QStringLiteral("gullkróna"));
        clickTooth("16");
        EXPECT_EQ(m_chart.gard->tonnFaersla(tonn("16")).stada(), StadaGullKrona);
        // The DMF grid follows the change at once: its cell at row 1, column 3 reads 1 after the
        // single crown.
        EXPECT_EQ(find<QTableWidget>("DMFGrid")->item(1, 3)->text(), QStringLiteral("1"));
        EXPECT_TRUE(storedTooth(n, tonn("16")).isEmpty()) << "written when the patient goes, not before";
        path.close(*this, other);
        EXPECT_EQ(stored(n, "16").stada(), StadaGullKrona);
        EXPECT_NE(m_chart.gard->punique(), n);
        // Only the path that opens the other patient leaves that patient's teeth in the chart, and
        // they must not carry the crown just stored.
        if (m_chart.gard->punique() == other) {
            EXPECT_EQ(m_chart.gard->tonnFaersla(tonn("16")).stada(), StadaEngin) << "the next patient's own teeth";
        }
        // Closes whatever the path left open, so the next path starts with no patient.
        if (openPatient().isOpen())
            m_ctl->Close_patient();
    }
    // Every question any path raised was answered by the scripted prompts.
    EXPECT_FALSE(m_prompts.unansweredQuestions());
}

TEST_P(StatusPageTest, TheProgramsEndWritesTheChart)
{
    const int n = addPatient(QStringLiteral("Þórunn Jónsdóttir"));
    openAndShow(n);
    choose("SB_vantar", QStringLiteral("tönn dregin"));
    clickTooth("48");
    // With the exit warning on, closing the window asks first. The queued yes lets the close go
    // on, and the chart written on the way out is then read from the store.
    m_main->menuItem(QStringLiteral("M_warnexit"))->setChecked(true);
    m_prompts.answerYes(); // "Viltu loka Glimra núna?"
    m_main->close();
    EXPECT_EQ(stored(n, "48").stada(), StadaDregin);
}

TEST_P(StatusPageTest, ButtonsLabelsAndTheEnlargedTooth)
{
    const int n = addPatient(QStringLiteral("Þórunn Jónsdóttir"));
    openAndShow(n);
    auto *label = find<QLabel>("AdgerdLabel");
    auto *sub = find<QLabel>("UndirLabel");
    // A group shows its sub-buttons, at most 12, the rest hidden.
    QTest::mouseClick(find<QToolButton>("SB_vantar"), Qt::LeftButton);
    // The sub-label names the open group.
    EXPECT_EQ(sub->text(), QStringLiteral("vantar"));
    // The "vantar" group fills eleven sub-buttons, so SubB_11 is shown and SubB_12 stays hidden.
    EXPECT_FALSE(find<QToolButton>("SubB_11")->isHidden());
    EXPECT_TRUE(find<QToolButton>("SubB_12")->isHidden());
    EXPECT_TRUE(label->text().isEmpty());
    // Another group replaces it; its marker captions come from the action texts.
    QTest::mouseClick(find<QToolButton>("SB_merkja"), Qt::LeftButton);
    // Only one group is down at a time.
    EXPECT_FALSE(find<QToolButton>("SB_vantar")->isChecked());
    EXPECT_EQ(find<QToolButton>("SubB_3")->text(), QStringLiteral("Perio?"));
    EXPECT_EQ(find<QToolButton>("SubB_12")->text(), QStringLiteral("#12"));
    // Releasing the group hides them.
    QTest::mouseClick(find<QToolButton>("SB_merkja"), Qt::LeftButton);
    EXPECT_TRUE(find<QToolButton>("SubB_1")->isHidden());
    EXPECT_TRUE(sub->text().isEmpty());

    // "skemmdir" (no group), a tooth, a surface of the enlargement.
    QTest::mouseClick(find<QToolButton>("SB_skemmdir"), Qt::LeftButton);
    // "skemmdir" has no sub-buttons: the click sets the action itself, and the label shows its
    // name.
    EXPECT_EQ(label->text(), QStringLiteral("Skemmdir"));
    clickTooth("36");
    EXPECT_EQ(find<QLineEdit>("TonnNr")->text(), QStringLiteral("36"));
    EXPECT_EQ(m_chart.page->enlargement()->tooth(), tonn("36"));
    clickPlace(StadurO);
    EXPECT_EQ(m_chart.gard->tonnFaersla(tonn("36")).flotur(StadurO), FlotSkemmd);
    // The grid counts the surface just marked: cell (1, 1) reads 1.
    EXPECT_EQ(find<QTableWidget>("DMFGrid")->item(1, 1)->text(), QStringLiteral("1"));
    EXPECT_EQ(m_chart.page->enlargement()->record().flotur(StadurO), FlotSkemmd);
    // The chart shows it at once: the middle of surface O is red on the page.
    QApplication::processEvents();
    const QImage shown = m_chart.page->chart()->grab().toImage();
    const ChartView *v = m_chart.page->chart();
    // The centre of surface O at the chart's own scale, offset by the view's origin and multiplied
    // by the device pixel ratio, because the grabbed image is in device pixels.
    const QPolygonF o = svaediMarghyrningur(tonn("36"), SvaediO, TannSetning::aKorti(tonn("36"), v->scale()));
    QPointF c;
    for (const QPointF &q : o)
        c += q;
    EXPECT_EQ(shown.pixelColor((v->origin() + c / o.size()).toPoint() * shown.devicePixelRatio()), QColor(255, 0, 0));
    // A whole-tooth action clears the enlargement and "Tönn:".
    choose("SB_hreinsa", QStringLiteral("hreinsa tönn"));
    EXPECT_EQ(label->text(), QStringLiteral("Hreinsa tönn"));
    EXPECT_EQ(m_chart.page->enlargement()->tooth(), -1);
    EXPECT_TRUE(find<QLineEdit>("TonnNr")->text().isEmpty());
    clickTooth("36");
    // "hreinsa tönn" puts tooth 36 back to an empty record.
    EXPECT_EQ(m_chart.gard->tonnFaersla(tonn("36")), TannFaersla {});
    // A group action from a sub-button: done at once, the sub-buttons hidden, no action.
    choose("SB_vantar", QStringLiteral("barna"));
    EXPECT_EQ(m_chart.gard->tonnFaersla(tonn("55")).stada(), StadaTapud);
    EXPECT_EQ(m_chart.gard->adgerd(), -1);
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_TRUE(find<QToolButton>("SubB_1")->isHidden());
    EXPECT_FALSE(find<QToolButton>("SB_vantar")->isChecked());
}

TEST_P(StatusPageTest, TheActionMenu)
{
    const int n = addPatient(QStringLiteral("Þórunn Jónsdóttir"));
    openAndShow(n);
    QMenu *menu = m_chart.page->actionMenu();
    QStringList top;
    for (QAction *a : menu->actions())
        top << a->text();
    // The top level starts with the group "vantar" and ends with "Hætta við".
    EXPECT_EQ(top.first(), QStringLiteral("vantar"));
    EXPECT_EQ(top.last(), QStringLiteral("Hætta við"));
    // Walks a path split at '/', going into the submenu of each part that is found. It returns
    // null when the last part is not found.
    auto item = [&](const QString &path) -> QAction * {
        QMenu *m = menu;
        const QStringList parts = path.split(QLatin1Char('/'));
        for (int i = 0; i < parts.size(); ++i)
            for (QAction *a : m->actions())
                if (a->text() == parts.at(i)) {
                    if (i == parts.size() - 1)
                        return a;
                    m = a->menu();
                    break;
                }
        return nullptr;
    };
    ASSERT_TRUE(item(QStringLiteral("Krónur/gull pontic")));
    item(QStringLiteral("Krónur/gull pontic"))->trigger();
    // A tooth action from the menu waits for a tooth: it becomes action 775 with its label, and
    // the next clicked tooth gets it.
    EXPECT_EQ(m_chart.gard->adgerd(), 775);
    EXPECT_EQ(find<QLabel>("AdgerdLabel")->text(), QStringLiteral("Gull pontic"));
    clickTooth("15");
    EXPECT_EQ(m_chart.gard->tonnFaersla(tonn("15")).stada(), StadaGullPontic);
    // A whole-mouth action from the menu is done at once and leaves no pending action.
    item(QStringLiteral("Gómar/efri plast"))->trigger();
    EXPECT_EQ(m_chart.gard->tonnFaersla(tonn("11")).stada(), StadaGomurPlast);
    EXPECT_EQ(m_chart.gard->adgerd(), -1);
    item(QStringLiteral("Skemmdir"))->trigger();
    // "Hætta við" cancels the chosen "Skemmdir" and empties the label.
    item(QStringLiteral("Hætta við"))->trigger();
    EXPECT_EQ(m_chart.gard->adgerd(), -1);
    EXPECT_TRUE(find<QLabel>("AdgerdLabel")->text().isEmpty());
}

TEST_P(StatusPageTest, TheKeyboardWorksAsTheMouse)
{
    const int n = addPatient(QStringLiteral("Þórunn Jónsdóttir"));
    openAndShow(n);
    auto *tonnNr = find<QLineEdit>("TonnNr");
    EXPECT_EQ(QApplication::focusWidget(), tonnNr) << "the page starts in Tönn:";
    QTest::mouseClick(find<QToolButton>("SB_skemmdir"), Qt::LeftButton);
    tonnNr->setFocus();
    QTest::keyClicks(tonnNr, QStringLiteral("26"));
    // Return takes the typed text as the selected tooth and moves focus to the enlargement. There
    // the letters m and o apply the current action to surfaces M and O.
    QTest::keyClick(tonnNr, Qt::Key_Return);
    EXPECT_EQ(m_chart.gard->tonn(), tonn("26"));
    EXPECT_EQ(QApplication::focusWidget(), m_chart.page->enlargement()) << "Enter goes on to the enlarged tooth";
    QTest::keyClicks(m_chart.page->enlargement(), QStringLiteral("mo"));
    EXPECT_EQ(m_chart.gard->tonnFaersla(tonn("26")).flotur(StadurM), FlotSkemmd);
    EXPECT_EQ(m_chart.gard->tonnFaersla(tonn("26")).flotur(StadurO), FlotSkemmd);
    // A text that is not one tooth is refused.
    tonnNr->setFocus();
    // "19" names no tooth, so the selection stays on 26.
    tonnNr->setText(QStringLiteral("19"));
    QTest::keyClick(tonnNr, Qt::Key_Return);
    EXPECT_EQ(m_chart.gard->tonn(), tonn("26"));
}

TEST_P(StatusPageTest, OlderStatusesCopiesAndToothHistory)
{
    const int n = addPatient(QStringLiteral("Þórunn Jónsdóttir"));
    openAndShow(n);
    choose("SB_kronur", QStringLiteral("gullkróna"));
    clickTooth("26");
    // Stores the current status, with its crown on 26, among the documents. The second click on 26
    // then takes the crown off the held teeth.
    QTest::mouseClick(find<QPushButton>("B_geymaskjol"), Qt::LeftButton);
    EXPECT_TRUE(m_main->statusText().contains(QStringLiteral("Status geymdur í skjölum")));
    clickTooth("26"); // off again
    QTest::mouseClick(find<QPushButton>("B_finna"), Qt::LeftButton);
    auto *list = find<QListWidget>("EldriListi");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("15 Feb 2024"));
    m_main->showPage(QStringLiteral("Kort"));
    // Showing an older status brings the Status page forward on its second sub-page with that
    // status's date. The held teeth are not replaced: 26 still has no crown.
    m_chart.page->showOlder(list->item(0));
    EXPECT_EQ(m_main->currentPageName(), QStringLiteral("Status"));
    EXPECT_EQ(m_chart.page->pages()->currentIndex(), 1);
    EXPECT_EQ(find<QLabel>("DagsLabel")->text(), QStringLiteral("15 Feb 2024"));
    EXPECT_EQ(m_chart.gard->tonnFaersla(tonn("26")).stada(), StadaEngin);

    // The same store from the menu "Kort", there while a patient's teeth are held; the open list is
    // filled anew.
    QAction *fromMenu = m_main->menuItem(QStringLiteral("M_geymastatus"));
    ASSERT_TRUE(fromMenu);
    // The menu item is enabled while a patient's teeth are held and disabled once the patient is
    // closed. Triggering it stores another status and refills the open list.
    EXPECT_TRUE(fromMenu->isEnabled());
    fromMenu->trigger();
    EXPECT_EQ(list->count(), 2);

    // "Afrita mynd" and "Afrita uppl."
    QTest::mouseClick(find<QPushButton>("B_afritamynd"), Qt::LeftButton);
    // "Afrita mynd" puts a 250 × 420 picture on the clipboard.
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(250, 420));
    QTest::mouseClick(find<QPushButton>("B_afritaupp"), Qt::LeftButton);
    // "Afrita uppl." puts both the CR LF text and a picture on the clipboard.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->text().startsWith(QStringLiteral("Nafn:\tÞórunn Jónsdóttir\r\nKennitala:\t")));
    EXPECT_TRUE(data->text().contains(QStringLiteral("\r\nSímar:\t")));
    EXPECT_TRUE(data->hasImage());

    // "saga tannar" without a tooth: said, and the card comes forward.
    m_main->showPage(QStringLiteral("Status"));
    // With no tooth selected, "saga tannar" shows the message and switches to the page "Kort".
    m_chart.gard->seltonn(-1);
    QTest::mouseClick(find<QPushButton>("B_sagatannar"), Qt::LeftButton);
    EXPECT_EQ(m_prompts.last(), QStringLiteral("Engin tönn hefur verið valin!"));
    EXPECT_EQ(m_main->currentPageName(), QStringLiteral("Kort"));

    m_ctl->Close_patient();
    EXPECT_FALSE(fromMenu->isEnabled());
}

TEST_P(StatusPageTest, PrintingTheChart)
{
    const int n = addPatient(QStringLiteral("Þórunn Jónsdóttir"));
    openAndShow(n);
    choose("SB_kronur", QStringLiteral("gullkróna"));
    clickTooth("11");
    // Captures print jobs and lists the printers it is given. It starts with none, hence the first
    // message.
    CapturingPrintTargets capture;
    // No default printer: said.
    QTest::mouseClick(find<QPushButton>("B_prentamynd"), Qt::LeftButton);
    EXPECT_EQ(m_prompts.last(), QStringLiteral("Enginn sjálfgefinn prentari er uppsettur á þessari tölvu."));
    capture.printers.insert(QStringLiteral("HP"), PageMetrics { 300, QSize(2400, 3300) });
    capture.defaultPrinterName = QStringLiteral("HP");
    // Scale 5 for the list printer's section. The text then sits at x = 360 × 5 = 1800, with the
    // name at y = 300 and the phones, item 4, at y = 700.
    m_main->settings().printers().documents[2].setValue(QStringLiteral("VorpSkali"), QStringLiteral("5"));
    QTest::mouseClick(find<QPushButton>("B_prentamynd"), Qt::LeftButton);
    ASSERT_TRUE(capture.last());
    const PrintedDocument &doc = *capture.last()->document;
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].items.at(0).pos, QPoint(1800, 300));
    EXPECT_EQ(doc.pages[0].items.at(0).text, QStringLiteral("Þórunn Jónsdóttir"));
    EXPECT_EQ(doc.pages[0].items.at(4).pos, QPoint(1800, 700));
    const PrintedItem &teeth = doc.pages[0].items.at(5);
    // The teeth are item 5: offset (100, 100) × 5 = (500, 500), and size 1250 × 2100, which is the
    // 250 × 420 clipboard picture times 5.
    EXPECT_EQ(teeth.pos, QPoint(500, 500));
    EXPECT_EQ(teeth.pictureSize, QSize(1250, 2100));
    // Tooth 11's crown is gold on the page: its centre at ((86 + 100) × 5 + 17 × 5, (0 + 100) × 5 + 12 × 5).
    const QImage page = capture.pageImages().first();
    EXPECT_EQ(page.pixelColor(186 * 5 + 85, 100 * 5 + 60), QColor(255, 128, 0));
    m_ctl->Close_patient();
}

INSTANTIATE_TEST_SUITE_P(Backends, StatusPageTest, ::testing::ValuesIn(chartBackends()),
    [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

TEST(EnlargedToothWidget, AWideWidgetDrawsAndHitsTheToothCentred)
{
    // Runs without the fixture, so no store or window is involved.
    TannStaekkun e;
    e.resize(256, 128);
    e.setTooth(tonn("36"), TannFaersla {});
    // In a 256 × 128 widget the tooth is drawn in a 128-wide square centred across: (256 − 128) /
    // 2 = 64.
    EXPECT_EQ(e.setning().upphaf, QPointF(64, 0));
    EXPECT_DOUBLE_EQ(e.setning().skali, 3.0);
    for (int place : { int(StadurM), int(StadurO), int(StadurD), int(StadurL), int(StadurB) }) {
        const QPolygonF poly = svaediMarghyrningur(tonn("36"), svaediStadar(place), e.setning());
        QPointF c;
        for (const QPointF &q : poly)
            c += q;
        // The centre of each place's drawn area hits that same place, so drawing and hit testing
        // use the same geometry.
        EXPECT_EQ(e.placeAt(c / poly.size()), place) << place;
    }
    // x = 10 lies left of the square, which starts at 64, so it hits nothing.
    EXPECT_EQ(e.placeAt(QPointF(10, 10)), -1) << "left of the centred square";
}
