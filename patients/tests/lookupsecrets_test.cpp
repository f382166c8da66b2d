// No log line, status text or message carries the registry's access code or the SMS account's
// password: every query is run, good and failing (a service that repeats the address in its error
// text included), through the windows and directly, with every log level on, and everything the
// user or the event log was given is searched for the secrets as typed and as encoded.
#include "lookupfixture.h"
#include "patients/registrylookup.h"
#include "patients/ui/stofnpage.h"
#include "patients/ui/tnafnalisti.h"
#include "patients/ui/tthjskrleit.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace glimra;
using namespace glimra::test;

namespace {
using F = FakeLookupServices;

class LookupSecrets : public LookupWindowTest {
protected:
    void SetUp() override
    {
        // Secrets that change when encoded, so that both forms are looked for.
        fake.accessCode = QStringLiteral("Þjk-7h&q=2 x+%");
        fake.smsPass = QStringLiteral("Sms#Pa ss/ö");
        LookupWindowTest::SetUp();
    }
    QStringList forms(const QString &secret) const
    {
        return { secret, QString::fromLatin1(QUrl::toPercentEncoding(secret)),
            QString::fromLatin1(QUrl::toPercentEncoding(secret, " ")).replace(u' ', u'+') };
    }
    void expectNoSecret(const QString &where, const QString &text) const
    {
        for (const QString &secret : { fake.accessCode, fake.smsPass })
            for (const QString &form : forms(secret))
                EXPECT_FALSE(text.contains(form)) << where.toStdString() << ": " << text.toStdString();
    }
    void click(const char *name)
    {
        QTest::mouseClick(m_ctl->stofnPage()->findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    }
};
} // namespace

TEST_F(LookupSecrets, NoLogLineStatusTextOrMessageCarriesTheSecrets)
{
    const QStringList kts = { QStringLiteral("1203781049"), QStringLiteral("1406161090"),
        QString::fromLatin1(F::kNotFound), QString::fromLatin1(F::kServiceError), QString::fromLatin1(F::kHttpError),
        QString::fromLatin1(F::kHttpErrorText), QString::fromLatin1(F::kTimeout), QString::fromLatin1(F::kCutOff),
        QString::fromLatin1(F::kLatin1), QString::fromLatin1(F::kEntities), QString::fromLatin1(F::kNotXml),
        QString::fromLatin1(F::kBadRetkod), QString::fromLatin1(F::kEcho) };
    QStringList records; // every Error and URL the records hold

    // Directly: every query of each kind.
    {
        RegistryLookups lookups(config());
        lookups.status = [&](const QString &t) { m_window->statuses << t; };
        for (const QString &kt : kts) {
            Name_info_record r;
            lookups.Get_name_info(kt, &r);
            records << r.Error;
            QList<Name_info_record> family;
            QString joined;
            int count = 0;
            lookups.Get_family(kt, &joined, &count, &family);
            for (const Name_info_record &m : family)
                records << m.Error;
            Phone_info_record p;
            lookups.Get_phone_info(kt, &p);
            records << p.Error << p.URL;
        }
        QList<Name_info_record> list;
        for (const char *name : { "Ásgeir", "villa", "http-villa" }) {
            lookups.Get_name_list(QString::fromUtf8(name), QString(), &list);
            for (const Name_info_record &m : list)
                records << m.Error;
        }
    }
    // A service that is not there: the transport's own words.
    {
        LookupConfig c = config();
        c.nameInfoUrl
            = QStringLiteral("http://127.0.0.1:1/tjodarsyn/service.asmx/GetNafn_Grunn?str_Ktala=#ID&str_PassWord=");
        RegistryLookups lookups(c);
        Name_info_record r;
        lookups.Get_name_info(QStringLiteral("1203781049"), &r);
        records << r.Error;
    }

    // Through the windows: the search window, the name list, the page's registry and phone buttons.
    m_lookups->openSearchWindow();
    TThjSkrLeit *w = m_lookups->searchWindow();
    for (const QString &kt : kts) {
        w->setValues({ kt, {}, {}, {}, {} });
        w->Leita();
    }
    w->setValues({ {}, QStringLiteral("villa"), {}, {}, {} });
    w->Leita();
    w->setValues({ {}, QString::fromUtf8("Ásgeir"), {}, {}, {} });
    w->Leita();
    w->nameList()->Velja();
    for (const QString &kt : kts) {
        m_ctl->newPatient();
        setBox("idic", kt);
        click("B_thjodskra");
        click("B_getphones"); // every question (open the directory's page instead?) answers "Nei"
    }

    // The secrets went to the services...
    bool codeSent = false, passSent = false;
    for (const ReceivedRequest &r : fake.server().requests()) {
        const QString path = QUrl::fromPercentEncoding(r.path);
        codeSent = codeSent || path.contains(fake.accessCode);
        passSent = passSent || path.contains(fake.smsPass);
    }
    EXPECT_TRUE(codeSent);
    EXPECT_TRUE(passSent);
    // ... and nowhere else.
    const QString log = eventLog();
    EXPECT_TRUE(log.contains(QStringLiteral("str_PassWord=***")));
    EXPECT_TRUE(log.contains(QStringLiteral("pass=***")));
    for (const QString &line : log.split(QStringLiteral("\r\n")))
        expectNoSecret(QStringLiteral("atburðaskrá"), line);
    EXPECT_GT(m_window->statuses.size(), 20);
    for (const QString &status : m_window->statuses)
        expectNoSecret(QStringLiteral("stöðulína"), status);
    EXPECT_GT(m_prompts->shown().size(), 20u);
    for (const ShownPrompt &p : m_prompts->shown())
        expectNoSecret(QStringLiteral("skilaboð"), p.text);
    for (const QString &text : records)
        expectNoSecret(QStringLiteral("færsla"), text);
    // The echoing service's words came through, with the code written "***".
    bool echoed = false;
    for (const ShownPrompt &p : m_prompts->shown())
        echoed = echoed
            || (p.text.startsWith(QString::fromUtf8("Ógild beiðni: ")) && p.text.contains(QStringLiteral("***")));
    EXPECT_TRUE(echoed);
}
