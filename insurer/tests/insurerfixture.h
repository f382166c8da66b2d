#pragma once
// The insurer's exchange pointed at a local fake of the service over real HTTPS: the fake's
// address as the test environment, its certificate authority trusted for this machine, the fake's
// sender id and password, a short time-out. The settings record is given back afterwards.
#include "insurer/siconnect.h"
#include "testsupport/fakes.h"
#include "testsupport/fakesiservice.h"

#include <gtest/gtest.h>

namespace glimra::test {

class InsurerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.isListening()) << fake.error().toStdString();
        m_saved = SI_settings();
        SI_settings_record &s = SI_settings();
        s = SI_settings_record {};
        s.Userid = FakeSiService::defaultUser();
        s.Passw = FakeSiService::defaultPassword();
        s.Production_url = QStringLiteral("https://127.0.0.1:1/tlk"); // nothing listens there
        s.Test_url = fake.address();
        s.Local_authority = fake.authorityFile();
        s.Sendto = 1;
        s.Aowner = QStringLiteral("1201603389");
        s.Wplace = QStringLiteral("1201603389");
        s.Timeout = 3000;
        SI_set_environment(false);
    }
    void TearDown() override
    {
        SI_settings() = m_saved;
        SI_set_environment(true);
    }

    // The body of the last request the fake received.
    QByteArray lastBody() const { return fake.requests().isEmpty() ? QByteArray() : fake.requests().back().body; }

    FakeSiService fake;

private:
    SI_settings_record m_saved;
};

} // namespace glimra::test
