// The master record: reading, the typing checks, saving with its checks in order and in one
// unit of work, taking off the register, fee class, completion, texts, picture and folder.
#include "foundation/dates.h"
#include "patientfixture.h"
#include "patients/masterrecord.h"
#include "patients/nameindex.h"
#include "patients/unitofwork.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {
// Builds a record with only the name and kennitala set and every other field at its default, the
// bare page the save checks are run against.
PatientRecord page(const QString &name, const QString &kt)
{
    PatientRecord r;
    r.name = name;
    r.kennitala = kt;
    return r;
}
} // namespace

// Uses the shared patient store fixture for data(), the queued prompt answers in m_prompts,
// addPatient and countRows.
class MasterRecordTest : public PatientStoreTest {};

TEST_F(MasterRecordTest, NewPatientGetsTheNextNumberAndItsRecords)
{
    // The first patient sets the base: the saved one must get exactly the next number.
    const int first = addPatient(QStringLiteral("Fyrsti Maður"), QStringLiteral("150553-2029"));
    PatientRecord p = page(QStringLiteral("Anna Björk Jónsdóttir"), QStringLiteral("010130-2049"));
    p.address = QStringLiteral("Laugavegur 1");
    p.postcode = QStringLiteral("101");
    p.place = QStringLiteral("Reykjavík");
    p.notes = QStringLiteral("Athugasemd");
    p.trpros = QStringLiteral("50%");
    p.feeClass = FeeSiAlmennt;
    p.gender = 2;
    // The third argument true with an empty previous kennitala takes the new-patient path; saves
    // of existing patients further down pass false and their stored kennitala.
    const SaveOutcome out = GeymaClick(data(), p, true, QString(), true);
    // On failure the last prompt shown is printed, since that is where the save says why it
    // stopped.
    ASSERT_TRUE(out.ok) << m_prompts->last().toStdString();
    EXPECT_EQ(out.number, first + 1);

    PatientRecord back;
    PatientTexts texts;
    QString error;
    ASSERT_TRUE(loadPatientRecord(data(), out.number, &back, &texts, &error)) << error.toStdString();
    EXPECT_EQ(back.name, p.name);
    EXPECT_EQ(back.kennitala, QStringLiteral("010130-2049"));
    EXPECT_EQ(back.address, p.address);
    EXPECT_EQ(back.place, QStringLiteral("Reykjavík"));
    EXPECT_EQ(back.notes, QStringLiteral("Athugasemd"));
    EXPECT_EQ(back.trpros, QStringLiteral("50%"));
    EXPECT_EQ(back.feeClass, FeeSiAlmennt);
    EXPECT_EQ(back.gender, 2);
    // The record is stamped with the day it was saved, and its flags come back as FlagWantsSms
    // alone although the page set no flags itself.
    EXPECT_EQ(back.initDate, Day_today());
    EXPECT_EQ(back.flags, FlagWantsSms);
    // Only the new patient has a TEXTI.DB row: the patient from addPatient was never loaded, so it
    // has none yet.
    EXPECT_EQ(countRows(QStringLiteral("TEXTI.DB")), 1);
    // The name index keeps six rows under the new patient's number.
    EXPECT_EQ(countRows(QStringLiteral("Leit.DB"), QStringLiteral("Uniq"), out.number), 6);
}

