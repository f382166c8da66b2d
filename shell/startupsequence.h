#pragma once
// The start-up steps of the main window's creation handler that need no window: the program
// folders, the display texts, Vorp.ini and the shared settings file with the drive mapping, the
// printer-section format, the settings in their order, the data-folder check, the name-index
// warning, the write-back of Vorp.ini, the print resources and the chart pictures.
//
// The function shows nothing itself: it returns what the window must show, in order, and whether
// the start goes on. The window (shell/ui/tmainform.h) adds its own steps: the log flag, the
// column widths, the shortcuts, its placement and the card's shortcuts.
//
//   Settings settings;
//   ProgramState state;
//   initProgramState(state, programDir);
//   const StartupOutcome out = runStartupSteps(settings, state);
//   for (const StartupNotice &n : out.notices) ...       // Show_error / Show_warning
//   if (out.failed) ...                                  // StartupFailed: the program ends
#include "foundation/seams.h"
#include "shell/startup.h"

#include <QImage>
#include <QList>
#include <QString>

namespace glimra {

// One message of the start, in the order it arises.
struct StartupNotice {
    MsgKind kind = MsgKind::Error;
    QString text;
    bool operator==(const StartupNotice &o) const { return kind == o.kind && text == o.text; }
};

struct StartupOutcome {
    // StartupFailed: the program ends after the notices, without the main window.
    bool failed = false;
    QList<StartupNotice> notices;
    // The application title once the settings are read: the practice owner's name ("Glimra"
    // when none is set).
    QString applicationTitle;
    // The chart pictures (resources/ef8.bmp and ne8.bmp).
    QImage upperJaw, lowerJaw;
};

// Runs the steps on the given settings and process-wide values (initProgramState() first).
// The settings are read, Vorp.ini written back and both files closed when the start goes on.
StartupOutcome runStartupSteps(Settings &settings, ProgramState &state);

// Shows the notices through the prompts seam, in order.
void showStartupNotices(const QList<StartupNotice> &notices);

} // namespace glimra
