#pragma once
// The look-ups in Vorp's main window: the registry search from ThjSkrButton and "Leita í
// þjóðskrá", the menu items "Skoða fjölda Þjóðskrárflettinga ..." and "Símaskrá", the master-record
// page's buttons, with the settings, the component-state store, the event log and the print engine
// of the window.
namespace glimra {

class LookupController;
class PatientsController;
class PatientsHost;
class TDataForm;
class TMainform;

LookupController *installLookups(TMainform &main, TDataForm &data, PatientsController &patients, PatientsHost &host);

} // namespace glimra
