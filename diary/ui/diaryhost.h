#pragma once
// Joins the appointment book to Vorp's start: once the data module is open the day window is
// made (hidden), the menu items "&Dagur" and "&Vika", the tool button "Dagbók" and "Endurvekja
// dagbók" open it, it repaints when another patient is opened, takes the settings when the
// configuration applies them, and on a server listens for the other workstations' changes.
// Programs call registerDiary() once before the start.
//
// Other parts open the book through gefatima(); the card's "Komur" and "Innkall" and its panel
// of the next appointment use diary/nextappointment.h and DiaryStore::patientBookings.
namespace glimra {

class TDagbokForm;
class TDataForm;
class TMainform;

void registerDiary();
// What the start-up step does; separate so that tests can run it on a main window of their own.
TDagbokForm *installDiary(TMainform &mainform, TDataForm &data);
// The program's day window (nullptr before the start made it).
TDagbokForm *dagbokForm();
// gefatima on the program's day window: day d (today when d <= 0), the week view when vik,
// practitioner laekn (0-based). Nothing before the start made the window.
void gefatima(int d, bool vik, int laekn);

} // namespace glimra
