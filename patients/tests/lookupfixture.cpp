/*
 * Builds and dismantles the window fixture for the look-up tests. SetUp lays the patient store,
 * points the event log at a file in the test directory with all four levels on, then creates the
 * recording window, open patient, patients controller, component store and look-up controller in
 * that order. The look-up controller reads its settings through lambdas, so it sees the fixture's
 * fields as they are at each call. TearDown resets the controllers before the window and patient
 * they refer to, then restores the process-wide log levels, registry memory and log file. The
 * helpers type into the master-record page's boxes, read the log back and add rows to the local
 * registry copy.
 */
#include "lookupfixture.h"

#include "foundation/ansi.h"
#include "foundation/eventlog.h"
#include "patients/ui/stofnpage.h"
#include "patients/unitofwork.h"

#include <QFile>

namespace glimra::test {

void LookupWindowTest::SetUp()
{
    PatientStoreTest::SetUp();
    // The URLs in config() come from the fake, so SetUp stops here if it is not listening.
    ASSERT_TRUE(fake.isListening());
    accessCode = fake.accessCode;
    m_log = m_dir.filePath(QStringLiteral("Vorp.log"));
    setEventLogFile(m_log);
    // The previous levels are kept so that TearDown can put this process-wide setting back for the
    // next test.
    m_levels = logLevels();
    logLevels() = LogLevels { true, true, true, true };
    m_window = std::make_unique<RecordingPatientsWindow>();
    m_window->temp = m_dir.filePath(QStringLiteral("Temp"));
    m_window->options[QStringLiteral("M_phone_data_ws")] = true;
    m_window->options[QStringLiteral("M_phonedash")] = true;
    m_patient = std::make_unique<OpenPatient>();
    m_ctl = std::make_unique<PatientsController>(data(), *m_window, *m_patient);
    // Page changes reach the controller through this hook, so it must be set before showPage ends
    // SetUp.
    m_window->onPageShown = [this](const QString &p) { m_ctl->pageShown(p); };
    m_store = std::make_unique<ComponentStore>(m_dir.filePath(QStringLiteral("state.ini")));
    LookupController::Environment env;
    // These lambdas are read at each call, so a test that sets localRegistry and then calls
    // applySettings gets the new value without a new controller.
    env.config = [this] { return config(); };
    env.localRegistry = [this] { return localRegistry; };
    env.store = m_store.get();
    env.logFile = [this] { return m_log; };
    env.practitioner = [] { return QStringLiteral("Jóna Tannlæknir"); };
    env.pageLength = [] { return 20; };
    // Pages are collected in printed instead of going to a printer, and success is reported.
    env.printPages = [this](QWidget *, const QList<QStringList> &pages, const QString &) {
        printed << pages;
        return true;
    };
    m_lookups = std::make_unique<LookupController>(data(), *m_ctl, *m_window, env);
    m_window->resize(1280, 800);
    m_window->show();
    // Without an active window, the tests' focus checks and qWaitForWindowActive have nothing to
    // go on.
    QApplication::setActiveWindow(m_window.get());
    m_window->showPage(QStringLiteral("Sækja"));
}

void LookupWindowTest::TearDown()
{
    // m_lookups holds references to *m_ctl and *m_window, and m_ctl to *m_window and *m_patient,
    // so the controllers go first.
    m_lookups.reset();
    m_ctl.reset();
    m_window.reset();
    m_patient.reset();
    // Remembered look-ups are cleared so that no test sees another's.
    registryMemory() = RegistryMemory {};
    logLevels() = m_levels;
    setEventLogFile(QString());
    PatientStoreTest::TearDown();
}

LookupConfig LookupWindowTest::config() const
{
    LookupConfig c;
    c.nameInfoUrl = fake.nameInfoUrl();
    c.familyUrl = fake.familyUrl();
    c.nameListUrl = fake.nameListUrl();
    c.accessCode = accessCode;
    c.timeoutMs = 1500; // long enough for a loaded machine, short for the time-out cases
    c.phoneWsUrl = fake.phoneWsUrl();
    c.phoneWsOk = QStringLiteral("<totalResults>1</totalResults>");
    c.phoneDirectoryUrl = fake.directoryUrl();
    c.smsServiceUrl = fake.smsServiceUrl();
    return c;
}

void LookupWindowTest::setBox(const char *name, const QString &text)
{
    auto *e = m_ctl->stofnPage()->findChild<QLineEdit *>(QString::fromLatin1(name));
    ASSERT_TRUE(e) << name;
    e->setFocus();
    // All text is selected first, so the typed keys replace the box's contents instead of adding
    // to them.
    e->selectAll();
    typeText(e, text);
}

QString LookupWindowTest::box(const char *name) const
{
    auto *e = m_ctl->stofnPage()->findChild<QLineEdit *>(QString::fromLatin1(name));
    // A missing box gives "<engin>", so a comparison fails with readable text instead of crashing.
    return e ? e->text() : QStringLiteral("<engin>");
}

QString LookupWindowTest::eventLog() const
{
    QFile f(m_log);
    // The log is written in the ANSI encoding. A missing log reads as an empty string.
    return f.open(QIODevice::ReadOnly) ? fromAnsi(f.readAll()) : QString();
}

void LookupWindowTest::addLocal(
    const QString &kt, const QString &family, const QString &name, const QString &pnr, const QString &address)
{
    auto t = patientsTable(data(), QStringLiteral("tjodskra.db"));
    ASSERT_TRUE(t && t->open());
    ASSERT_TRUE(t->append());
    t->setValue(QStringLiteral("Kennitala"), kt);
    t->setValue(QStringLiteral("Fnr"), family);
    t->setValue(QStringLiteral("Nafn"), name);
    t->setValue(QStringLiteral("Pnr"), pnr);
    t->setValue(QStringLiteral("Heimili"), address);
    QString error;
    // The table's own error text is printed if posting the row fails.
    ASSERT_TRUE(t->post(&error)) << error.toStdString();
    t->close();
}

} // namespace glimra::test
