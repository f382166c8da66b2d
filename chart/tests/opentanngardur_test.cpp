// The open patient's teeth on both engines: a change is written and nothing else, a tooth another
// workstation changed meanwhile is asked about and never overwritten silently, a failed write is
// kept on this workstation and written at the next opening, bytes no action writes are never
// written back unless the tooth was changed, and the card's updatetanngard.
#include "chart/tooth/opentanngardur.h"
#include "chart/tooth/toothactions.h"
#include "chartstore.h"

#include <QFile>

using namespace glimra;
using namespace glimra::test;

namespace {
int tonn(const char *text) { return tann_str2int(QString::fromLatin1(text)); }

TannFaersla krona(int code)
{
    TannFaersla t;
    dotonn(t, code);
    return t;
}

class OpenChartTest : public ChartStore {
protected:
    void SetUp() override
    {
        ChartStore::SetUp();
        m_open.setBidmappa(m_dir.filePath(QStringLiteral("local/Tanngardur")));
    }
    OpinnTanngardur m_open;
};
} // namespace

TEST_P(OpenChartTest, OnlyTheChangedToothIsWrittenAndReadBack)
{
    std::array<TannFaersla, kTennur> teeth {};
    teeth[size_t(tonn("26"))].setFlotur(StadurO, FlotSilfur);
    const int n = addPatient(QStringLiteral("Anna"), teeth);
    QString error;
    ASSERT_TRUE(m_open.opna(m_tenging, n, &error)) << error.toStdString();
    EXPECT_TRUE(m_open.opinn());
    EXPECT_EQ(m_open.tennur().tonn(tonn("26")).flotur(StadurO), FlotSilfur);
    ASSERT_TRUE(dotonn(m_open.tennur(), tonn("16"), StadaGullKrona));
    ASSERT_TRUE(m_open.loka(m_tenging, &error)) << error.toStdString();
    EXPECT_FALSE(m_open.opinn());
    EXPECT_EQ(storedTooth(n, tonn("16")), krona(StadaGullKrona).baeti());
    EXPECT_EQ(storedTooth(n, tonn("26")), teeth[size_t(tonn("26"))].baeti());
    EXPECT_TRUE(storedTooth(n, tonn("36")).isEmpty()) << "an untouched field stays as it was";
    EXPECT_TRUE(m_prompts.shown().empty());
}

TEST_P(OpenChartTest, ATeethChangedOnAnotherWorkstationIsAskedAbout)
{
    const GagnaTenging other = otherWorkstation();
    for (bool keepMine : { false, true }) {
        SCOPED_TRACE(keepMine ? "keep the change made here" : "take the other workstation's");
        const int n = addPatient(QStringLiteral("Anna"));
        QString error;
        ASSERT_TRUE(m_open.opna(m_tenging, n, &error)) << error.toStdString();
        // Both workstations change tooth 16; the other writes first, and also changes 26.
        OpinnTanngardur there;
        ASSERT_TRUE(there.opna(other, n, &error)) << error.toStdString();
        dotonn(m_open.tennur(), tonn("16"), keepMine ? StadaJacket : StadaAgPdKrona);
        dotonn(there.tennur(), tonn("16"), StadaGullKrona);
        dotonn(there.tennur(), tonn("26"), StadaPlastkrona);
        ASSERT_TRUE(there.loka(other, &error)) << error.toStdString();

        int told = -2;
        const int id = m_open.hlusta([&](int tooth) { told = tooth; });
        m_prompts.clear();
        if (keepMine)
            m_prompts.answerYes();
        else
            m_prompts.answerNo();
        ASSERT_TRUE(m_open.loka(m_tenging, &error)) << error.toStdString();
        m_open.haettaAdHlusta(id);
        ASSERT_EQ(m_prompts.shown().size(), 1u);
        EXPECT_TRUE(m_prompts.last().startsWith(QStringLiteral("Tönn 16 var breytt á annarri vinnustöð")));
        EXPECT_FALSE(m_prompts.unansweredQuestions());
        EXPECT_EQ(storedTooth(n, tonn("16")), krona(keepMine ? StadaJacket : StadaGullKrona).baeti());
        EXPECT_EQ(told, keepMine ? -2 : tonn("16")) << "the chart hears of the tooth it took";
        // The other workstation's tooth 26 stands either way.
        EXPECT_EQ(storedTooth(n, tonn("26")), krona(StadaPlastkrona).baeti());
    }
}