TEST_F(MasterRecordTest, ChecksComeInOrderWithTheirWords)
{
    addPatient(QStringLiteral("Fyrsti Maður"), QStringLiteral("150553-2029"));
    struct Case {
        PatientRecord page;
        bool answerYes;
        QString text;
        QString focus;
    };
    // The cases follow the save's own order, so each one has to pass the checks before the one it
    // expects.
    const std::vector<Case> cases = {
        { page(QString(), QString()), false, QStringLiteral("Kennitölu / fæðingardag vantar!"),
            QStringLiteral("idic") },
        { page(QString(), QStringLiteral("123")), false, QStringLiteral("Kennitalan / dagsetningin er röng!"),
            QStringLiteral("idic") },
        { page(QString(), QStringLiteral("123")), true, QStringLiteral("Nafn sjúklings vantar!"),
            QStringLiteral("nameic") },
        { page(QStringLiteral("Annar"), QStringLiteral("150553-2029")), false,
            QStringLiteral("Sjúklingur með þessa kennitölu er til fyrir!"), QStringLiteral("idic") },
        { page(QString(), QStringLiteral("010130")), false, QStringLiteral("Nafn sjúklings vantar!"),
            QStringLiteral("nameic") },
    };
    // Each case starts with an empty prompt log so that last() is the message from that case only.
    for (const Case &c : cases) {
        m_prompts->clear();
        // Only the third case answers yes to the wrong-kennitala question; that lets the save go
        // on to the name check, while the second case, with no yes, stops at the question itself.
        if (c.answerYes)
            m_prompts->answerYes();
        const SaveOutcome out = GeymaClick(data(), c.page, true, QString(), true);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(m_prompts->last(), c.text) << c.text.toStdString();
        EXPECT_EQ(out.focusControl, c.focus);
    }
    // None of the refused saves added a patient, and none of them left the folder locked.
    EXPECT_EQ(countRows(QStringLiteral("Patient.DB")), 1);
    EXPECT_FALSE(data().folderLocked());
}

TEST_F(MasterRecordTest, ExistingPatientSavesUnderItsOwnKennitala)
{
    const int n = addPatient(QStringLiteral("Jón Jónsson"), QStringLiteral("150553-2029"));
    const int other = addPatient(QStringLiteral("Anna Jónsdóttir"), QStringLiteral("010130-2049"));
    PatientRecord p;
    ASSERT_TRUE(loadPatientRecord(data(), n, &p, nullptr, nullptr));
    p.name = QStringLiteral("Jón Pétur Jónsson");
    // Passing the patient's own current kennitala as the previous one keeps the duplicate check
    // from matching the patient itself; after the rename the index still has six rows for n.
    EXPECT_TRUE(GeymaClick(data(), p, false, QStringLiteral("150553-2029"), true).ok);
    EXPECT_EQ(countRows(QStringLiteral("Leit.DB"), QStringLiteral("Uniq"), n), 6);

    // Another patient's kennitala is refused.
    p.kennitala = QStringLiteral("010130-2049");
    // The record on disk stays as the last good save left it: the new name from the first save and
    // the original kennitala.
    EXPECT_FALSE(GeymaClick(data(), p, false, QStringLiteral("150553-2029"), false).ok);
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Sjúklingur með þessa kennitölu er til fyrir!"));
    PatientRecord back;
    ASSERT_TRUE(loadPatientRecord(data(), n, &back, nullptr, nullptr));
    EXPECT_EQ(back.name, QStringLiteral("Jón Pétur Jónsson"));
    EXPECT_EQ(back.kennitala, QStringLiteral("150553-2029"));
    // The second patient is needed only so that its kennitala is already taken.
    Q_UNUSED(other);
}

