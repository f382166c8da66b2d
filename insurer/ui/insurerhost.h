#pragma once
// Joins the insurer's exchange to Vorp's main window: the exchange settings are taken from the
// settings at start and whenever the settings are applied, the option "Sýna ítarupplýsingar í
// SÍ-samskiptum" is followed, and the options menu gets "Samskipti við SÍ ..." (the insurer page
// with its connection test). Programs call registerInsurer() once before the start.
namespace glimra {

class TMainform;

void registerInsurer();
// What the start-up step does; separate so that tests can run it on a main window of their own.
void installInsurer(TMainform &mainform);
// Opens the insurer page over the main window ("Samskipti við SÍ ...").
void openInsurerPage(TMainform &mainform);

} // namespace glimra
