/*
 * Drives the patient register: the search page and the master-record page, their text, warning,
 * picture and search windows, and the open-patient state shared with other parts through
 * OpenPatient and its hooks. A search or a list choice leads to openPatientNumber, which loads the
 * record, texts and picture, then updates the recent list, the header, the page and the warnings.
 * Close_patient runs before another patient opens or a new one starts; it offers to save through
 * GeymaClick and stops everything when the user keeps a refused save. The flags m_busy, m_closing
 * and m_inNewPage stop reentry from signals raised during these steps.
 */
#include "patients/ui/patientscontroller.h"
#include "settings/localfolder.h"

#include "datastore/dataform.h"
#include "foundation/eventlog.h"
#include "foundation/kennitala.h"
#include "foundation/seams.h"
#include "foundation/texthelpers.h"
#include "foundation/ui/tdateinput.h"
#include "patients/masterrecord.h"
#include "patients/ui/patientshost.h"
#include "patients/ui/saekjapage.h"
#include "patients/ui/stofnpage.h"
#include "patients/ui/tbrowseform.h"
#include "patients/ui/textforms.h"
#include "patients/ui/tsaekjasform.h"
#include "patients/ui/tstofnmyndform.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace glimra {

namespace {
const QString kSaekja = QStringLiteral("Sækja");
const QString kStofn = QStringLiteral("Stofn");
const QString kPatientChanged = QStringLiteral("Upplýsingar um sjúklinginn hafa breyst! Viltu vista þær?");
const QString kNotSaved = QStringLiteral("Ekki var hægt að vista breytingarnar á sjúklingnum.\r\n"
                                         "Viltu lagfæra þær? Veldu „Nei“ til að henda þeim.");

// Places content in a page, giving the page a margin-free vertical layout when it has none; a null
// page is skipped.
void install(QWidget *page, QWidget *content)
{
    if (!page)
        return;
    QLayout *layout = page->layout();
    if (!layout) {
        layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    content->setParent(page);
    layout->addWidget(content);
}
} // namespace

PatientsController::PatientsController(TDataForm &data, PatientsHost &host, OpenPatient &patient, QObject *parent)
    : QObject(parent), m_data(data), m_host(host), m_patient(patient)
{
    m_saekja = new SaekjaPage;
    m_stofn = new StofnPage;
    install(host.page(kSaekja), m_saekja);
    install(host.page(kStofn), m_stofn);
    QWidget *win = host.window();
    m_texti = new TTextiForm(win);
    m_vidv = new TVidvForm(win);
    m_mynd = new TStofnMyndForm(win);
    m_browse = new TBrowseForm(data, win);
    m_saekjaS = new TSaekjaSForm(data, *m_browse, win);
    // The search window's callbacks go back through this controller, so closing a patient from
    // there offers to save the same way. The chosen search field and the picture window's shown
    // state are stored as default values, which later starts read back.
    m_saekjaS->closeOpenPatient = [this] { closePatientMenu(); };
    m_saekjaS->storeSearchField
        = [this](int f) { m_host.setDefaultValue(QStringLiteral("Leitarsvið"), QString::number(f)); };
    m_mynd->onShown = [this](bool shown) {
        m_host.setDefaultValue(QStringLiteral("OpnaStofnMynd"), shown ? QStringLiteral("1") : QStringLiteral("0"));
    };
    // An empty stored value leaves the page's own field; otherwise, for example, "2" selects field
    // 2.
    const QString field = host.defaultValue(QStringLiteral("Leitarsvið"));
    if (!field.isEmpty())
        m_saekja->setField(field.toInt());
    // The recent list starts empty and is refilled from the LastPatients widget whenever it is
    // needed.
    m_recent.setItems({});
    connectPages();
}

PatientsController::~PatientsController() = default;

void PatientsController::connectPages()
{
    connect(m_saekja, &SaekjaPage::searchRequested, this, &PatientsController::SaekjaClick);
    connect(m_saekja, &SaekjaPage::rowChosen, this, &PatientsController::openFromList);
    connect(m_saekja, &SaekjaPage::dropDownRequested, this, [this] {
        // The recent patients live in the list LastPatients (kept in the component store).
        QStringList items;
        for (int i = 0; i < m_saekja->LastPatients()->count(); ++i)
            items << m_saekja->LastPatients()->item(i)->text();
        m_recent.setItems(items);
        // The items are reread from the widget on every drop-down, so entries added by
        // afterOpenValues appear at once.
        m_saekja->setDropDownItems(m_recent.dropDown(m_patient.number(), m_saekja->field() == FieldNumer));
    });
    m_stofn->placeLookup = [this](const QString &pno) { return m_data.lookupsveit(pno); };
    connect(m_stofn, &StofnPage::modified, this, &PatientsController::stofnModified);
    connect(m_stofn, &StofnPage::nameEdited, this, [this] { m_patient.setNameChanged(true); });
    connect(m_stofn, &StofnPage::feeClassSetToSi, this, [] { Show_info(QStringLiteral("Gjald sett á SÍ")); });
    connect(m_stofn, &StofnPage::saveRequested, this, [this] { GeymaClick(); });
    connect(m_stofn, &StofnPage::deleteRequested, this, [this] { EydaClick(); });
    connect(m_stofn, &StofnPage::textiRequested, this, &PatientsController::showTexti);
    connect(m_stofn, &StofnPage::vidvorunRequested, this, &PatientsController::showVidvorun);
    connect(m_stofn, &StofnPage::sjukrasagaRequested, this, [this] {
        if (m_patient.isOpen() && m_patient.hooks().showHealthHistory)
            m_patient.hooks().showHealthHistory(m_patient.number());
    });
    connect(m_stofn, &StofnPage::myndasafnRequested, this, &PatientsController::openDocumentFolder);
    connect(m_stofn, &StofnPage::diagnosisRequested, this, [this] {
        if (m_patient.isOpen() && m_patient.hooks().showDiagnosis)
            m_patient.hooks().showDiagnosis(m_patient.number());
    });
    connect(m_stofn, &StofnPage::familyRequested, this, &PatientsController::showFamily);
    connect(m_stofn, &StofnPage::chooseNewPicture, this, &PatientsController::chooseNewPicture);
    connect(m_stofn, &StofnPage::viewPicture, this, &PatientsController::viewPicture);
    connect(m_stofn, &StofnPage::savePictureAs, this, &PatientsController::savePictureAs);
    connect(m_stofn, &StofnPage::deletePictureRequested, this, &PatientsController::deletePictureCommand);
}

void PatientsController::setStatus(const QString &text) { m_host.setStatusText(text); }

void PatientsController::stofnModified()
{
    m_patient.setStofnModified(true);
    m_host.setStofnModified(true);
}

// ---- Search ------------------------------------------------------------------------------------

void PatientsController::SaekjaClick()
{
    // m_busy ignores a second search while one runs, since closing a patient can show message
    // boxes that let clicks through.
    if (m_busy)
        return;
    m_busy = true;
    QPushButton *button = m_saekja->saekjaButton();
    button->setEnabled(false);
    PatientSearch search(m_data);
    // This captures locals by reference and lives only during this call. A refused close returns
    // false, and the shown rows stay.
    search.closeOpenPatient = [&] {
        if (!Close_patient())
            return false;
        m_saekja->clearRows();
        return true;
    };
    search.storeSearchField
        = [this](int f) { m_host.setDefaultValue(QStringLiteral("Leitarsvið"), QString::number(f)); };
    SearchOptions options;
    options.flexSearch = m_host.flag(SettingKey::Options_Flex_search);
    options.phoneDash = m_host.option(QStringLiteral("M_phonedash"));
    const SaekjaInput input = m_saekja->input();
    const QString typed = input.text;
    m_host.busy(true);
    const SaekjaOutcome out = search.SaekjaClick(input, options);
    m_host.busy(false);
    // The box is rewritten only when the search changed the text or the typed text had outer
    // spaces. For example, typed "  jón " with boxText "jón" differs from typed, so the box
    // becomes "jón".
    if (out.boxText != typed.trimmed() || typed != typed.trimmed())
        m_saekja->strengur()->setEditText(out.boxText);
    // A stopped search keeps the field the user chose.
    if (out.action != SaekjaOutcome::Stopped && out.field != m_saekja->field())
        m_saekja->setField(out.field); // the field the search guessed
    switch (out.action) {
    case SaekjaOutcome::Stopped:
        if (out.focusPeriodBox)
            m_saekja->FStimabil()->setFocus();
        break;
    case SaekjaOutcome::OpenOne:
        setStatus(out.statusText);
        openPatientNumber(out.openNumber);
        break;
    case SaekjaOutcome::ShowList:
        setStatus(out.statusText);
        m_saekja->showRows(out.result.rows);
        break;
    case SaekjaOutcome::Nothing:
        setStatus(out.statusText);
        break;
    case SaekjaOutcome::NewPatient:
        setStatus(out.statusText);
        // An empty kennitala is passed as a single space; newPatient trims it to empty, so no
        // record is filled in.
        newPatient(out.newKennitala.isEmpty() ? QStringLiteral(" ") : out.newKennitala);
        break;
    }
    button->setEnabled(true);
    m_busy = false;
}

void PatientsController::openFromList(int punique)
{
    if (m_busy)
        return;
    m_busy = true;
    QTreeWidget *list = m_saekja->PatientsList();
    list->setEnabled(false);
    m_host.busy(true);
    // A refused close, or a punique of zero or below, leaves no patient open.
    if (Close_patient() && punique > 0)
        openPatientNumber(punique);
    m_host.busy(false);
    list->setEnabled(true);
    m_busy = false;
}

// ---- Opening ----------------------------------------------------------------------------------

bool PatientsController::openPatientNumber(int punique)
{
    // An open patient or an unsaved new one must close first; when the user keeps unsaved changes,
    // nothing opens.
    if ((m_patient.isOpen() || m_newPatient) && !Close_patient())
        return false;
    // 1. The record, its texts record and the text windows.
    setStatus(QString());
    PatientRecord rec;
    PatientTexts texts;
    QString error;
    OpenPatientValues v;
    if (!loadPatientRecord(m_data, punique, &rec, &texts, &error, &v)) {
        Show_error(error);
        return false;
    }
    // With onClose cleared, closing a text window saves nothing until showTexti or showVidvorun
    // sets a callback for this patient's number.
    m_texti->onClose = nullptr;
    m_vidv->onClose = nullptr;
    m_texti->setText(texts.text);
    m_vidv->setText(texts.warn);
    if (m_patient.hooks().loadDiagnosis)
        m_patient.hooks().loadDiagnosis(texts.diag);
    // 2. The attachments' picture.
    loadPicture(punique);
    // 3. The values kept for the open patient, the later parts, the recent list and the header.
    m_patient.setOpened(v, true);
    // This runs after setOpened, so the recent list and the header get the values just loaded.
    afterOpenValues(v);
    m_stofn->setDiagnosisDown(!texts.diag.trimmed().isEmpty());
    // 4. The page.
    m_stofn->setPhoneDash(m_host.option(QStringLiteral("M_phonedash")));
    m_stofn->setRecord(rec);
    m_stofn->setPatientButtonsEnabled(true);
    m_openKennitala = rec.kennitala;
    m_newPatient = false;
    m_patient.setNameChanged(false);
    m_patient.setStofnModified(false);
    m_host.setStofnModified(false);
    // updateButtonsBold runs after setOpened, because the document-folder check applies only to an
    // open patient.
    updateButtonsBold();
    // 7.-9. The warnings.
    if (m_host.option(QStringLiteral("M_warndebt")) && m_patient.hooks().hasDebt && m_patient.hooks().hasDebt(punique))
        Show_warning(QStringLiteral("Sjúklingur skuldar eldri reikninga!"));
    if (rec.status == 2)
        Show_warning(QStringLiteral("Sjúklingur hefur verið merktur látinn!"));
    // With M_showwarning checked the warning window opens at once; otherwise the user is asked
    // first, and whitespace-only text counts as no warning.
    if (!texts.warn.trimmed().isEmpty()) {
        if (m_host.option(QStringLiteral("M_showwarning")))
            showVidvorun();
        else if (Ask_yes_no(QStringLiteral("Viðvörunartexti hefur verið skráður um sjúklinginn.")
                         + QStringLiteral("\r\n") + QStringLiteral("Viltu birta textann núna?"),
                     MsgKind::Choice))
            showVidvorun();
    }
    // 10. The default page and the visible tabs.
    static const char *pages[] = { "Sækja", "Kort", "Stofn", "Status", "Perio" };
    // Worked cases: setting "3" shows "Status". "0", "9" or non-numeric text (toInt gives 0) falls
    // back to 1, "Kort".
    int page = m_host.setting(SettingKey::Options_Default_open_page).toInt();
    if (page < 1 || page > 4)
        page = 1;
    // The visibility of the three optional tabs is reapplied from the settings on every open.
    m_host.setPageVisible(QStringLiteral("Kort"), m_host.flag(SettingKey::Options_Card_visible));
    m_host.setPageVisible(QStringLiteral("Status"), m_host.flag(SettingKey::Options_Status_visible));
    m_host.setPageVisible(QStringLiteral("Perio"), m_host.flag(SettingKey::Options_Perio_visible));
    m_host.showPage(QString::fromUtf8(pages[page]));
    emit patientOpened(punique);
    return true;
}

// Copies the LastPatients widget into m_recent, records this open there, and writes m_recent's
// items back, so the widget in the component store holds the updated list. The header then shows
// the kennitala and phone numbers as the M_showssid and M_showtelnums check marks say.
void PatientsController::afterOpenValues(const OpenPatientValues &v)
{
    QListWidget *last = m_saekja->LastPatients();
    QStringList items;
    for (int i = 0; i < last->count(); ++i)
        items << last->item(i)->text();
    m_recent.setItems(items);
    m_recent.opened(v.number, v.name);
    last->clear();
    last->addItems(m_recent.items());
    m_host.patientOpened(v.number,
        OpenPatient::header(
            v, m_host.option(QStringLiteral("M_showssid")), m_host.option(QStringLiteral("M_showtelnums"))));
}

void PatientsController::loadPicture(int punique)
{
    const QByteArray jpeg = glimra::loadPicture(m_data, punique);
    QImage image;
    if (!jpeg.isEmpty()) {
        const QString temp = m_host.tempDir();
        // The copy in the temp folder goes through QSaveFile and is committed only after a full
        // write; a failed or short write leaves any earlier stofnmynd.jpg in place.
        if (!temp.isEmpty() && Ensure_folder(temp)) {
            QSaveFile f(QDir(temp).filePath(QStringLiteral("stofnmynd.jpg")));
            if (f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size())
                f.commit();
        }
        image.loadFromData(jpeg);
        // Bytes that decode to no height are reported and then treated as no picture.
        if (image.height() <= 0) {
            Show_warning(QStringLiteral("Ljósmynd af sjúklingi er gölluð!"));
            image = QImage();
        }
    }
    m_stofn->setPicture(image);
    m_mynd->setPicture(image);
    // The picture window opens by itself only when there is a picture and OpnaStofnMynd is "1",
    // the value onShown stores when the window was last shown.
    if (!image.isNull() && m_host.defaultValue(QStringLiteral("OpnaStofnMynd")) == QLatin1String("1"))
        m_mynd->show();
}

// ---- Closing ----------------------------------------------------------------------------------

bool PatientsController::saveOrDrop()
{
    // Passing false saves without switching to the "Kort" page.
    if (GeymaClick(false))
        return true;
    // The save was refused (the message said why). The user keeps the page as typed to put it
    // right (the default answer; nothing is closed then), or drops the changes with "Nei", as
    // "Nei" to the save question does.
    if (Ask_warning(kNotSaved)) {
        // Ask_warning answered yes: the record page is shown for correction, and false stops the
        // close. "Nei" clears the change flags, and the close goes on without the changes.
        m_host.setPageVisible(kStofn, true);
        m_host.showPage(kStofn);
        return false;
    }
    m_patient.setStofnModified(false);
    m_patient.setNameChanged(false);
    m_host.setStofnModified(false);
    return true;
}

bool PatientsController::Close_patient()
{
    if (m_patient.stofnModified()) {
        // With M_autosave checked, the save is tried without asking; "Nei" to kPatientChanged
        // skips saving, and the close goes on with the changes lost.
        if (m_host.option(QStringLiteral("M_autosave")) || Ask_warning(kPatientChanged)) {
            if (!saveOrDrop())
                return false;
        }
    }
    // The text windows store what they hold for the patient they belong to.
    if (m_texti->isVisible())
        m_texti->reject();
    if (m_vidv->isVisible())
        m_vidv->reject();
    m_texti->onClose = nullptr;
    m_vidv->onClose = nullptr;
    m_texti->setText(QString());
    m_vidv->setText(QString());
    // This is read before setClosed, so patientClosed is emitted only when a patient or an unsaved
    // new one was actually open.
    const bool wasOpen = m_patient.isOpen() || m_newPatient;
    // m_closing is set during the reset and host.patientClosed, so hostClosedPatient and
    // pageShown, reached through signals sent meanwhile, return at once.
    m_closing = true;
    m_patient.setClosed();
    m_newPatient = false;
    m_openKennitala.clear();
    m_stofn->stofn_nyr();
    m_mynd->setPicture(QImage());
    m_host.setStofnModified(false);
    m_host.patientClosed();
    m_closing = false;
    if (wasOpen)
        emit patientClosed();
    return true;
}

void PatientsController::hostClosedPatient()
{
    // Acts only when the window closed a patient on its own. Clearing stofnModified first stops
    // Close_patient from offering to save.
    if (m_closing || (!m_patient.isOpen() && !m_newPatient))
        return;
    m_patient.setStofnModified(false);
    Close_patient();
}

void PatientsController::closePatientMenu()
{
    setStatus(QString());
    if (m_patient.isOpen() || m_newPatient) {
        // The chart is written back only for a stored, open record, not for an unsaved new
        // patient.
        if (m_patient.isOpen() && m_patient.hooks().writeChart)
            m_patient.hooks().writeChart();
        if (!Close_patient())
            return;
    }
    m_host.showPage(kSaekja);
}

void PatientsController::newPatient(const QString &kennitala)
{
    // Hiding and showing the patient's tabs must not start another new patient.
    const bool wasInNewPage = m_inNewPage;
    m_inNewPage = true;
    struct Restore {
        bool &flag;
        bool value;
        ~Restore() { flag = value; }
    } restore { m_inNewPage, wasInNewPage };
    if (!Close_patient())
        return;
    m_host.busy(true);
    m_stofn->stofn_nyr();
    m_stofn->setFeeClass(FeeAlmennt);
    m_newPatient = true;
    m_patient.setNameChanged(false);
    m_patient.setStofnModified(false);
    m_host.setStofnModified(false);
    m_host.setPageVisible(kStofn, true);
    m_host.showPage(kStofn);
    m_stofn->focusControl(QStringLiteral("idic"));
    const QString kt = kennitala.trimmed();
    if (!kt.isEmpty()) {
        PatientRecord r = m_stofn->record();
        // A valid kennitala is stored hyphenated; an invalid one is kept as typed.
        r.kennitala = Kt_valid(kt) ? Kt_hyphenate(kt) : kt;
        QString name, address, postcode, place, guardianId, guardian;
        auto &lookup = m_patient.hooks().lastRegistryLookup;
        // A hit from the last registry look-up fills in the name and address. The guardian fields
        // are filled only when the age from the kennitala is 0 to 17.
        if (lookup && lookup(r.kennitala, &name, &address, &postcode, &place, &guardianId, &guardian)) {
            r.name = name;
            r.address = address;
            r.postcode = postcode;
            r.place = place;
            if (Kt_age(r.kennitala) >= 0 && Kt_age(r.kennitala) < 18) {
                r.guardianId = guardianId;
                r.guardian = guardian;
            }
        }
        m_stofn->setRecord(r);
        // Filled-in values do not count as changes, but a filled name sets nameChanged.
        m_patient.setStofnModified(false);
        m_patient.setNameChanged(!r.name.isEmpty());
        m_host.setStofnModified(false);
    }
    m_host.busy(false);
}

// ---- Saving -----------------------------------------------------------------------------------

bool PatientsController::GeymaClick() { return GeymaClick(true); }

bool PatientsController::GeymaClick(bool showCard)
{
    if (m_patient.isOpen() && m_patient.hooks().writeChart)
        m_patient.hooks().writeChart();
    // A record is new when m_newPatient is set or no patient is open, for example when saving from
    // a fresh Stofn page.
    const bool isNew = m_newPatient || !m_patient.isOpen();
    // The last argument is true for a new record or after the name was edited.
    const SaveOutcome out
        = glimra::GeymaClick(m_data, m_stofn->record(), isNew, m_openKennitala, m_patient.nameChanged() || isNew);
    if (!out.ok) {
        // On refusal, focus moves to the named control only while Stofn is the current page, so it
        // is not pulled onto a hidden page.
        if (!out.focusControl.isEmpty() && m_host.currentPage() == kStofn)
            m_stofn->focusControl(out.focusControl);
        return false;
    }
    const int n = out.number;
    OpenPatientValues v;
    QString error;
    // The saved row is read back to get the kept values and, for a new record, its number n.
    if (!readOpenPatientValues(m_data, n, &v, &error)) {
        Show_error(error);
        return false;
    }
    // A new record becomes the open patient here, and newPatientSaved receives its number. An
    // existing record only refreshes the kept values.
    if (isNew) {
        m_stofn->setNumber(n);
        m_newPatient = false;
        m_patient.setOpened(v, true);
        if (m_patient.hooks().newPatientSaved)
            m_patient.hooks().newPatientSaved(n);
        m_stofn->setPatientButtonsEnabled(true);
    } else {
        m_patient.setOpened(v, false);
    }
    afterOpenValues(v);
    m_openKennitala = v.kennitala;
    m_patient.setNameChanged(false);
    m_patient.setStofnModified(false);
    m_host.setStofnModified(false);
    if (showCard)
        m_host.showPage(QStringLiteral("Kort"));
    return true;
}

bool PatientsController::EydaClick()
{
    if (!m_patient.isOpen())
        return false;
    // Deleting the record goes through glimra::EydaClick with the patient's hooks; if it declines
    // or fails, the patient stays open.
    if (!glimra::EydaClick(m_data, m_patient.number(), m_patient.hooks()))
        return false;
    // The record is gone: nothing is left to save.
    m_patient.setStofnModified(false);
    closePatientMenu();
    return true;
}

void PatientsController::Setcomplete(bool complete)
{
    if (m_patient.isOpen() && glimra::Setcomplete(m_data, m_patient.number(), complete)) {
        int flags = m_patient.values().flags;
        // The FlagComplete bit changes in the kept flags only after the database update succeeds;
        // the other bits are untouched.
        m_patient.setFlags(complete ? (flags | FlagComplete) : (flags & ~FlagComplete));
    }
}

void PatientsController::SetPatienttype(int t)
{
    if (m_patient.isOpen() && glimra::SetPatienttype(m_data, m_patient.number(), t)) {
        m_patient.setFeeClass(t);
        m_stofn->setFeeClass(t);
    }
}

// ---- Windows and commands -------------------------------------------------------------------------

void PatientsController::updateButtonsBold()
{
    // A button is bold when its text has content; whitespace-only text counts as empty.
    m_stofn->setBold(QStringLiteral("Texti"), !m_texti->text().trimmed().isEmpty());
    m_stofn->setBold(QStringLiteral("Vidvorun"), !m_vidv->text().trimmed().isEmpty());
    bool files = false;
    if (m_patient.isOpen()) {
        const QDir dir(documentFolder());
        // Myndasafn is bold only if the folder exists and holds an entry besides "." and "..".
        files = dir.exists() && !dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
    }
    m_stofn->setBold(QStringLiteral("Myndasafn"), files);
}

void PatientsController::showTexti()
{
    if (!m_patient.isOpen())
        return;
    if (m_patient.hooks().allowNotes && !m_patient.hooks().allowNotes())
        return;
    const int n = m_patient.number();
    // The callback captures n, so the text is saved for the patient it was opened for, even after
    // a switch; the bold mark changes only if that patient is still open.
    m_texti->onClose = [this, n](const QString &text) {
        saveTextiField(m_data, n, QStringLiteral("Text"), text);
        if (m_patient.number() == n)
            m_stofn->setBold(QStringLiteral("Texti"), !text.isEmpty());
    };
    m_texti->show();
    m_texti->raise();
}

void PatientsController::showVidvorun()
{
    if (!m_patient.isOpen())
        return;
    const int n = m_patient.number();
    m_vidv->onClose = [this, n](const QString &text) {
        saveTextiField(m_data, n, QStringLiteral("Warn"), text);
        if (m_patient.number() == n)
            m_stofn->setBold(QStringLiteral("Vidvorun"), !text.isEmpty());
    };
    // Vidvorun turns bold while the window is open; onClose resets it from the saved text.
    m_stofn->setBold(QStringLiteral("Vidvorun"), true);
    m_vidv->show();
    m_vidv->raise();
}

void PatientsController::chooseNewPicture()
{
    if (!m_patient.isOpen())
        return;
    // The folder last used, stored in StofnMyndDir, is offered first.
    const QString file = fileDialogs().openFile(QStringLiteral("Velja nýja mynd"),
        m_host.defaultValue(QStringLiteral("StofnMyndDir")), QStringLiteral("JPEG myndir (*.jpg *.jpeg)"));
    if (file.isEmpty())
        return;
    QString error;
    if (!storePicture(m_data, m_patient.number(), file, &error)) {
        Show_error(QStringLiteral("Villa: ") + error);
        return;
    }
    // The picture is reloaded from the database, not the chosen file, so the page shows what was
    // stored.
    loadPicture(m_patient.number());
    m_host.setDefaultValue(QStringLiteral("StofnMyndDir"), QFileInfo(file).absolutePath());
}

void PatientsController::viewPicture()
{
    if (m_stofn->hasPicture()) {
        m_mynd->show();
        m_mynd->raise();
    }
}

void PatientsController::savePictureAs()
{
    if (!m_patient.isOpen() || !m_stofn->hasPicture())
        return;
    const QString file = fileDialogs().saveFile(QStringLiteral("Vista mynd sem ..."),
        pictureFileName(m_patient.number(), m_patient.values().name), QStringLiteral("JPEG myndir (*.jpg)"));
    if (file.isEmpty())
        return;
    // Put in place whole: a kill while writing leaves the old file or the new one.
    QSaveFile f(file);
    // The export writes the stored bytes again; a failure to open, write or commit shows the
    // file's error text.
    if (!f.open(QIODevice::WriteOnly) || f.write(glimra::loadPicture(m_data, m_patient.number())) < 0 || !f.commit())
        Show_error(QStringLiteral("Villa: ") + f.errorString());
}

void PatientsController::deletePictureCommand()
{
    if (!m_patient.isOpen() || !m_stofn->hasPicture())
        return;
    if (!Ask_warning(
            QStringLiteral("Myndinni verður nú eytt úr gagnagrunninum!\r\nEf þú átt ekki afrit af henni, ættir þú "
                           "að vista hana fyrst.\r\nViltu örugglega taka myndina af skrá?")))
        return;
    // The user confirms first; the deletion is logged, then the picture is cleared from both
    // views, then removed from the database.
    Log_details(QStringLiteral("Eyðir mynd"),
        QStringLiteral("Sjúklingur=%1  %2").arg(m_patient.number()).arg(m_patient.values().name));
    m_stofn->setPicture(QImage());
    m_mynd->setPicture(QImage());
    m_mynd->hide();
    deletePicture(m_data, m_patient.number());
}

QString PatientsController::documentFolder() const
{
    const QString pattern = m_host.setting(SettingKey::Path_Skjalasafn);
    // The folder as the settings name it (written on a Windows workstation), found on this system.
    return localFolderFor(expandSkjalasafn(pattern, m_patient.number(), m_patient.values().name)).path;
}

void PatientsController::openDocumentFolder()
{
    if (!m_patient.isOpen())
        return;
    const QString pattern = m_host.setting(SettingKey::Path_Skjalasafn);
    const QString path = expandSkjalasafn(pattern, m_patient.number(), m_patient.values().name);
    // When expanding the pattern changes nothing, the folder is not per patient, and the user must
    // confirm opening the shared one.
    if (path == pattern
        && !Ask_warning(path + QStringLiteral("\r\n\r\n")
            + QStringLiteral("Skjalasafn hefur ekki verið tilgreint pr. sjúkling.  Viltu samt opna safnið?")))
        return;
    const LocalFolder local = localFolderFor(path);
    if (!local.error.isEmpty()) {
        Show_error(local.error);
        return;
    }
    if (!Ensure_folder(local.path)) {
        Show_error(QStringLiteral("Ekki var unnt að búa til möppuna: ") + QDir::toNativeSeparators(local.path));
        return;
    }
    // Say where a folder named for another system went on this one.
    if (local.mapped)
        m_host.setStatusText(QStringLiteral("Skjalasafn sjúklings: ") + QDir::toNativeSeparators(local.path));
    launcher().open(QUrl::fromLocalFile(local.path));
}

void PatientsController::copyPatientInfo()
{
    if (!m_patient.isOpen()) {
        Show_error(QStringLiteral("Enginn sjúklingur inni!"));
        return;
    }
    const QString templ = m_host.setting(SettingKey::Sjuklingur_Afrita);
    QApplication::clipboard()->setText(copyPatientText(templ, m_patient.values(), m_patient.hooks().replaceVariables));
}

void PatientsController::showFamily()
{
    const PatientRecord r = m_stofn->record();
    // The guardian's kennitala wins over the patient's: a child with guardianId set shows the
    // guardian's family.
    QString kt = r.guardianId.trimmed();
    if (kt.isEmpty())
        kt = r.kennitala.trimmed();
    if (kt.isEmpty()) {
        Show_error(QStringLiteral("Skráðu fyrst inn kennitölu sjúklings/forráðamanns!"));
        m_stofn->focusControl(QStringLiteral("idic"));
        return;
    }
    if (m_patient.hooks().showFamily)
        m_patient.hooks().showFamily(kt);
}

void PatientsController::pageShown(const QString &name)
{
    // Hiding the patient's tabs while closing may make another tab current for a moment.
    if (m_closing)
        return;
    if (name == kSaekja) {
        // Coming back to the search: the keyboard is in the search box.
        m_saekja->focusSearchBox();
        return;
    }
    // The result list lives until the next search or until the page is left.
    m_saekja->clearRows();
    // Showing "Nýr" starts a new patient, except while newPatient itself is changing tabs.
    if (name == QStringLiteral("Nýr") && !m_inNewPage) {
        newPatient();
    } else if (name == kStofn) {
        updateButtonsBold();
    }
}

void PatientsController::firstShown(const QString &todayText)
{
    QLineEdit *listdate = m_saekja->Listdate();
    // LastPatients is dated in Listdate; when that date is stale, the list is emptied and dated
    // today.
    if (RecentPatients::isStale(listdate->text(), todayText)) {
        m_saekja->LastPatients()->clear();
        m_recent.clear();
        listdate->setText(todayText);
    }
    m_saekja->strengur()->setFocus();
}

void PatientsController::showSearchWindow(std::function<void(int)> routine)
{
    // Without a routine, a number chosen in the search window opens that patient in this
    // controller.
    m_saekjaS->openRoutine = routine ? std::move(routine) : [this](int n) { openPatientNumber(n); };
    m_saekjaS->show();
    m_saekjaS->raise();
}

} // namespace glimra
