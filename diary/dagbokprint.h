#pragma once
// Printing diary days (DagbokPrenta): one page per practitioner and day with bookings, in the
// columns the Dagbók print section switches on, through the print engine.
#include "diary/scheduler.h"
#include "diary/weekbuffer.h"
#include "foundation/result.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace glimra {

class Ritvel;
class ValueList;

namespace diary {

// The Dagbók print section's keys (a switch is on when its number is not 0).
struct DagbokPrintOptions {
    int yOffset = 0; // YOffset: line feeds at the top of each page
    int indent = 0; // Inndrag: leading blanks
    bool number = false; // PrentNúmer
    bool kennitala = false; // PrentKenn
    bool gender = false; // PrentKyn
    bool phones = false; // PrentSími
    bool address = false; // PrentHeimili
    bool text = false; // PrentTexta
    bool guardian = false; // PrentForr
    static DagbokPrintOptions fromSection(const ValueList &section);
};

// The widths of a page: w without the text column, the text column o and the rule R. The patient
// number column is numberWidth wide (at least 4: the widest number of the day, so that no number
// loses its first digits) and a blank.
struct DagbokPageWidths {
    int numberWidth = 4;
    int w = 36;
    int o = 31;
    int rule = 36;
};
DagbokPageWidths dagbokWidths(const DagbokPrintOptions &options, int numberWidth);

// The lines of one day's page after the YOffset line feeds: the title with the practitioner's
// name (whole, however long), an empty line, the heading, the rule and one line per slot.
QStringList dagbokDayLines(const DagbokPrintOptions &options, const SchedulerConfig &config, const DayBuffer &day,
    int dag, const QString &practitionerName);

// DagbokPrenta on an open job: days from..to (from 0: the current day; to below from: from) for
// practitioner number laeknir (1..24; 0 every entry). dayOf gives a practitioner index's day.
// Days without bookings print nothing; when nothing at all is printed the job is thrown away and
// the user told. False when stopped, failed or empty.
struct DagbokPrintJob {
    DagbokPrintOptions options;
    SchedulerConfig config;
    int currentDay = 0;
    std::function<QString(int laekn)> practitionerName;
    std::function<Result<DayBuffer>(int laekn, int dag)> dayOf;
};
bool DagbokPrenta(Ritvel &engine, const DagbokPrintJob &job, int fra, int til, int laeknir);

} // namespace diary
} // namespace glimra