TEST_F(MasterRecordTest, StatusAndSmsBitsKeepTheOthers)
{
    const int n = addPatient(QStringLiteral("Jón Jónsson"), QStringLiteral("150553-2029"));
    // Completing the patient adds FlagComplete to the FlagWantsSms that addPatient gave and stamps
    // completeDate with today.
    ASSERT_TRUE(Setcomplete(data(), n, true));
    PatientRecord p;
    ASSERT_TRUE(loadPatientRecord(data(), n, &p, nullptr, nullptr));
    EXPECT_EQ(p.flags, FlagWantsSms | FlagComplete);
    EXPECT_EQ(p.completeDate, Day_today());
    p.status = 2;
    p.wantsSms = true;
    // Status 2 comes back as FlagDead, and the complete bit set outside the page survives the
    // save.
    ASSERT_TRUE(GeymaClick(data(), p, false, p.kennitala, false).ok);
    ASSERT_TRUE(loadPatientRecord(data(), n, &p, nullptr, nullptr));
    EXPECT_EQ(p.flags, FlagDead | FlagWantsSms | FlagComplete);
    EXPECT_EQ(p.status, 2);

    // FlagDead outranks FlagInactive when both are set.
    EXPECT_EQ(statusFromFlags(FlagDead | FlagInactive), 2);
    EXPECT_EQ(statusFromFlags(FlagInactive), 1);
    // Worked example: 0x719 in, with status 1 and SMS off, gives 0x308; bits 0x1, 0x10 and 0x400
    // are dropped and the other bits pass through unchanged.
    EXPECT_EQ(flagsFromPage(0x1 | 0x10 | 0x200 | 0x400 | 0x100 | 0x8, 1, false), 0x200 | 0x100 | 0x8);

    // Clearing completion removes only FlagComplete and leaves FlagDead and FlagWantsSms.
    ASSERT_TRUE(Setcomplete(data(), n, false));
    ASSERT_TRUE(loadPatientRecord(data(), n, &p, nullptr, nullptr));
    EXPECT_EQ(p.flags, FlagDead | FlagWantsSms);
}

TEST_F(MasterRecordTest, SavingIsOneUnitOfWork)
{
    addPatient(QStringLiteral("Fyrsti Maður"), QStringLiteral("150553-2029"));
    // The notes table is gone: the save fails at its last step and nothing of it stays.
    QString error;
    // Dropping the notes table makes the save fail at its last step, after the patient, texts and
    // index rows would already have been written.
    ASSERT_TRUE(store().execDirect(QStringLiteral("DROP TABLE \"LTexti\""), &error)) << error.toStdString();
    store().schemaChanged();
    const SaveOutcome out = GeymaClick(
        data(), page(QStringLiteral("Anna Jónsdóttir"), QStringLiteral("010130-2049")), true, QString(), true);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(m_prompts->last().isEmpty());
    EXPECT_EQ(countRows(QStringLiteral("Patient.DB")), 1);
    EXPECT_EQ(countRows(QStringLiteral("TEXTI.DB")), 0);
    // The two index rows are the first patient's; none from the failed save remain.
    EXPECT_EQ(countRows(QStringLiteral("Leit.DB")), 2);
    EXPECT_FALSE(data().folderLocked());
    // The number was not used up either.
    UnitOfWork unit(data());
    EXPECT_EQ(data().Next_patient_number(), 2);
    unit.rollback();
}

