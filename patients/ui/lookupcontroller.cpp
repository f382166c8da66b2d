/*
 * Connects the patient register's master-record page and the open patient's hooks to the
 * national-registry look-ups: the registry search window, the local copy's list, the query
 * statistics and the phone book, all made in the constructor as children of the host's window.
 * Each button slot builds a fresh RegistryLookups from the settings of the moment, runs a click
 * function with the host's busy indicator, and writes any returned record back through
 * applyToPage. Results from the local copy go straight to the page when there is one, or through
 * the list window's chosen callback when there are several. The destructor clears the hooks the
 * constructor set, but only while the register still exists.
 */
#include "patients/ui/lookupcontroller.h"

#include "datastore/dataform.h"
#include "foundation/dates.h"
#include "foundation/kennitala.h"
#include "foundation/seams.h"
#include "patients/localregistry.h"
#include "patients/masterrecord.h"
#include "patients/phonebook.h"
#include "patients/registrypage.h"
#include "patients/search.h"
#include "patients/ui/patientscontroller.h"
#include "patients/ui/patientshost.h"
#include "patients/ui/saekjapage.h"
#include "patients/ui/stofnpage.h"
#include "patients/ui/tsimaskra.h"
#include "patients/ui/tthjodskralist.h"
#include "patients/ui/tthjodstatoptions.h"
#include "patients/ui/tthjskrleit.h"

#include <QComboBox>
#include <QLineEdit>

