#pragma once
// The card of the open patient in the running program: it holds the card in memory (Kort), reads
// it again after every write (lesaKort), runs the fee-class decision when a patient is opened, and
// serves the page "Kort" and the windows TKortInn, TAfslForm and TLTextiForm, which show and ask
// while the rules (card/cardrules.h) and the store (card/cardstore.h) decide and write.
#include "card/cardmodel.h"
#include "card/cardrules.h"
#include "card/invoicerun.h"
#include "card/procedures.h"
#include "card/procedurestore.h"
#include "chart/tooth/gagnatenging.h"
#include "settings/settings.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QWidget;

namespace glimra {

struct OpenPatientValues;
class KortPage;
class TKortInn;
class TAfslForm;
class TLTextiForm;
class TGreidslForm;
class TFinnaNotuForm;

// What the card reads from the settings (filled from the program's settings at start-up and when
// they change; tests fill it directly).
struct CardSettings {
    int laeknBits = 3; // [Version] LaeknBits
    bool adstodarLaeknar = false; // [Options] AðstoðarLæknar
    int serAlagAlmennt = 0; // [NótuPrentari] SérÁlag: default surcharge percent of fee class 0
    int serAlagSi = 0; // [TRPrentari] SérÁlag: of fee class 1
    std::array<Practitioner, kPractitioners> practitioners {};
    std::array<QString, 20> quickButtons {}; // [FlýtiTakkar] T0 … T19
    bool odontic = false; // insurer section Odontic
    bool insurerActive = true; // insurer section Active
    bool trInnheimta = false; // [Options] TR-Innheimta: the practice collects the insurer's share
};

// What the card needs from the main window and the master record, registered by the host.
struct CardHost {
    // The master page's fee class (the radio group gjald), the patient's when there is no page.
    std::function<int()> feeClass;
    // Sets the master page's fee class, insurer status and percentage as a user would (the page is
    // then changed and saved with the patient).
    std::function<void(const FeeClassState &)> setMasterFeeClass;
    // Stores a fee class at once (SetPatienttype; 0 also takes the guardian out) and shows it.
    std::function<bool(int feeClass)> storeFeeClass;
    // The master page's dates after a new line (last visit, examination, treatment completed).
    std::function<void(int lastDate, int examDate, int completeDate)> datesChanged;
    // The master page's fee class, insurer status and percentage as they stand.
    std::function<FeeClassState()> masterFeeState;
    // The page "Kort" is showing / bring it forward.
    std::function<bool()> kortShowing;
    std::function<void()> showKort;
    // "Meðferð lokið": stores the treatment-completed state (Setcomplete).
    std::function<bool(bool complete)> setComplete;
    // The fee-class advisory: a box with the text and one action button; true when it was pressed.
    // Without it a message box of the window asks.
    std::function<bool(const QString &text, const QString &button)> advisory;
    // Opens another patient by number (the open one closed first); false when it did not open.
    std::function<bool(int punique)> openPatientNumber;
};

class CardController : public QObject {
    Q_OBJECT
public:
    CardController(GagnaTenging tenging, QWidget *window, QObject *parent = nullptr);
    ~CardController() override;

    const GagnaTenging &tenging() const { return m_t; }
    Adgerdaskra &adgerdaskra() { return m_register; }
    CardSettings &settings() { return m_settings; }
    const CardSettings &settings() const { return m_settings; }
    CardHost &host() { return m_host; }
    QWidget *window() const { return m_window; }

    Kort &kort() { return m_kort; }
    const Kort &kort() const { return m_kort; }
    int punique() const { return m_punique; }
    bool hasPatient() const { return m_punique > 0; }

    // ---- The open patient ------------------------------------------------------------------------
    // Opening: the card is read, then the fee-class decision runs.
    void patientOpened(const OpenPatientValues &v);
    // A new patient was saved: its (empty) card.
    void newPatientSaved(int punique);
    void patientClosed();
    // lesaKort: reads the card again and refreshes the page. False (the card then empty and the
    // message shown) when the store could not be read.
    bool lesaKort();
    // The fee class of the patient's new lines.
    int patientFeeClass() const;
    // The fee-class decision of opening (also callable on its own).
    void feeClassOnOpening(const OpenPatientValues &v);

