// The single-message window offscreen against the stand-in gateway: a message sent and recorded
// with the open patient though the number is typed formatted, a refused one reported and recorded
// as refused, and the checks that stop before anything is sent.
#include "diaryfixture.h"
#include "messaging/smsgateway.h"
#include "messaging/ui/tsendsmsform.h"
#include "testsupport/fakesmsgateway.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace glimra {
namespace {

class SendSmsWindow : public test::DiaryStoreTest {
protected:
    void SetUp() override
    {
        DiaryStoreTest::SetUp();
        // If the base setup failed, the form is not built against a broken store.
        if (HasFatalFailure())
            return;
        m_settings.setCredential(SettingKey::SMS_SMS_service_url, fake.serviceUrl());
        m_settings.setText(SettingKey::SMS_SMS_service, QStringLiteral("Prófunargátt"));
        // Timeout and service name are set explicitly, so the form reads them from these settings.
        m_settings.setText(SettingKey::SMS_SMS_service_ok, QStringLiteral("0"));
        m_settings.setNumber(SettingKey::SMS_Timeout, 1000);
        form = std::make_unique<TSendSMSForm>(data(), m_settings);
        form->patient = 7;
        form->patientName = QStringLiteral("Jón Jónsson");
        form->patientGsm = QStringLiteral("6901234");
    }
    void TearDown() override
    {
        // The form is destroyed before the base tears down the store it was given.
        form.reset();
        DiaryStoreTest::TearDown();
    }
    test::FakeSmsGateway fake;
    std::unique_ptr<TSendSMSForm> form;
};

TEST_P(SendSmsWindow, SentRefusedAndChecked)
{
    // The number is typed with a hyphen, and the messages and report rows expect "6901234".
    form->opna(QStringLiteral("690-1234"));
    form->messageBox()->setPlainText(QStringLiteral("Jón & Gunna #1 100%"));
    // The count covers the text as typed: "Jón & Gunna #1 100%" is 19 characters.
    EXPECT_EQ(form->statusText(), QStringLiteral("Texti alls 19 stafir"));
    ASSERT_TRUE(form->send());
    EXPECT_EQ(m_prompts->last(), QStringLiteral("SMS-skeyti hefur verið sent til 6901234"));
    ASSERT_EQ(fake.taken().size(), 1);
    // Accented letters are replaced in what is sent, while "#1" and "100%" pass through untouched.
    // LastText keeps the text as typed.
    EXPECT_EQ(fake.taken()[0].text, QStringLiteral("Jon & Gunna #1 100%"));
    EXPECT_EQ(TSendSMSForm::LastText(), QStringLiteral("Jón & Gunna #1 100%"));

    // The refused send returns false, and its prompt shows the gateway's error after a blank line.
    fake.mode = test::FakeSmsGateway::Mode::ErrorText;
    EXPECT_FALSE(form->send());
    EXPECT_EQ(m_prompts->last(),
        QStringLiteral("Ekki tókst að senda SMS-skeyti til 6901234\r\n\r\nVilla: 3 Ógilt símanúmer"));

    const auto rows = SMS_report_rows(data());
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 2);
    // Both sends are recorded against patient 7, because the typed number matches the open
    // patient's number once formatting is removed.
    EXPECT_EQ((*rows)[0].id, 7) << "the open patient, though the number was typed formatted";
    EXPECT_EQ((*rows)[0].name, QStringLiteral("Jón Jónsson"));
    EXPECT_EQ((*rows)[0].result, QStringLiteral("OK"));
    EXPECT_EQ((*rows)[1].result, QStringLiteral("3 Ógilt símanúmer"));

    // Stopped before anything is sent.
    fake.clear();
    form->phoneBox()->setText(QString());
    EXPECT_FALSE(form->send());
    EXPECT_EQ(m_prompts->last(), QStringLiteral("Vinsamlega tilgreindu GSM-símanúmer!"));
    form->phoneBox()->setText(QStringLiteral("5551234"));
    // Answering no to the not-a-mobile question stops the send.
    m_prompts->answerNo();
    EXPECT_FALSE(form->send());
    EXPECT_EQ(m_prompts->last(),
        QStringLiteral("Símanúmerið er að líkindum ekki GSM-númer.\r\n\r\nViltu samt senda skeytið?"));
    form->phoneBox()->setText(QStringLiteral("6901234"));
    form->messageBox()->setPlainText(QString(161, u'a'));
    EXPECT_FALSE(form->send());
    EXPECT_EQ(m_prompts->last(),
        QStringLiteral("Textinn er lengri en 160 stafir, sem er hámarkið sem sendiþjónustan leyfir!"));
    // None of the three checks let a request reach the gateway.
    EXPECT_TRUE(fake.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, SendSmsWindow, ::testing::ValuesIn(test::diaryBackends()),
    [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

} // namespace
} // namespace glimra