TEST_F(MasterRecordTest, TakingOffTheRegister)
{
    const int n = addPatient(QStringLiteral("Jón Jónsson"), QStringLiteral("150553-2029"));
    const int keep = addPatient(QStringLiteral("Anna Jónsdóttir"), QStringLiteral("010130-2049"));
    PatientRecord p;
    ASSERT_TRUE(loadPatientRecord(data(), n, &p, nullptr, nullptr)); // makes its TEXTI.DB record
    // Loading keep as well gives it a TEXTI.DB row, so there are two before the removal and one
    // after it.
    ASSERT_TRUE(loadPatientRecord(data(), keep, &p, nullptr, nullptr));
    {
        UnitOfWork unit(data());
        auto dag = patientsTable(data(), QStringLiteral("dagbok.DB"));
        ASSERT_TRUE(dag->open());
        // Rows 0 and 1 go to n and row 2 to keep, so removing n must leave exactly one diary row.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(dag->append());
            dag->setValue(QStringLiteral("Dags"), Day_today() + i);
            dag->setValue(QStringLiteral("Slot"), i);
            dag->setValue(QStringLiteral("Uniq"), i == 2 ? keep : n);
            ASSERT_TRUE(dag->post());
        }
        dag->close();
        // keep also gets a rec.db row; n has none.
        auto rec = patientsTable(data(), QStringLiteral("rec.db"));
        ASSERT_TRUE(rec->open());
        ASSERT_TRUE(rec->append());
        rec->setValue(QStringLiteral("punique"), keep);
        rec->setValue(QStringLiteral("num"), 1);
        ASSERT_TRUE(rec->post());
        rec->close();
        ASSERT_TRUE(unit.commit());
    }
    PatientHooks hooks;
    int costCleared = -1;
    hooks.clearCostEstimate = [&](int u) { costCleared = u; };

    // A patient with a card line stays.
    EXPECT_FALSE(EydaClick(data(), keep, hooks));
    EXPECT_EQ(m_prompts->last(),
        QStringLiteral("Það er ekki hægt að afskrá þennan sjúkling\r\nvegna þess að það eru "
                       "færslur í kortinu!\r\nÞú gætir merkt hann sem óvirkan í staðinn."));
    // Cancel keeps the patient.
    m_prompts->answerNo();
    // Answering no stops the removal before anything is deleted, and the cost hook is not called.
    EXPECT_FALSE(EydaClick(data(), n, hooks));
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Viltu örugglega taka þennan sjúkling af skrá?"));
    EXPECT_EQ(countRows(QStringLiteral("Patient.DB")), 2);
    EXPECT_EQ(costCleared, -1);

    m_prompts->answerYes();
    // Only a confirmed removal calls clearCostEstimate, and it passes the removed number; keep's
    // texts, diary row and two index rows are untouched.
    EXPECT_TRUE(EydaClick(data(), n, hooks));
    EXPECT_EQ(costCleared, n);
    EXPECT_EQ(countRows(QStringLiteral("Patient.DB")), 1);
    EXPECT_EQ(countRows(QStringLiteral("TEXTI.DB")), 1);
    EXPECT_EQ(countRows(QStringLiteral("dagbok.DB")), 1);
    EXPECT_EQ(countRows(QStringLiteral("Leit.DB"), QStringLiteral("Uniq"), n), 0);
    EXPECT_EQ(countRows(QStringLiteral("Leit.DB"), QStringLiteral("Uniq"), keep), 2);
}

TEST_F(MasterRecordTest, FeeClassAndGuardian)
{
    const int n = addPatient(QStringLiteral("Barn Jónsson"), QStringLiteral("050613-2080"));
    PatientRecord p;
    ASSERT_TRUE(loadPatientRecord(data(), n, &p, nullptr, nullptr));
    p.guardian = QStringLiteral("Móðir");
    p.guardianId = QStringLiteral("010130-2049");
    ASSERT_TRUE(GeymaClick(data(), p, false, p.kennitala, false).ok);
    // Switching to FeeSiBarnataxti keeps the guardian that was saved just before.
    ASSERT_TRUE(SetPatienttype(data(), n, FeeSiBarnataxti));
    EXPECT_EQ(GetPatienttype(data(), n), FeeSiBarnataxti);
    ASSERT_TRUE(loadPatientRecord(data(), n, &p, nullptr, nullptr));
    EXPECT_EQ(p.guardian, QStringLiteral("Móðir"));
    // Switching to FeeAlmennt clears both the guardian's name and its kennitala.
    ASSERT_TRUE(SetPatienttype(data(), n, FeeAlmennt));
    ASSERT_TRUE(loadPatientRecord(data(), n, &p, nullptr, nullptr));
    EXPECT_EQ(p.feeClass, FeeAlmennt);
    EXPECT_TRUE(p.guardian.isEmpty());
    EXPECT_TRUE(p.guardianId.isEmpty());
}

