#pragma once
// The chart in Vorp's main window: TVorpGard and the page "Status", the open patient's teeth
// read when a patient is opened (NyrSjuk) and written when the window asks (writeChart: the menu's
// close, a save, the program's end) and when the patient is closed or replaced (every path that
// closes a patient ends in the window's patientClosed), the marker colours from the settings, the
// chart picture of the print engine ("<TANNGARÐ>"), and the folder that keeps changes a failed
// write could not store.
namespace glimra {

class StatusPage;
class TDataForm;
class TMainform;
class TVorpGard;

struct ChartInstallation {
    TVorpGard *gard = nullptr;
    StatusPage *page = nullptr;
};

// Fills the page "Status" and wires the chart to the window's patient state and hooks; both live as
// long as the window.
ChartInstallation installChart(TMainform &main, TDataForm &data);
// Registers the installation as a window of the start (after the data module), for Vorp.
void registerChart();

} // namespace glimra
