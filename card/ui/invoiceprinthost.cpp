/*
 * Connects the card's print hooks to the invoice engine and the list printer.
 * installInvoicePrinting stores callbacks in cardHooks(): a printer prompt, prentaReikning, and
 * menu keys that run receipt or technician invoices or print the whole card. prentaReikning goes
 * through printRun, which builds an InvoiceInput from the controller, the open patient and the
 * settings. Callbacks hold the controller through QPointer and do nothing once it is gone, while
 * the Settings pointer must outlive them.
 */
#include "card/ui/invoiceprinthost.h"

#include "card/cardhooks.h"
#include "card/invoiceprint.h"
#include "card/siprintout.h"
#include "card/ui/cardcontroller.h"
#include "foundation/dates.h"
#include "foundation/seams.h"
#include "patients/openpatient.h"
#include "printing/listprint.h"
#include "printing/ritvel.h"
#include "printing/ui/tprentform.h"
#include "settings/settings.h"

#include <QApplication>
#include <QPointer>

namespace glimra {

namespace {

QString tr8(const char *s) { return QString::fromUtf8(s); }

// The hourglass while a menu item runs.
struct WaitCursor {
    // The override cursor is restored on every way out of the scope; copying is deleted so one
    // cursor change is never restored twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

InvoicePatient invoicePatient()
{
    const OpenPatientValues &v = openPatient().values();
    InvoicePatient p;
    p.name = v.name;
    p.kennitala = v.kennitala;
    p.address = v.address;
    p.postcode = v.postcode;
    p.place = v.place;
    // complete is just the FlagComplete bit of the patient's stored flags.
    p.complete = v.flags & FlagComplete;
    return p;
}

void printRun(CardController &card, Settings &settings, InvoiceRun run, const InvoiceRunDone &done,
    const std::vector<RecLine> &lines, bool paperless)
{
    WaitCursor wait;
    InvoiceInput in;
    in.run = run;
    in.done = done;
    in.lines = lines;
    in.patient = invoicePatient();
    in.practice = settings.Practice_address();
    in.practitioners = settings.practitioners();
    in.laeknBits = card.settings().laeknBits;
    // The debt is the card's total at print time, taken before the run's own lines are stored.
    in.debt = card.kort().skuld();
    in.today = Day_today();
    in.siNumer = [&card](const QString &number) { return card.adgerdaskra().siNumer(number); };
    const InvoiceLayout layout = invoiceLayout(settings);
    if (paperless) {
        // Without paper the printout still uses up what the insurer's sending left for it.
        invoiceOps(in, layout, siPrintout());
        return;
    }
    // A failure has been shown by the engine; a run that took its number is stored all the same,
    // so the user is told how to get the paper.
    if (!prentaReikning(ritvel(), std::move(in), layout, siPrintout()) && done.plan.takesNumber)
        Show_warning(tr8("Bókfært: ") + done.caption()
            + tr8(". Prentunin tókst ekki; merktu línurnar (Finna nótu) og prentaðu aftur þegar prentarinn er "
                  "tilbúinn. Númerið breytist ekki."));
}

} // namespace

void installInvoicePrinting(CardController &card, Settings &settings)
{
    const QPointer<CardController> cp(&card);
    Settings *st = &settings;
    // When the layout does not ask, WarnOk comes back at once and the run goes ahead without a
    // question.
    cardHooks().prentaraSpurning = [st] {
        if (!invoiceLayout(*st).prompt)
            return int(WarnOk);
        return prompts().warn(
            WarnKind::Paperless, tr8("Gerðu prentarann tilbúinn og smelltu á \"OK\""), QString(), nullptr);
    };
    cardHooks().prentaReikning
        = [cp, st](InvoiceRun run, const InvoiceRunDone &done, const std::vector<RecLine> &lines, bool paperless) {
              if (cp)
                  printRun(*cp, *st, run, done, lines, paperless);
          };
    const std::pair<const char *, InvoiceRun> runs[]
        = { { "M_greidslukvittun", InvoiceRun::Kvittun }, { "M_tannsmidareikning", InvoiceRun::Tannsmidi } };
    for (const auto &[key, run] : runs) {
        const InvoiceRun r = run;
        // Each key runs its invoice kind on the card; the same map also holds the keys that
        // installCard registers.
        cardHooks().prenta.insert(QString::fromLatin1(key), [cp, r] {
            if (cp)
                cp->invoiceRun(r);
        });
    }
    cardHooks().prenta.insert(QStringLiteral("M_alltkortid"), [cp] {
        if (cp)
            prentaAlltkortid(*cp, cp->window());
    });
}

bool prentaAlltkortid(CardController &card, QWidget *parent)
{
    // No patient or no lines stops before the print dialog is shown.
    if (!card.hasPatient() || card.kort().KortaLinuFjoldi() == 0) {
        Show_error(tr8(kEngarLinur));
        return false;
    }
    TPrentForm dialog(parent);
    // When opna returns false nothing is printed and false is returned.
    if (!dialog.opna(0, tr8("Útprentun allt kortið"), QString()))
        return false;
    WaitCursor wait;
    const QString name = openPatient().values().name;
    // Pages are cut to ritvel's lines per page so the listing fits the job the dialog opened.
    const CardListing listing = cardListing(card.kort(), name, Day_today(), ritvel().linesPerPage());
    ListPrintOptions options;
    options.title = listing.heading + QLatin1Char(' ') + name;
    options.progressB = options.title;
    options.headingLines = kCardListingHeadingLines;
    options.countRows = true;
    return prentaSidur(ritvel(), listing.pages, options);
}

} // namespace glimra
