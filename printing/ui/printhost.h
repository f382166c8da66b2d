#pragma once
// Joins the print engine to Vorp's start: the conversion of older printer sections while the
// settings are read, then, once the main window has read the settings and the printer resources,
// the engine's environment, its resources, the system's print targets and the progress window.
// Programs call registerPrintEngine() once before the start.
#include "printing/listprint.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace glimra {

class TMainform;

void registerPrintEngine();
// What the start-up step does; separate so that tests can run it on a main window of their own.
void installPrintEngine(TMainform &mainform);

// A list already laid out in pages, printed the way lists are: the print dialog with the title
// first (no panels), then the pages on the job its button opened. False when cancelled, stopped
// or failed.
bool printListWithDialog(QWidget *parent, const QList<QStringList> &pages, const ListPrintOptions &options);

} // namespace glimra
