/*
 * Keeps the open patient's card in memory and runs the card commands of the page and its windows
 * against the store. Each command checks for a patient, then either calls an optional hook
 * (cardHooks() or the CardHost callbacks) or falls back to a built-in window or message. Writes go
 * through the store functions, and a successful write reads the card again with lesaKort. lesaKort
 * refreshes the page, if one is set, and emits cardChanged. m_punique must be set before lesaKort
 * runs, because the read uses it.
 */
#include "card/ui/cardcontroller.h"

#include "card/cardhooks.h"
#include "card/cardstore.h"
#include "card/ui/kortpage.h"
#include "card/ui/tafslform.h"
#include "card/ui/tfinnanotuform.h"
#include "card/ui/tgreidslform.h"
#include "card/ui/tkortinn.h"
#include "card/ui/tltextiform.h"
#include "datastore/dataform.h"
#include "foundation/dates.h"
#include "foundation/kennitala.h"
#include "foundation/seams.h"
#include "patients/openpatient.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <limits>

namespace glimra {

namespace {
// Turns a UTF-8 literal into a QString, so the Icelandic texts below show correctly.
QString tr8(const char *s) { return QString::fromUtf8(s); }
} // namespace

// m_register is built from the member m_t, which already holds the moved-in connection, not from
// the moved-from parameter. This works only because m_t is declared before m_register.
CardController::CardController(GagnaTenging tenging, QWidget *window, QObject *parent)
    : QObject(parent), m_t(std::move(tenging)), m_window(window), m_register(m_t)
{
}

CardController::~CardController() = default;

// Created on first request and reused afterwards; the defaulted destructor deletes none of these
// windows.
TKortInn *CardController::kortInn()
{
    if (!m_kortInn)
        m_kortInn = new TKortInn(*this, m_window);
    return m_kortInn;
}

TAfslForm *CardController::afslForm()
{
    if (!m_afsl)
        m_afsl = new TAfslForm(*this, m_window);
    return m_afsl;
}

TLTextiForm *CardController::ltextiForm()
{
    if (!m_ltexti)
        m_ltexti = new TLTextiForm(*this, m_window);
    return m_ltexti;
}

// ---- Settings-derived -----------------------------------------------------------------------------------

QString CardController::practitionerName(int n) const
{
    // n is 1-based and indexes n-1. It is checked against kPractitioners, not practitionerCount(),
    // and anything outside 1..kPractitioners gives an empty name.
    return n >= 1 && n <= kPractitioners ? m_settings.practitioners[size_t(n - 1)].Nafn : QString();
}

void CardController::fillPractitionerBox(QComboBox *box) const
{
    box->clear();
    // The empty first entry makes combo index n match practitioner n, with index 0 meaning none.
    box->addItem(QString());
    for (int n = 1; n <= practitionerCount(); ++n)
        box->addItem(QStringLiteral("%1 %2").arg(n).arg(practitionerName(n)).trimmed());
}

bool CardController::specialTerms(int n) const
{
    // Special terms are bit 0 of the practitioner's Flags.
    return n >= 1 && n <= kPractitioners && (m_settings.practitioners[size_t(n - 1)].Flags & 1);
}

quint32 CardController::practitionerColour(int n) const
{
    return n >= 1 && n <= kPractitioners ? m_settings.practitioners[size_t(n - 1)].Litur : 0xFFFFFF;
}

int CardController::defaultSurcharge(int feeClass) const
{
    // Only fee classes 0 and 1 have a surcharge setting; every other class gets 0.
    switch (feeClass) {
    case 0:
        return m_settings.serAlagAlmennt;
    case 1:
        return m_settings.serAlagSi;
    default:
        return 0;
    }
}

std::optional<AdgerdVerd> CardController::lookup(const QString &number, int feeClass)
{
    // The look-up always passes the specialties of the first practitioner, whichever practitioner
    // the line is for.
    const quint32 serfr1 = quint32(m_settings.practitioners[0].Serfraedigreinar);
    return m_register.verdAdgerdar(number, feeClass, serfr1);
}

// ---- The open patient ------------------------------------------------------------------------------------

int CardController::patientFeeClass() const
{
    // The host's value wins over the patient record, and both are clamped to 0..3, so a 5 becomes
    // 3.
    if (m_host.feeClass)
        return qBound(0, m_host.feeClass(), 3);
    return qBound(0, openPatient().values().feeClass, 3);
}

bool CardController::complete() const { return openPatient().values().flags & FlagComplete; }

void CardController::patientOpened(const OpenPatientValues &v)
{
    // Must come before lesaKort, which reads the card of m_punique.
    m_punique = v.number;
    lesaKort();
    emit patientChanged();
}

void CardController::newPatientSaved(int punique)
{
    m_punique = punique;
    lesaKort();
    emit patientChanged();
}

void CardController::patientClosed()
{
    // Hides the line-entry and discount windows if they were ever created.
    for (QWidget *w : { static_cast<QWidget *>(m_kortInn), static_cast<QWidget *>(m_afsl) })
        if (w)
            w->hide();
    if (m_ltexti && m_ltexti->isVisible())
        m_ltexti->close();
    // -1 makes hasPatient() false, so later commands are refused until a patient opens.
    m_punique = -1;
    m_kort.clear();
    if (m_page)
        m_page->reload();
    emit cardChanged();
    emit patientChanged();
}

bool CardController::lesaKort()
{
    // Any number of 0 or below clears the card instead of reading it.
    if (m_punique <= 0) {
        m_kort.clear();
    } else {
        std::vector<RecLine> rows;
        QString err;
        // On failure the card is loaded with no rows but keeps the patient number. The page
        // refreshes and cardChanged is emitted before the error shows, and the call returns false.
        if (!lesaKortLinur(m_t, m_punique, &rows, &err)) {
            // never an empty card shown for one that could not be read
            m_kort.load(m_punique, {}, m_settings.laeknBits);
            if (m_page)
                m_page->reload();
            emit cardChanged();
            Show_error(tr8("Ekki tókst að lesa kortið: ") + err);
            return false;
        }
        m_kort.load(m_punique, std::move(rows), m_settings.laeknBits);
    }
    if (m_page)
        m_page->reload();
    emit cardChanged();
    return true;
}

void CardController::feeClassOnOpening(const OpenPatientValues &v)
{
    // Values for a different patient than the one whose card is open, or for no patient, are
    // ignored.
    if (v.number <= 0 || v.number != m_punique)
        return;
    FeeClassFacts f;
    f.age = v.age;
    f.odontic = m_settings.odontic;
    f.active = m_settings.insurerActive;
    // The date the patient turns 18, taken from the kennitala with its separators stripped.
    f.birthday18 = Kt_date_at_age(Kt_strip(v.kennitala), 18);
    f.lastVisit = v.lastVisit;
    f.today = Day_today();
    f.guardian = v.guardian;
    // The decision asks the register, at the current time, whether children of a given age are
    // fully refunded.
    f.fullRefund = [this](int age) { return m_register.Endurgreidsla_barna(age, Datetime_now()); };
    FeeClassState start;
    // The starting state comes from the master page when the host supplies it, otherwise from the
    // opening values. For example, an insurerShare of 75 becomes "75%", and 0 gives an empty
    // percentage.
    if (m_host.masterFeeState) {
        start = m_host.masterFeeState();
    } else {
        start.feeClass = v.feeClass;
        start.siStatus = v.siStatus;
        start.percent = v.insurerShare ? QString::number(v.insurerShare) + QLatin1Char('%') : QString();
    }
    const FeeClassOutcome out = gjaldflokkurVidOpnun(
        f, start, [](const QString &q) { return Ask_yes_no(q, MsgKind::Warning); },
        [this](const QString &text, const QString &button) {
            if (m_host.advisory)
                return m_host.advisory(text, button);
            // Fallback advisory: a box with the action button and "Loka", true only when the
            // action button was clicked.
            QMessageBox box(QMessageBox::Information, tr8("Gjaldflokkur"), text, QMessageBox::NoButton, m_window);
            QPushButton *action = box.addButton(button, QMessageBox::AcceptRole);
            box.addButton(tr8("Loka"), QMessageBox::RejectRole);
            box.exec();
            return box.clickedButton() == action;
        });
    // A changed state goes to the master page, if the host has one, and always to the open
    // patient's values.
    if (out.changed) {
        if (m_host.setMasterFeeClass)
            m_host.setMasterFeeClass(out.state);
        openPatient().setFeeClass(out.state.feeClass);
    }
    switch (out.action) {
    case FeeClassOutcome::Action::None:
        break;
    case FeeClassOutcome::Action::FetchStatus:
        if (cardHooks().saekjaSiStodu)
            cardHooks().saekjaSiStodu(m_punique);
        else
            Show_info(tr8(kEkkiTiltaekt));
        break;
    case FeeClassOutcome::Action::SetFeeClass:
        // The open patient's fee class changes only when the host exists and reports that storing
        // succeeded.
        if (m_host.storeFeeClass && m_host.storeFeeClass(out.actionFeeClass))
            openPatient().setFeeClass(out.actionFeeClass);
        break;
    }
}

// ---- The page's panels -----------------------------------------------------------------------------------

QString CardController::recallText() const
{
    const int day = openPatient().values().recallDay;
    // A recall day below 1 means none set; the leading space is part of the panel text.
    return day < 1 ? tr8(" Ekkert") : QStringLiteral(" ") + Day_text(day);
}

int CardController::recallColour() const
{
    const OpenPatientValues &v = openPatient().values();
    if (v.recallDay < 1)
        return 0;
    return v.recallInterval != 0 ? 1 : 2;
}

QString CardController::nextAppointmentText() const
{
    // A timi hook replaces the stored next-appointment day.
    if (cardHooks().timi)
        return cardHooks().timi(m_punique);
    const int day = openPatient().values().nextAppointment;
    return day > 0 ? QStringLiteral(" ") + Day_text(day) : QString();
}

// ---- Commands -----------------------------------------------------------------------------------------------

bool CardController::roomForLine()
{
    // Line numbers are 32-bit; the card holds any number of lines.
    if (m_kort.nextNum() >= std::numeric_limits<qint32>::max()) {
        Show_warning(QString::fromUtf8(kOfMargarLinur));
        return false;
    }
    return true;
}

namespace {
// Shows the no-patient error and returns false when no patient is open.
bool needPatient(const CardController &c)
{
    if (c.hasPatient())
        return true;
    Show_error(QString::fromUtf8("Enginn sjúklingur inni!"));
    return false;
}
} // namespace

void CardController::nyFaersla()
{
    if (!needPatient(*this))
        return;
    // Brings the Kort page forward only when the host gives both callbacks and the page is not
    // showing.
    if (m_host.kortShowing && !m_host.kortShowing() && m_host.showKort)
        m_host.showKort();
    if (roomForLine())
        kortInn()->nyr();
}

void CardController::nyrAfslattur()
{
    if (!needPatient(*this))
        return;
    if (m_host.kortShowing && !m_host.kortShowing() && m_host.showKort)
        m_host.showKort();
    if (roomForLine())
        afslForm()->nyr();
}

void CardController::greidsla()
{
    if (!needPatient(*this))
        return;
    if (m_host.kortShowing && !m_host.kortShowing() && m_host.showKort)
        m_host.showKort();
    if (!roomForLine())
        return;
    // A payment hook replaces the built-in payment window.
    if (cardHooks().nyGreidsla)
        cardHooks().nyGreidsla();
    else
        greidslForm()->nyr();
}

void CardController::lesaGreidslu(int num)
{
    if (cardHooks().lesaGreidslu)
        cardHooks().lesaGreidslu(num);
    else
        greidslForm()->lesa(num);
}

TGreidslForm *CardController::greidslForm()
{
    if (!m_greidsla)
        m_greidsla = new TGreidslForm(*this, m_window);
    return m_greidsla;
}

void CardController::markInvoiceLines(const QList<int> &nums)
{
    // Replaces the current marks instead of adding to them.
    m_kort.unmarkall();
    for (int num : nums)
        m_kort.merkjalinu(num);
    if (m_page)
        m_page->reload();
    emit cardChanged();
}

TFinnaNotuForm *CardController::finnaNotuForm()
{
    if (!m_finnaNotu)
        m_finnaNotu = new TFinnaNotuForm(*this, m_window);
    return m_finnaNotu;
}

bool CardController::invoiceRun(InvoiceRun run, InvoiceRunDone *done)
{
    if (!needPatient(*this))
        return false;
    TDataForm *data = dataModule();
    if (!data) {
        Show_error(tr8("Gagnagrunnur er ekki opinn."));
        return false;
    }
    // The printer prompt comes before anything is marked or numbered: "Hætta við" leaves all as it was.
    const int answer = cardHooks().prentaraSpurning ? cardHooks().prentaraSpurning() : int(WarnOk);
    // Any answer other than OK or paperless cancels before any line is marked.
    if (answer != WarnOk && answer != WarnPaperless)
        return false;
    const bool paperless = answer == WarnPaperless;
    // True when the user marked nothing, in which case markForRun does the marking. On failure
    // only those run-made marks are removed.
    const bool runMarks = m_kort.markedCount() == 0;
    const MarkedSummary marked = markForRun(m_kort, run);
    // The rows are taken after marking, so printing gets exactly the lines that were posted.
    const std::vector<RecLine> lines = m_kort.markedRows();
    InvoiceRunDone d;
    CardWriteError e;
    if (!numberAndPost(
            m_t, m_punique, run, lines, Day_today(), m_settings.laeknBits, invoiceNumbersOf(*data), &d, &e)) {
        // With reload set, the error shows and the card is read again. Otherwise the page
        // refreshes and the message shows as a warning only when it is the plan's refusal and the
        // marked lines are partly posted, for example 2 of 5.
        if (e.reload) {
            showWriteError(e);
        } else {
            if (runMarks) // the lines the user marked stay marked
                m_kort.unmarkall();
            if (m_page)
                m_page->reload();
            emit cardChanged();
            // The run's own refusals are warnings and errors as the rules give them.
            if (e.message == d.plan.refusal && marked.totalPosted() > 0 && marked.totalPosted() < marked.total())
                Show_warning(e.message);
            else
                Show_error(e.message);
        }
        return false;
    }
    // Without a printing hook, a numbered run reports its posting count and any other run reports
    // that printing is not available.
    if (cardHooks().prentaReikning)
        cardHooks().prentaReikning(run, d, lines, paperless);
    else if (d.plan.takesNumber)
        Show_info((d.caption().isEmpty() ? d.plan.title : d.caption())
            + tr8(": %1 línur bókfærðar. Prentun reikninga er ekki tiltæk enn.").arg(d.postings));
    else
        Show_info(tr8(kEkkiTiltaekt));
    // Marks are cleared before the re-read; done is filled only on success.
    m_kort.unmarkall();
    lesaKort();
    if (done)
        *done = d;
    return true;
}

void CardController::komur()
{
    if (cardHooks().komur)
        cardHooks().komur();
    else
        Show_info(tr8(kEkkiTiltaekt));
}

void CardController::innkall()
{
    if (cardHooks().innkall)
        cardHooks().innkall();
    else
        Show_info(tr8(kEkkiTiltaekt));
}

void CardController::flytiTakki(int i)
{
    // The bound 20 matches the twenty quickButtons slots.
    if (i < 0 || i >= 20 || !needPatient(*this))
        return;
    const QuickButton q = parseQuickButton(m_settings.quickButtons[size_t(i)]);
    if (q.entries.isEmpty()) {
        Show_info(tr8("Engin aðgerð er skráð á þennan hnapp."));
        return;
    }
    QList<LineWrite> lines;
    for (const QString &entry : q.entries) {
        // Counts lines already collected. For example, with nextNum at max-2 and two lines
        // collected, collecting stops with a warning and the collected lines are still stored.
        if (m_kort.nextNum() + lines.size() >= std::numeric_limits<qint32>::max()) {
            Show_warning(QString::fromUtf8(kOfMargarLinur));
            break;
        }
        // An entry that Insert rejects is skipped; all the accepted lines are stored in a single
        // storeLines call.
        const std::optional<LineWrite> w = kortInn()->Insert(entry);
        if (w)
            lines << *w;
    }
    if (!lines.isEmpty())
        storeLines(lines);
}

void CardController::openRow(int row)
{
    if (row < 0 || row >= m_kort.KortaLinuFjoldi())
        return;
    const Kortalina &k = m_kort.line(row);
    // Posted lines cannot be opened for editing.
    if (k.posted()) {
        Show_error(QString::fromUtf8(kBokfaertLina));
        return;
    }
    const int num = k.num();
    // Payment lines open the payment window, negative lines the discount window, and all others
    // the line-entry window.
    if (k.kind() == LinaGreidsla) {
        lesaGreidslu(num);
    } else if (k.negative()) {
        afslForm()->lesa(num);
    } else {
        kortInn()->lesa(num);
    }
}

void CardController::openExtraText(int row)
{
    if (row < 0 || row >= m_kort.KortaLinuFjoldi())
        return;
    ltextiForm()->lesa(m_punique, m_kort.line(row).num());
}

void CardController::merkjaOreikningsfaerdar()
{
    m_kort.unmarkall();
    // The number of lines marked decides the warning below; more than 20 may not all be visible.
    const int n = m_kort.merkjaOreikningsfaerdar();
    // Only the marks changed, so the page is told marksChanged instead of reloading.
    if (m_page)
        m_page->marksChanged();
    emit cardChanged();
    if (n > 20)
        Show_warning(tr8("Fleiri en 20 línur voru merktar og sjást því hugsanlega ekki allar!"));
}

void CardController::afmerkja()
{
    m_kort.unmarkall();
    if (m_page)
        m_page->marksChanged();
    emit cardChanged();
}

void CardController::eydaMerktum()
{
    const MarkedSummary s = m_kort.summaMerktra();
    // Deletion is refused when nothing is marked, and refused entirely when any marked line is
    // posted.
    if (s.total() == 0) {
        Show_error(tr8("Engar merktar línur til að eyða!"));
        return;
    }
    if (s.totalPosted() > 0) {
        Show_error(QString::number(s.totalPosted()) + tr8(" af þessum línum eru ókrediteraðar!"));
        return;
    }
    if (!Ask_yes_no(tr8("Viltu örugglega eyða öllum merktum línum?"), MsgKind::Warning))
        return;
    CardWriteError e;
    if (!eydaLinum(m_t, m_punique, m_kort.markedRows(), &e)) {
        showWriteError(e);
        return;
    }
    lesaKort();
}

void CardController::setComplete(bool on)
{
    // Does nothing without a patient or without the host's setComplete callback.
    if (!hasPatient() || !m_host.setComplete)
        return;
    // The flag in the open patient changes only when the host stored it, but the page refreshes
    // either way.
    if (m_host.setComplete(on)) {
        openPatient().setFlags(
            on ? (openPatient().values().flags | FlagComplete) : (openPatient().values().flags & ~FlagComplete));
    }
    if (m_page)
        m_page->patientChanged();
}

void CardController::gotAdg(const QString &number) { kortInn()->GotAdg(number); }

// ---- Writes -------------------------------------------------------------------------------------------------

void CardController::showWriteError(const CardWriteError &e)
{
    // An empty message shows nothing, but the card can still be read again.
    if (!e.message.isEmpty())
        Show_error(e.message);
    if (e.reload)
        lesaKort();
}

bool CardController::storeLines(const QList<LineWrite> &lines, CardWriteResult *result, CardWriteError *error)
{
    if (!hasPatient())
        return false;
    CardWriteResult r;
    CardWriteError e;
    // New lines are numbered from the card's nextNum.
    if (!geymaLinur(m_t, m_punique, lines, m_kort.nextNum(), &r, &e)) {
        if (error)
            *error = e;
        showWriteError(e);
        return false;
    }
    // the master page's dates and the open patient's values follow the new lines
    int last = 0, exam = 0, done = 0;
    bool procedure = false;
    for (const LineWrite &w : lines) {
        if (!w.isNew)
            continue;
        last = w.values.rdate;
        if (w.touch == PatientTouch::Procedure) {
            done = w.values.rdate;
            procedure = true;
            if (w.examination)
                exam = w.values.rdate;
        }
    }
    if (last) {
        OpenPatientValues v = openPatient().values();
        // The open patient's values are updated only when they belong to this card's patient.
        if (v.number == m_punique) {
            v.lastVisit = last;
            // A newly stored procedure clears the treatment-completed flag.
            if (procedure)
                v.flags &= ~FlagComplete;
            if (r.recallDay > 0)
                v.recallDay = r.recallDay;
            openPatient().setOpened(v, false);
        }
        if (m_host.datesChanged)
            m_host.datesChanged(last, exam, done);
    }
    lesaKort();
    if (result)
        *result = r;
    return true;
}

bool CardController::storeExtraText(int num, const QString &text, const QString &loadedText)
{
    CardWriteError e;
    if (!geymaLTexta(m_t, m_punique, num, text, loadedText, &e)) {
        showWriteError(e);
        return false;
    }
    lesaKort();
    return true;
}

// m_page is a QPointer, so a deleted page reads as null and is skipped by the reload calls.
void CardController::setPage(KortPage *page) { m_page = page; }

KortPage *CardController::page() const { return m_page; }

} // namespace glimra