TEST_F(MasterRecordTest, KennitalaEnterSwitchesTheFeeClassByAge)
{
    // On 15 February 2024.
    KennitalaEnter k = kennitalaEnter(QStringLiteral("1505532029"), FeeAlmennt); // 70 years
    EXPECT_EQ(k.text, QStringLiteral("150553-2029"));
    EXPECT_TRUE(k.feeChanged);
    EXPECT_EQ(k.feeClass, FeeSiAlmennt);
    EXPECT_TRUE(k.valid);
    k = kennitalaEnter(QStringLiteral("120394-2079"), FeeAlmennt); // 29 years
    EXPECT_FALSE(k.feeChanged);
    EXPECT_EQ(k.feeClass, FeeAlmennt);
    // A patient already on FeeSiAlmennt is left as it is.
    k = kennitalaEnter(QStringLiteral("050613-2080"), FeeSiAlmennt); // a child already on SÍ
    EXPECT_FALSE(k.feeChanged);
    // This differs from the valid 120394-2079 only in the ninth digit, and it is reported invalid.
    k = kennitalaEnter(QStringLiteral("120394-2069"), FeeAlmennt);
    EXPECT_FALSE(k.valid);
    // The leading space is trimmed and the inner space becomes the hyphen.
    EXPECT_EQ(kennitalaLeave(QStringLiteral(" 120394 2079")), QStringLiteral("120394-2079"));
    // With gender 0 a name ending in -dóttir gives 2; a gender already set, here 1, is kept.
    EXPECT_EQ(nameLeaveGender(QStringLiteral("Guðrún Jónsdóttir"), 0), 2);
    EXPECT_EQ(nameLeaveGender(QStringLiteral("Guðrún Jónsdóttir"), 1), 1);
    // Seven digits with the flag on get a hyphen after the third.
    EXPECT_EQ(phoneLeave(QStringLiteral("5551234"), true), QStringLiteral("555-1234"));
}

TEST_F(MasterRecordTest, NotesAndWarningTexts)
{
    const int n = addPatient(QStringLiteral("Jón Jónsson"), QStringLiteral("150553-2029"));
    PatientRecord p;
    PatientTexts t;
    ASSERT_TRUE(loadPatientRecord(data(), n, &p, &t, nullptr));
    EXPECT_TRUE(t.text.isEmpty());
    // Both fields are written to the same TEXTI.DB row, so the row count stays at one.
    ASSERT_TRUE(saveTextiField(data(), n, QStringLiteral("Text"), QStringLiteral("Lyfjaofnæmi")));
    ASSERT_TRUE(saveTextiField(data(), n, QStringLiteral("Warn"), QStringLiteral("Blæðari")));
    ASSERT_TRUE(loadPatientRecord(data(), n, &p, &t, nullptr));
    EXPECT_EQ(t.text, QStringLiteral("Lyfjaofnæmi"));
    EXPECT_EQ(t.warn, QStringLiteral("Blæðari"));
    EXPECT_EQ(countRows(QStringLiteral("TEXTI.DB")), 1);
}

TEST_F(MasterRecordTest, PictureIsKeptOncePerPatient)
{
    const int n = addPatient(QStringLiteral("Jón Jónsson"), QStringLiteral("150553-2029"));
    QImage img(40, 80, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString file = m_dir.filePath(QStringLiteral("mynd.jpg"));
    ASSERT_TRUE(img.save(file, "JPG"));
    QString error;
    ASSERT_TRUE(storePicture(data(), n, file, &error)) << error.toStdString();
    // Storing the same picture a second time replaces the first copy rather than adding a row.
    ASSERT_TRUE(storePicture(data(), n, file, &error)) << error.toStdString();
    EXPECT_EQ(countRows(QStringLiteral("FylgiSkj.DB")), 1);
    const QList<AttachmentInfo> list = loadAttachments(data(), n);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].lys, QStringLiteral("Stofnmynd.jpg"));
    EXPECT_EQ(list[0].type, 3);
    EXPECT_EQ(list[0].flags, 1);
    // The stored bytes decode as JPEG at the original 40x80 size.
    const QImage back = QImage::fromData(loadPicture(data(), n), "JPG");
    EXPECT_EQ(back.size(), QSize(40, 80));
    ASSERT_TRUE(deletePicture(data(), n));
    EXPECT_TRUE(loadPicture(data(), n).isEmpty());
}