    // ---- Settings-derived ------------------------------------------------------------------------
    int practitionerCount() const { return glimra::practitionerCount(m_settings.laeknBits); }
    QString practitionerName(int n) const;
    // The practitioner box of the card's windows: an empty entry, then "n name" for each
    // practitioner the settings give.
    void fillPractitionerBox(QComboBox *box) const;
    bool specialTerms(int practitioner) const;
    quint32 practitionerColour(int n) const; // 0x00BBGGRR, white for none
    int defaultSurcharge(int feeClass) const;
    // The register look-up for the line entry (messages shown by the register).
    std::optional<AdgerdVerd> lookup(const QString &number, int feeClass);

    // The practitioner the last line, discount or payment was stored with (-1 none).
    int rememberedPractitioner() const { return m_rememberedPractitioner; }
    void setRememberedPractitioner(int p) { m_rememberedPractitioner = p; }

    // ---- Page commands ---------------------------------------------------------------------------
    // "Of margar línur í korti!" when the card cannot take another line; true when it can.
    bool roomForLine();
    void nyFaersla(); // "&Ný færsla"
    void nyrAfslattur(); // "&Afsláttur"
    void greidsla(); // "&Greiðsla"
    void komur();
    void innkall();
    // Quick-entry button i (0-19): its entries through TKortInn::Insert, stored together.
    void flytiTakki(int i);
    // Double click on a row.
    void openRow(int row);
    // Single click on column 10: the extra text of the row's line.
    void openExtraText(int row);
    void merkjaOreikningsfaerdar();
    void afmerkja();
    void eydaMerktum();
    void setComplete(bool complete);
    // The pick list's number for the line entry (GotAdg; a new line first when it is not showing).
    void gotAdg(const QString &number);
    // Double click on payment line num: the payment window.
    void lesaGreidslu(int num);

    // ---- Invoice runs ------------------------------------------------------------------------------
    // An own invoice, itemised invoice or credit note of the marked lines (every unposted line
    // when none is marked): numbered and posted in one unit, handed to the printing
    // (cardHooks().prentaReikning), the marks cleared and the card read again. A refusal is shown.
    bool invoiceRun(InvoiceRun run, InvoiceRunDone *done = nullptr);
    // Unmarks the card and marks the lines of an invoice found again ("Finna nótu").
    void markInvoiceLines(const QList<int> &nums);
    // "Finna nótu"
    TFinnaNotuForm *finnaNotuForm();

    // ---- Writes ---------------------------------------------------------------------------------
    // Stores lines (one unit of work) and reads the card again; a refusal is shown (and, when
    // the store differs from the card, the card read again).
    bool storeLines(const QList<LineWrite> &lines, CardWriteResult *result = nullptr, CardWriteError *error = nullptr);
    bool storeExtraText(int num, const QString &text, const QString &loadedText);
    void showWriteError(const CardWriteError &e);

    TKortInn *kortInn();
    TAfslForm *afslForm();
    TGreidslForm *greidslForm();
    TLTextiForm *ltextiForm();
    void setPage(KortPage *page);
    KortPage *page() const;

    // The recall panel's text and colour (" Ekkert" on the button face, or the date on aqua with an
    // interval and on lime without).
    QString recallText() const;
    int recallColour() const; // 0 button face, 1 aqua, 2 lime
    QString nextAppointmentText() const;
    bool complete() const;

signals:
    void cardChanged(); // the lines, marks or totals changed: repaint
    void patientChanged(); // opened or closed: the page's buttons and panels

private:
    GagnaTenging m_t;
    QPointer<QWidget> m_window;
    Adgerdaskra m_register;
    CardSettings m_settings;
    CardHost m_host;
    Kort m_kort;
    int m_punique = -1;
    int m_rememberedPractitioner = -1;
    QPointer<KortPage> m_page;
    TKortInn *m_kortInn = nullptr;
    TAfslForm *m_afsl = nullptr;
    TGreidslForm *m_greidsla = nullptr;
    TFinnaNotuForm *m_finnaNotu = nullptr;
    TLTextiForm *m_ltexti = nullptr;
};

} // namespace glimra
