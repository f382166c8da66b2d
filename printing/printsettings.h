#pragma once
// The print settings of a job, read from the document sections and the printer definitions
// that the settings hold in memory (Settings::printers()), and the conversion of older printer
// sections at start-up.
#include "foundation/result.h"
#include "settings/settings.h"

#include <QString>

namespace glimra {

class IniFile;

// Document sections by number (the number a job is opened with).
enum PrintDocument {
    NotuPrentari = 0,
    TRPrentari = 1,
    ListaPrentari = 2,
    SkraPrentun = 3,
    SkjaPrentun = 4,
    GiroPrentun = 5,
    TRFITilvisun = 6,
    Tilvisun = 7,
    TRUmsokn = 8,
    Lyfsedill = 9,
    AverkaVottord = 10,
    Vottord = 11,
    Dagbok = 12,
    Limmidar = 13,
};
constexpr int kDocumentSections = 14;
QString documentSectionName(int doc); // "NótuPrentari" ...; empty outside 0..13

// What a document's section says about its output.
struct PrintSetup {
    int doc = 0;
    QString section; // the section read (SkráPrentun when printing to a file)
    int printer = 0; // Prentari: 1..4, or 0 for the section's own keys
    int controlSet = 0; // Stýring
    int charSet = 0; // Stafir
    QString port; // Port
    QString font; // Font
    int fontSize = 0; // Size (0: not given)
    int yOffset = 0, yPad = 0, lines = 0; // YOffset, YPad, Línur
    QString program; // Program of SkráPrentun
};

// A number read leniently: missing or malformed counts as 0.
int lenientNumber(const ValueList &list, const QString &key);

// The setup of document doc (the file section when tofile). Fails with a message naming the
// section and key when the section is missing, names a printer definition that is not there, or
// holds a control set or character set that does not exist. The file section always prints to a
// file and the screen section always to the screen, whatever their Stýring says.
Result<PrintSetup> resolvePrintSetup(const PrinterSettings &settings, int doc, bool tofile);

// The conversions of older printer sections, for Settings::setPrinterUpgrade: the diary keys of
// the list section move to the diary section; format 2 gets the four printer definitions
// (IniFormat becomes 3); the invoice section's Lengd becomes a Form; a missing YOffset2 is added.
// Changed sections are written into the file image.
void upgradePrinterSections(PrinterSettings &settings, IniFile &ini);

} // namespace glimra
