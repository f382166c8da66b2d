/*
 * Wires the insurer workflows into the running main window. installSiExchanges plugs callbacks
 * into the exchange screen hooks, the master page, the card hooks and two menu items. Each
 * callback holds a QPointer to the main window and does nothing once that window is gone. The
 * status update reads master-page controls, calls SI_update_status and writes the answer back into
 * the same controls. Invoice sending gathers the open patient, a practitioner lookup, the next
 * invoice number and the registered card source's lines for SI_send_card_invoice. OpenCardSource
 * is registered as that source only while the card holds a patient.
 */
#include "insurer/ui/siexchanges.h"

#include "card/cardhooks.h"
#include "card/ui/cardcontroller.h"
#include "datastore/dataform.h"
#include "foundation/dates.h"
#include "foundation/seams.h"
#include "insurer/siworkflows.h"
#include "insurer/ui/tsicreditoptions.h"
#include "patients/openpatient.h"
#include "patients/ui/stofncontrols.h"
#include "patients/ui/stofnpage.h"
#include "shell/ui/tmainform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace glimra {

namespace {
QString u8(const char *s) { return QString::fromUtf8(s); }

// Returns null when there is no "Stofn" page or it has no StofnPage child, so callers must check.
StofnPage *stofnPage(TMainform &main)
{
    QWidget *page = main.page(QStringLiteral("Stofn"));
    return page ? page->findChild<StofnPage *>() : nullptr;
}

CardController *cardOf(TMainform &main) { return main.findChild<CardController *>(); }

// The current practitioner: the card's remembered one, 1 when below 1.
int currentPractitioner(TMainform &main)
{
    CardController *card = cardOf(main);
    // A missing card counts as practitioner 1, and a remembered 0 or -3 also becomes 1, so the
    // result is always at least 1.
    const int p = card ? card->rememberedPractitioner() : 1;
    return p < 1 ? 1 : p;
}

SI_practitioner_info practitionerInfo(TMainform &main, int n)
{
    // Numbers outside 1..kPractitioners give empty info, so the caller sends an empty kennitala
    // rather than failing.
    if (n < 1 || n > kPractitioners)
        return {};
    const Practitioner &p = main.settings().practitioner(n);
    return { p.Kennitala, p.Nafn };
}

// The open card as the invoice reads it.
class OpenCardSource final : public SI_card_source {
public:
    // m_main is a QPointer, so it turns null if the main window is destroyed and both methods then
    // return empty results.
    explicit OpenCardSource(TMainform &main) : m_main(&main) {}

    QList<SI_card_line> SI_card_lines() const override
    {
        QList<SI_card_line> out;
        CardController *card = m_main ? cardOf(*m_main) : nullptr;
        if (!card)
            return out;
        for (const Kortalina &k : card->kort().lines()) {
            SI_card_line l;
            l.date = k.date();
            l.quantity = k.quantity();
            l.charge = k.charge();
            l.state = k.state;
            l.tooth = k.tooth;
            l.surfaces = k.surfaces;
            l.number = k.number();
            l.text = k.text();
            out.push_back(l);
        }
        return out;
    }
    SI_collect_input SI_card_input() const override
    {
        SI_collect_input in;
        if (!m_main)
            return in;
        const QLineEdit *st = stofnControl<QLineEdit>(*m_main, "SIstatus");
        const QLineEdit *pr = stofnControl<QLineEdit>(*m_main, "trprosic");
        // The master-page control wins when it exists, trimmed; without it the open patient's
        // stored status is used.
        in.siStatus = st ? st->text().trimmed() : openPatient().values().siStatus;
        in.trprosic = pr ? pr->text() : QString();
        CardController *card = cardOf(*m_main);
        // 3 is used when no card controller is found.
        in.laeknBits = card ? card->settings().laeknBits : 3;
        return in;
    }

private:
    QPointer<TMainform> m_main;
};

void participation(TMainform &main, const CardHooks::ThatttakaLina &line)
{
    SI_participation_request r;
    r.patientKt = openPatient().values().kennitala;
    // A line whose practitioner is 0 or negative is priced as practitioner 1, the same rule
    // currentPractitioner keeps.
    r.dentistKt = practitionerInfo(main, line.practitioner < 1 ? 1 : line.practitioner).kennitala;
    r.procedure = line.number;
    r.totalText = line.total;
    r.quantityText = line.quantity;
    // A line date of 0 or below means today, taken from appClock rather than the system clock.
    r.date = line.date > 0 ? Day_to_qdate(line.date) : appClock().today();
    r.tooth = line.tooth;
    r.surfaces = line.surfaces;
    SI_participation_query(r);
}
} // namespace

void runSiStatusUpdate(TMainform &main)
{
    QComboBox *gjald = stofnControl<QComboBox>(main, "gjald");
    const QLineEdit *idic = stofnControl<QLineEdit>(main, "idic");
    SI_status_request request;
    // No open patient gives an empty kennitala, and the request is still sent.
    request.patientKt = openPatient().isOpen() ? openPatient().values().kennitala : QString();
    request.idic = idic ? idic->text() : QString();
    request.dentistKt = practitionerInfo(main, currentPractitioner(main)).kennitala;
    // The combo's index is the fee class; the patient's stored feeClass is used only when the
    // combo is absent.
    request.gjald = gjald ? gjald->currentIndex() : openPatient().values().feeClass;
    const SI_status_result r = SI_update_status(request);
    // Checked before the updated test, so a deceased answer sets item 2 of CB_status even when
    // nothing else is written.
    if (r.dead)
        chooseItem(stofnControl<QComboBox>(main, "CB_status"), 2);
    if (!r.updated)
        return;
    typeInto(stofnControl<QLineEdit>(main, "trprosic"), r.trprosic);
    QLineEdit *status = stofnControl<QLineEdit>(main, "SIstatus");
    typeInto(status, r.SIstatus);
    if (status)
        status->setToolTip(r.hint);
    if (QLabel *label = stofnControl<QLabel>(main, "L_SIstatus"))
        label->setToolTip(r.hint);
    chooseItem(gjald, r.gjald);
}