TEST(PictureRect, ScaledIntoTheBoxAgainstItsRightEdge)
{
    // A narrow picture keeps its height-limited size and sits at the right edge.
    EXPECT_EQ(pictureRect(QSize(50, 100), QSize(202, 102)), QRect(151, 1, 50, 100));
    // A wide 400x100 picture is limited by width: scaled by 0.5 to 200x50 at the left margin.
    EXPECT_EQ(pictureRect(QSize(400, 100), QSize(202, 102)), QRect(1, 1, 200, 50));
    // A small 25x50 picture is scaled up to 50x100, so pictures are enlarged as well as shrunk.
    EXPECT_EQ(pictureRect(QSize(25, 50), QSize(202, 102)), QRect(151, 1, 50, 100));
    // An empty picture gives a null rectangle.
    EXPECT_TRUE(pictureRect(QSize(0, 0), QSize(202, 102)).isNull());
    // The number is zero-padded to four digits ahead of the name.
    EXPECT_EQ(pictureFileName(42, QStringLiteral("Jón Jónsson")), QStringLiteral("0042 Jón Jónsson_stofnmynd.jpg"));
}

TEST(Skjalasafn, ExpandsThePlaceholders)
{
    const QString def = QStringLiteral("C:\\Glimra\\Skjalasafn\\%h\\%n %N");
    // %h gives the number rounded down to its hundred in four digits, %n the number in four digits
    // and %N the name: 1234 gives 1200 and 1234.
    EXPECT_EQ(expandSkjalasafn(def, 1234, QStringLiteral("Jón Jónsson")),
        QStringLiteral("C:\\Glimra\\Skjalasafn\\1200\\1234 Jón Jónsson"));
    // Number 7 gives 0000 for %h and 0007 for %n.
    EXPECT_EQ(
        expandSkjalasafn(def, 7, QStringLiteral("Jón")), QStringLiteral("C:\\Glimra\\Skjalasafn\\0000\\0007 Jón"));
    // %U writes the name with its space turned into an underscore.
    EXPECT_EQ(
        expandSkjalasafn(QStringLiteral("/srv/%U"), 7, QStringLiteral("Jón Páll")), QStringLiteral("/srv/Jón_Páll"));
    // A name never leads out of the folder the pattern names.
    EXPECT_EQ(expandSkjalasafn(QStringLiteral("/srv/%N"), 7, QStringLiteral("../../etc/passwd")),
        QStringLiteral("/srv/____etc_passwd"));
    // A pattern with no placeholders comes back unchanged.
    EXPECT_EQ(expandSkjalasafn(QStringLiteral("/srv/safn"), 7, QStringLiteral("Jón")), QStringLiteral("/srv/safn"));
}

TEST(CopyText, FillsTheVariablesItUses)
{
    OpenPatientValues v;
    v.number = 42;
    v.name = QStringLiteral("Jón Jónsson");
    v.kennitala = QStringLiteral("150553-2029");
    v.phoneSummary = QStringLiteral("555-1234 555-9999");
    // #ID# gives the number padded to four digits, #NATIDD# the kennitala with its hyphen, #TELS#
    // the phone summary, and each CRLF becomes a carriage return and line feed.
    EXPECT_EQ(
        copyPatientText(QStringLiteral("Númer: #ID#CRLFKennitala: #NATIDD#CRLFNafn: #NAME#CRLFSímar: #TELS#CRLF"), v),
        QStringLiteral("Númer: 0042\r\nKennitala: 150553-2029\r\nNafn: Jón Jónsson\r\nSímar: 555-1234 555-9999\r\n"));
}
