#pragma once
// What the treatment card needs from parts of the program built elsewhere or later, registered
// by them at start-up. Until a hook is registered, the button or menu item that needs it says
// "Ekki tiltækt enn" (never does nothing).
//
//   cardHooks().komur = [] { ... };      // the appointment book: "Komur"
#include "card/cardmodel.h"
#include "card/invoicerun.h"
#include "chart/tooth/gagnatenging.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace glimra {

// "Ekki tiltækt enn"
extern const char *const kEkkiTiltaekt;

// The print menu of the card page, in its order; each item's hook is registered by its key.
struct PrintMenuItem {
    const char *key; // objectName of the menu item
    const char *caption;
};
// "Eiginn reikning", "Senda reikning rafrænt til SÍ ...", "Greiðslukvittun", "TR reikning",
// "Tannsmíðareikning", "Sundurliðun", "Allt kortið", "&Senda kröfu í innheimtu ...", "Kreditnótu",
// the document windows and "Raðsamningur VISA", "Raðsamningur EURO".
const QList<PrintMenuItem> &printMenuItems();

struct CardHooks {
    // ---- Payments (the payment window) --------------------------------------------------------
    std::function<void()> nyGreidsla; // "&Greiðsla": a new payment
    std::function<void(int num)> lesaGreidslu; // double click on a payment line
    // ---- Printing: by the key of printMenuItems() ---------------------------------------------
    QHash<QString, std::function<void()>> prenta;
    // The printing of an invoice run that has been numbered and posted (or is a reprint): the run,
    // its title, number and caption, and the lines in card order. Registered by the invoice
    // printing; until then the run says what it posted.
    // paperless: the user chose "Pappírslaust" at the printer prompt (numbered and posted, nothing
    // goes to the printer).
    std::function<void(InvoiceRun run, const InvoiceRunDone &done, const std::vector<RecLine> &lines, bool paperless)>
        prentaReikning;
    // The printer prompt of the invoice printer, asked before a run checks, marks or takes a
    // number: WarnOk prints, WarnPaperless runs without paper, WarnCancel stops the run with
    // nothing done. Unregistered: every run prints.
    std::function<int()> prentaraSpurning;
    // ---- The appointment book ----------------------------------------------------------------------
    std::function<void()> komur; // "Komur"
    std::function<void()> innkall; // "Innkall"
    // The text of the panel `timi` (the patient's next appointment); empty when none.
    std::function<QString(int punique)> timi;
    // ---- The insurer ---------------------------------------------------------------------------------
    // Fetches the patient's status from the insurer (the fee-class advisory's action when the
    // insurer connection is active).
    std::function<void(int punique)> saekjaSiStodu;
    // "Þátttaka SÍ" of the line entry: asks how much the insurer pays for the line being entered,
    // with the window's values as they stand. Changes nothing on the card.
    struct ThatttakaLina {
        int practitioner = 0; // LaeknirBox (0 none)
        QString number; // adg, trimmed
        QString total; // Alls as shown
        QString quantity; // fjoldi as typed
        QString tooth, surfaces; // as typed
        int date = 0; // day number (0 when the date is not valid)
    };
    std::function<void(const ThatttakaLina &line)> thatttakaSi;
};

CardHooks &cardHooks();

// ---- The chart effect of a stored line -------------------------------------------------------------
// updatetanngard: applies the chart effect of a line that has just been stored to the patient's
// teeth as stored and writes them, inside the unit of work that stored the line, by the chart's
// own rule (chart/tooth/toothactions.h). Lines without an effect do nothing. When the unit has been
// stored, the card tells the chart's open teeth to read anew (OpinnTanngardur::lesaAftur), so
// the chart shows the change.
// A test may set its own update in place of the chart's; false with *villa gives the whole unit
// back.
using ToothUpdate = std::function<bool(const GagnaTenging &t, int punique, const RecLine &line, QString *villa)>;
void setUpdatetanngard(ToothUpdate update);
bool updatetanngard(const GagnaTenging &t, int punique, const RecLine &line, QString *villa);

} // namespace glimra