TEST_P(OpenChartTest, OtherTeethChangedElsewhereAreKeptWithoutAQuestion)
{
    const int n = addPatient(QStringLiteral("Anna"));
    const GagnaTenging other = otherWorkstation();
    QString error;
    ASSERT_TRUE(m_open.opna(m_tenging, n, &error));
    OpinnTanngardur there;
    ASSERT_TRUE(there.opna(other, n, &error));
    dotonn(there.tennur(), tonn("26"), StadaPlastkrona);
    ASSERT_TRUE(there.loka(other, &error));
    dotonn(m_open.tennur(), tonn("16"), StadaGullKrona);
    ASSERT_TRUE(m_open.skrifa(m_tenging, &error)) << error.toStdString();
    EXPECT_TRUE(m_prompts.shown().empty());
    EXPECT_EQ(storedTooth(n, tonn("16")), krona(StadaGullKrona).baeti());
    EXPECT_EQ(storedTooth(n, tonn("26")), krona(StadaPlastkrona).baeti());
}

TEST_P(OpenChartTest, AFailedWriteIsKeptAndWrittenAtTheNextOpening)
{
    const int n = addPatient(QStringLiteral("Anna"));
    QString error;
    ASSERT_TRUE(m_open.opna(m_tenging, n, &error));
    dotonn(m_open.tennur(), tonn("16"), StadaGullKrona);
    TannFaersla t36 = m_open.tennur().tonn(tonn("36"));
    click_flot(t36, KodiSkemmdir, StadurO);
    m_open.tennur().setTonn(tonn("36"), t36);

    // The folder lock is refused: nothing is written, the changes stay in memory ...
    EXPECT_FALSE(m_open.skrifa(refusingLock(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Breytingarnar eru geymdar á þessari vinnustöð"))) << error.toStdString();
    EXPECT_TRUE(m_open.tennur().breytt(tonn("16")));
    // ... and closing with the lock still refused keeps them in this workstation's file.
    EXPECT_FALSE(m_open.loka(refusingLock(), &error));
    EXPECT_FALSE(m_open.opinn());
    EXPECT_TRUE(QFile::exists(m_open.bidskra(n)));
    EXPECT_TRUE(storedTooth(n, tonn("16")).isEmpty());

    // The next opening puts them back; closing writes them and the file goes.
    ASSERT_TRUE(m_open.opna(m_tenging, n, &error)) << error.toStdString();
    EXPECT_EQ(m_open.tennur().tonn(tonn("16")).stada(), StadaGullKrona);
    EXPECT_EQ(m_open.tennur().tonn(tonn("36")).flotur(StadurO), FlotSkemmd);
    EXPECT_EQ(m_open.tennur().update_DMF().full.D, 1);
    ASSERT_TRUE(m_open.loka(m_tenging, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(m_open.bidskra(n)));
    EXPECT_EQ(storedTooth(n, tonn("16")), krona(StadaGullKrona).baeti());
    EXPECT_EQ(TannFaersla::fraBaetum(storedTooth(n, tonn("36"))).flotur(StadurO), FlotSkemmd);
    EXPECT_TRUE(m_prompts.shown().empty());
}

TEST_P(OpenChartTest, AKeptChangeToAToothChangedElsewhereSinceIsAskedAbout)
{
    const int n = addPatient(QStringLiteral("Anna"));
    QString error;
    ASSERT_TRUE(m_open.opna(m_tenging, n, &error));
    dotonn(m_open.tennur(), tonn("16"), StadaGullKrona);
    dotonn(m_open.tennur(), tonn("17"), StadaGullKrona);
    EXPECT_FALSE(m_open.loka(refusingLock(), &error));
    // Meanwhile another workstation crowns 16 in porcelain.
    const GagnaTenging other = otherWorkstation();
    OpinnTanngardur there;
    ASSERT_TRUE(there.opna(other, n, &error));
    dotonn(there.tennur(), tonn("16"), StadaJacket);
    ASSERT_TRUE(there.loka(other, &error));

    m_prompts.answerNo(); // keep the porcelain crown
    ASSERT_TRUE(m_open.opna(m_tenging, n, &error));
    ASSERT_EQ(m_prompts.shown().size(), 1u);
    EXPECT_TRUE(m_prompts.last().startsWith(QStringLiteral("Breyting á tönn 16 sem ekki tókst að vista")));
    EXPECT_EQ(m_open.tennur().tonn(tonn("16")).stada(), StadaJacket);
    EXPECT_EQ(m_open.tennur().tonn(tonn("17")).stada(), StadaGullKrona);
    ASSERT_TRUE(m_open.loka(m_tenging, &error));
    EXPECT_EQ(storedTooth(n, tonn("16")), krona(StadaJacket).baeti());
    EXPECT_EQ(storedTooth(n, tonn("17")), krona(StadaGullKrona).baeti());
    EXPECT_FALSE(QFile::exists(m_open.bidskra(n)));
}

TEST_P(OpenChartTest, BytesNoActionWritesAreNotWrittenBackUnlessTheToothChanged)
{
    std::array<TannFaersla, kTennur> teeth {};
    teeth[size_t(tonn("16"))].b = { 12, 9, 15, 0x9A, 0, 0xE0, 0, 0, 0, 25, 0 }; // unknown state 25
    teeth[size_t(tonn("26"))].b = { 2, 0, 0, 0, 0, 0, 0, 0, 77, 0, 200 }; // damaged DMF byte, marker 200
    teeth[size_t(tonn("36"))].b = { 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0x80 | 45, 13 };
    const int n = addPatient(QStringLiteral("Anna"), teeth);
    QString error;
    ASSERT_TRUE(m_open.opna(m_tenging, n, &error));
    // They read as defined states: a marker above 12 as none, the DMF class derived.
    EXPECT_EQ(m_open.tennur().tonn(tonn("26")).merki(), 0);
    EXPECT_EQ(m_open.tennur().tonn(tonn("26")).dmf(), DmfF);
    EXPECT_EQ(m_open.tennur().tonn(tonn("16")).dmf(), DmfEkkert);
    EXPECT_EQ(m_open.tennur().update_DMF().villur.size(), 0);
    // Another tooth changes; the damaged ones are written back bit for bit (that is: not at all).
    dotonn(m_open.tennur(), tonn("11"), StadaGullKrona);
    ASSERT_TRUE(m_open.loka(m_tenging, &error)) << error.toStdString();
    for (const char *name : { "16", "26", "36" })
        EXPECT_EQ(storedTooth(n, tonn(name)), teeth[size_t(tonn(name))].baeti()) << name;
    // A change to the damaged tooth itself is written.
    ASSERT_TRUE(m_open.opna(m_tenging, n, &error));
    dotonn(m_open.tennur(), tonn("26"), 0);
    ASSERT_TRUE(m_open.loka(m_tenging, &error));
    EXPECT_EQ(storedTooth(n, tonn("26")), TannFaersla {}.baeti());
}

TEST_P(OpenChartTest, APatientWhoseTeethCannotBeReadIsNeverWritten)
{
    QString error;
    EXPECT_FALSE(m_open.opna(m_tenging, 4711, &error));
    EXPECT_EQ(error, QStringLiteral("Sjúklingur nr. 4711 fannst ekki."));
    EXPECT_FALSE(m_open.opinn());
    EXPECT_EQ(m_open.punique(), -1);
    EXPECT_TRUE(m_open.skrifa(m_tenging, &error));
    EXPECT_TRUE(m_open.loka(m_tenging, &error));
}

TEST_P(OpenChartTest, TeethWrittenByTheCardAreReadAnewWithTheChartsOwnChange)
{
    const int n = addPatient(QStringLiteral("Anna"));
    QString error;
    ASSERT_TRUE(m_open.opna(m_tenging, n, &error));
    // An unsaved change on the chart (marker 1 on 17) while the card stores a line whose effect
    // (silver amalgam on M and O of 36) it writes to the stored status in its own unit.
    dotonn(m_open.tennur(), tonn("17"), 33);
    Tanngardur stored;
    ASSERT_TRUE(lesa_tanngard(m_tenging, n, stored, &error));
    ASSERT_TRUE(updatetanngard(stored, 259, tonn("36"), fletir_bitar(QStringLiteral("MO"))));
    ASSERT_TRUE(skrifa_tanngard(m_tenging, n, stored, &error)) << error.toStdString();
    QList<int> told;
    const int id = m_open.hlusta([&](int tooth) { told << tooth; });
    // Another patient's teeth: nothing to do.
    m_open.lesaAftur(m_tenging, n + 1000);
    EXPECT_TRUE(told.isEmpty());
    EXPECT_TRUE(m_open.tennur().breytt(tonn("17")));
    m_open.lesaAftur(m_tenging, n);
    m_open.haettaAdHlusta(id);
    EXPECT_EQ(told, QList<int>({ -1 }));
    // Both changes are stored and shown; nothing is left unsaved.
    const TannFaersla t36 = TannFaersla::fraBaetum(storedTooth(n, tonn("36")));
    EXPECT_EQ(t36.flotur(StadurM), FlotSilfur);
    EXPECT_EQ(t36.flotur(StadurO), FlotSilfur);
    EXPECT_EQ(t36.dmf(), DmfF);
    EXPECT_EQ(TannFaersla::fraBaetum(storedTooth(n, tonn("17"))).merki(), 1);
    EXPECT_EQ(m_open.tennur().tonn(tonn("36")).flotur(StadurO), FlotSilfur);
    EXPECT_EQ(m_open.tennur().tonn(tonn("17")).merki(), 1);
    EXPECT_TRUE(m_open.tennur().breytingar().tomt());
}

INSTANTIATE_TEST_SUITE_P(Backends, OpenChartTest, ::testing::ValuesIn(chartBackends()),
    [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });
