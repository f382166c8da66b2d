#pragma once
// Prints a list whose pages are already laid out (each page its lines) on the open job, the way
// every list report does: the title, "12cpi", for each page its top lines and the lines with the
// section's indent, the page's end, "10cpi", and the job closed. The progress shows the caption
// lines and each row as it goes; the stop button ends the job with nothing delivered.
#include <QList>
#include <QString>
#include <QStringList>

namespace glimra {

class Ritvel;

struct ListPrintOptions {
    QString title; // the preview's title
    QString progressA = QStringLiteral("Er að prenta"); // first progress line
    QString progressB; // second progress line (the list's name)
    int headingLines = 0; // lines at the top of each page that are not rows
    int indent = -1; // leading blanks; -1: Inndrag of the list section
    bool countRows = false; // the progress shows the running count of rows instead of each row
};

// True when the job was delivered; false when it was stopped or failed (the engine has shown
// the cause). The job must be open.
bool prentaSidur(Ritvel &engine, const QList<QStringList> &pages, const ListPrintOptions &options);

} // namespace glimra
