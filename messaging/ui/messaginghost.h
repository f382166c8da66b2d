#pragma once
// The messaging windows' place in the program: the day window's "Senda SMS" (the day's
// reminders through the SMS gateway). Programs call registerMessaging() once before the start.
#include "messaging/templatevars.h"

namespace glimra {

class Settings;
class TDagbokForm;
struct OpenPatientValues;

// The template sources of the open patient and the practice's settings.
TemplateSources templateSourcesFor(const OpenPatientValues &values, const Settings &settings);

void registerMessaging();

// "Senda SMS" of the day window: the question, the run with its progress and stop button, the
// closing message, and the day read again.
void sendDayReminders(TDagbokForm &form);

} // namespace glimra