namespace glimra {

LookupController::LookupController(
    TDataForm &data, PatientsController &patients, PatientsHost &host, Environment env, QObject *parent)
    : QObject(parent),
      m_data(data),
      m_patients(patients),
      m_patientsAlive(&patients),
      m_host(host),
      m_env(std::move(env))
{
    QWidget *win = host.window();
    m_search = new TThjSkrLeit(win);
    // lookups() is called each time, so a change of settings reaches the window without rebuilding
    // it.
    m_search->lookups = [this] { return lookups(); };
    m_search->busy = [this](bool on) { m_host.busy(on); };
    m_search->status = [this](const QString &t) { m_host.setStatusText(t); };
    // The window's local searches and fetches come back here, so they share searchLocal and
    // fetchPatient with the page's buttons.
    m_search->searchLocal = [this](LocalRegistryField field, const QString &text) {
        searchLocal(LocalRegistryMode::SearchWindow, int(field), text);
    };
    m_search->fetchPatient = [this](const LastRegistryLookup &last) { fetchPatient(last); };
    m_localList = new TThjodskraList(win);
    m_stats = new TThjodstat_options(m_env.store, win);
    m_stats->logFile = m_env.logFile;
    m_stats->hosts = [this] { return lookups().config().registryHosts(); };
    m_phoneBook = new TSimaSkra(data, win);
    m_phoneBook->print = [this](const QList<PhoneBookEntry> &entries) {
        // Without a print function nothing is printed and false is returned; the heading is empty
        // with no practitioner, and a page is 65 lines when no length is given.
        if (!m_env.printPages)
            return false;
        const QList<QStringList> pages = phoneBookPages(entries, m_env.practitioner ? m_env.practitioner() : QString(),
            Day_today(), m_env.pageLength ? m_env.pageLength() : 65);
        return m_env.printPages(m_phoneBook, pages, QStringLiteral("Útprentun Símaskrár"));
    };

    StofnPage *page = patients.stofnPage();
    connect(page, &StofnPage::registryRequested, this, &LookupController::registryButton);
    connect(page, &StofnPage::phonesRequested, this, &LookupController::phoneButton);
    connect(page, &StofnPage::localRegistryRequested, this, &LookupController::localRegistryPage);
    connect(page, &StofnPage::localGuardianRequested, this, &LookupController::localRegistryGuardian);

    PatientHooks &hooks = patients.patient().hooks();
    hooks.showFamily = [this](const QString &kennitala) { showFamily(kennitala); };
    // Captures nothing: it looks up the last registry result for the kennitala and fills the six
    // outputs only when one is found, returning false and leaving them untouched otherwise.
    hooks.lastRegistryLookup = [](const QString &kennitala, QString *name, QString *address, QString *postcode,
                                   QString *place, QString *guardianId, QString *guardian) {
        LastRegistryLookup last;
        if (!lastLookupFor(kennitala, &last))
            return false;
        *name = last.name;
        *address = last.address;
        *postcode = last.postcode;
        *place = last.place;
        *guardianId = last.guardianId;
        *guardian = last.guardian;
        return true;
    };
    // Shows or hides the local copy's buttons from the start, not only after the first change of
    // settings.
    applySettings();
}

LookupController::~LookupController()
{
    // The QPointer is null once the register has been destroyed, and its hooks went with it, so
    // there is nothing to clear.
    if (!m_patientsAlive)
        return;
    PatientHooks &hooks = m_patients.patient().hooks();
    hooks.showFamily = nullptr;
    hooks.lastRegistryLookup = nullptr;
}

RegistryLookups LookupController::lookups() const
{
    // A default LookupConfig is used when no config function is given; status text goes to the
    // host's status bar.
    RegistryLookups l(m_env.config ? m_env.config() : LookupConfig {});
    l.status = [this](const QString &t) { m_host.setStatusText(t); };
    return l;
}

void LookupController::applySettings()
{
    // The local copy counts as present only when the function exists and returns true.
    const bool local = m_env.localRegistry && m_env.localRegistry();
    m_patients.stofnPage()->setLocalRegistryVisible(local);
    m_search->setLocalAvailable(local);
}

void LookupController::openSearchWindow()
{
    applySettings();
    // The window opens on the open patient's kennitala, or on an empty text when no patient is
    // open.
    m_search->opna(m_patients.patient().isOpen() ? m_patients.patient().values().kennitala : QString());
}

void LookupController::showFamily(const QString &kennitala)
{
    applySettings();
    m_search->searchFamily(kennitala);
}

void LookupController::applyToPage(const PatientRecord &page, bool nameChanged, const QString &focus)
{
    StofnPage *stofn = m_patients.stofnPage();
    stofn->setRecord(page);
    // The signals are emitted as if the user had typed, so whatever listens to edits on the page
    // reacts to registry data too.
    emit stofn->modified();
    if (nameChanged)
        emit stofn->nameEdited();
    if (!focus.isEmpty())
        stofn->focusControl(focus);
}

void LookupController::registryButton()
{
    StofnPage *stofn = m_patients.stofnPage();
    RegistryLookups l = lookups();
    const RegistryButtonOutcome out = registryButtonClick(l, stofn->record(), [this](bool on) { m_host.busy(on); });
    // Stopped only moves focus; OpenSearchWindow hands the name to the search window and marks the
    // page unmodified in both the register and the host; Filled writes the page and shows any
    // notice.
    switch (out.kind) {
    case RegistryButtonOutcome::Stopped:
        if (!out.focus.isEmpty())
            stofn->focusControl(out.focus);
        break;
    case RegistryButtonOutcome::OpenSearchWindow:
        applySettings();
        m_search->searchName(out.name);
        m_patients.patient().setStofnModified(false);
        m_host.setStofnModified(false);
        break;
    case RegistryButtonOutcome::Filled:
        applyToPage(out.page, out.nameChanged, out.focus);
        if (!out.notice.isEmpty())
            Show_info(out.notice);
        break;
    }
}

void LookupController::phoneButton()
{
    StofnPage *stofn = m_patients.stofnPage();
    RegistryLookups l = lookups();
    // The two phone options are read from the host on each click, so a change of options applies
    // at once.
    const PhoneButtonOutcome out
        = phoneButtonClick(l, stofn->record(), m_host.option(QStringLiteral("M_phone_data_ws")),
            m_host.option(QStringLiteral("M_phonedash")), [this](bool on) { m_host.busy(on); });
    // The page is written only when the look-up changed it; otherwise focus alone is moved.
    if (out.changed)
        applyToPage(out.page, false, out.focus);
    else if (!out.focus.isEmpty())
        stofn->focusControl(out.focus);
}

void LookupController::localRegistryPage()
{
    const PatientRecord r = m_patients.stofnPage()->record();
    // A kennitala is preferred over a name, and blank text counts as missing; with neither, the
    // user is told and focus goes to the idic box.
    if (!r.kennitala.trimmed().isEmpty())
        searchLocal(LocalRegistryMode::Page, int(LocalRegistryField::Kennitala), r.kennitala);
    else if (!r.name.trimmed().isEmpty())
        searchLocal(LocalRegistryMode::Page, int(LocalRegistryField::Name), r.name);
    else {
        Show_error(QStringLiteral("Skráðu fyrst kennitölu eða nafn sjúklings!"));
        m_patients.stofnPage()->focusControl(QStringLiteral("idic"));
    }
}

void LookupController::localRegistryGuardian()
{
    const PatientRecord r = m_patients.stofnPage()->record();
    if (!r.kennitala.trimmed().isEmpty())
        searchLocal(LocalRegistryMode::Guardian, int(LocalRegistryField::Kennitala), r.kennitala);
    else if (!r.name.trimmed().isEmpty())
        searchLocal(LocalRegistryMode::Guardian, int(LocalRegistryField::Name), r.name);
    else {
        Show_error(QStringLiteral("Skráðu fyrst kennitölu eða nafn sjúklings!"));
        m_patients.stofnPage()->focusControl(QStringLiteral("idic"));
    }
}

void LookupController::searchLocal(LocalRegistryMode mode, int field, const QString &text)
{
    // Busy is switched off before any message, including on failure, which shows the error and
    // leaves the page as it was.
    m_host.busy(true);
    const LocalRegistryResult r = searchLocalRegistry(m_data, LocalRegistryField(field), text, mode);
    m_host.busy(false);
    if (!r.ok) {
        Show_error(QStringLiteral("Ekki tókst að lesa Þjóðskrá á diski (tjodskra.db): ") + r.error);
        return;
    }
    // Captures the mode, so a row picked later from the list window is applied the same way as an
    // immediate single result.
    auto apply = [this, mode](const LocalRegistryPerson &p) {
        StofnPage *stofn = m_patients.stofnPage();
        const PatientRecord before = stofn->record();
        switch (mode) {
        case LocalRegistryMode::Page: {
            PatientRecord page
                = thjodskrauppl(before, p, [this](const QString &pno) { return m_data.lookupsveit(pno); });
            // The kennitala box's Enter rule.
            const KennitalaEnter k = kennitalaEnter(page.kennitala, page.feeClass);
            // With a valid kennitala focus goes on to hphoneic; otherwise it returns to idic and
            // the user is told, after the page has been written.
            page.kennitala = k.text;
            page.feeClass = k.feeClass;
            // nameChanged compares with the page before the fill, so nameEdited fires only when
            // the registry gave a different name.
            applyToPage(page, page.name != before.name, k.valid ? QStringLiteral("hphoneic") : QStringLiteral("idic"));
            if (k.feeChanged)
                Show_info(QStringLiteral("Gjald sett á SÍ"));
            if (!k.valid)
                Show_error(QStringLiteral("Ógild kennitala!"));
            break;
        }
        case LocalRegistryMode::SearchWindow:
            m_search->setValues(RegistrySearch::valuesOf(p, m_data.lookupsveit(p.postcode)));
            m_search->show();
            m_search->raise();
            break;
        case LocalRegistryMode::Guardian:
            applyToPage(thjodskraguarduppl(before, p), false, QStringLiteral("guardic"));
            break;
        }
    };
    // An empty result hides any list still showing from an earlier search.
    if (r.count == 0) {
        m_localList->hide();
        Show_info(QStringLiteral("Enginn uppfyllti leitarforsendurnar!"));
        return;
    }
    // A single row is applied directly unless the result shows a family, in which case it is
    // listed like several rows.
    if (r.count == 1 && !r.showsFamily) {
        m_localList->hide();
        apply(r.rows.first());
        return;
    }
    m_localList->chosen = apply;
    // The third argument is false only for the search window's own searches.
    m_localList->opna(r.rows, r.count, mode != LocalRegistryMode::SearchWindow);
}

void LookupController::fetchPatient(const LastRegistryLookup &last)
{
    // Goes to the Sækja page, sets the kennitala field and text, then runs the page's search as
    // its button would.
    m_localList->hide();
    SaekjaPage *saekja = m_patients.saekjaPage();
    m_host.showPage(QStringLiteral("Sækja"));
    saekja->setField(FieldKennitala);
    saekja->strengur()->setEditText(last.kennitala);
    m_patients.SaekjaClick();
}

void LookupController::showStatistics() { m_stats->opna(); }

void LookupController::showPhoneBook()
{
    m_phoneBook->show();
    m_phoneBook->raise();
    m_phoneBook->activateWindow();
    // The name box gets focus only if the window has one named Fnafn.
    if (QLineEdit *name = m_phoneBook->findChild<QLineEdit *>(QStringLiteral("Fnafn")))
        name->setFocus();
}

} // namespace glimra