void runSiInvoiceSend(TMainform &main)
{
    // Returns silently while another exchange runs, so a second menu press or F10 cannot start a
    // parallel send.
    if (SI_exchange_running())
        return;
    CardController *card = cardOf(main);
    SI_card_source *source = SI_card();
    // All three are required: a card, a patient on it, and a registered card source, which
    // follow() sets only while a patient is open.
    if (!card || !card->hasPatient() || !source) {
        Show_error(u8("Enginn sjúklingur er opinn. Opnið kort sjúklings fyrst."));
        return;
    }
    SI_invoice_request r;
    const OpenPatientValues &v = openPatient().values();
    r.patientKt = v.kennitala;
    r.patientName = v.name;
    const QLineEdit *status = stofnControl<QLineEdit>(main, "SIstatus");
    r.siStatus = status ? status->text().trimmed() : v.siStatus;
    r.currentPractitioner = currentPractitioner(main);
    const QPointer<TMainform> mp(&main);
    // The lookup runs later inside the workflow, so it captures a QPointer and yields empty info
    // if the window is gone by then.
    r.practitioner = [mp](int n) { return mp ? practitionerInfo(*mp, n) : SI_practitioner_info {}; };
    r.practiceName = main.settings().ownerName();
    TDataForm *data = dataModule();
    // 0 stands in as the number when there is no data module.
    r.nextInvoiceNumber = data ? data->Next_invoice_number(false) : 0;
    r.lines = source->SI_card_lines();
    r.collect = source->SI_card_input();
    const SI_invoice_result result = SI_send_card_invoice(r);
    if (!result.printNow)
        return;
    // Printing goes through the card's "M_eiginnreikning" print hook; a missing or empty hook
    // shows kEkkiTiltaekt instead.
    const auto print = cardHooks().prenta.find(QStringLiteral("M_eiginnreikning"));
    if (print != cardHooks().prenta.end() && *print)
        (*print)();
    else
        Show_info(QString::fromUtf8(kEkkiTiltaekt));
}

void installSiExchanges(TMainform &main)
{
    const QPointer<TMainform> mp(&main);
    SI_screen().statusText = [mp](const QString &text) {
        if (mp)
            mp->Status_text(text);
    };
    // Qt stacks override cursors, so every busy(true) needs a matching busy(false) to restore the
    // normal cursor.
    SI_screen().busyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };

    // The patient's status.
    if (StofnPage *page = stofnPage(main))
        page->siStatusAction = [mp] {
            if (mp)
                runSiStatusUpdate(*mp);
        };
    // The hook's int argument is ignored; the status update reads everything from the master page.
    cardHooks().saekjaSiStodu = [mp](int) {
        if (mp)
            runSiStatusUpdate(*mp);
    };

    // Sending an invoice: the card's print menu and the card menu (F10).
    cardHooks().prenta.insert(QStringLiteral("PM_sendsi"), [mp] {
        if (mp)
            runSiInvoiceSend(*mp);
    });
    if (QAction *a = main.menuItem(QStringLiteral("M_sireikningur")))
        QObject::connect(a, &QAction::triggered, &main, [mp] {
            if (mp)
                runSiInvoiceSend(*mp);
        });

    // Credit notes.
    if (QAction *a = main.menuItem(QStringLiteral("M_SIkredit"))) {
        // Enabled unconditionally here, unlike M_sireikningur, which follow() enables only while a
        // patient is open.
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, &main, [mp] {
            if (mp)
                SI_credit_command(mp);
        });
    }

    // The participation of the line being entered.
    cardHooks().thatttakaSi = [mp](const CardHooks::ThatttakaLina &line) {
        if (mp)
            participation(*mp, line);
    };

    // The open card is the invoice's source while a patient's card is open.
    static OpenCardSource *source = nullptr;
    // The source is static, so a second install deletes the previous one and binds a new one to
    // this main window.
    delete source;
    source = new OpenCardSource(main);
    if (CardController *card = cardOf(main)) {
        auto follow = [card] {
            // Registers the source only while the card has a patient and keeps the invoice menu
            // item enabled in step, looking the main form up through the card's window.
            SI_set_card_source(card->hasPatient() ? source : nullptr);
            if (QWidget *w = card->window())
                if (auto *m = qobject_cast<TMainform *>(w))
                    if (QAction *a = m->menuItem(QStringLiteral("M_sireikningur")))
                        a->setEnabled(card->hasPatient());
        };
        QObject::connect(card, &CardController::patientChanged, &main, follow);
        // Clears the registration when the main window goes, so the workflow is not left holding a
        // source for a destroyed window.
        QObject::connect(&main, &QObject::destroyed, [] { SI_set_card_source(nullptr); });
        // Run once now, because patientChanged fires only on later changes.
        follow();
    }
}

} // namespace glimra
