#pragma once
// The insurer's exchanges in the running program: "Uppfæra SÍ-stöðu" of the master page (and the
// card's fee-class advisory), "Senda reikning rafrænt til SÍ ..." of the card's print menu and of
// the card menu, "Bakfæra SÍ-reikning ...", "Þátttaka SÍ" of the line entry, and the open card
// registered as the invoice's source while a patient's card is open. The windows only gather
// what the logic (insurer/siworkflows.h) asks for and show what it gives back.
namespace glimra {

class TMainform;

// Installed once the card exists (after the data module).
void installSiExchanges(TMainform &main);

// The commands, for the menus and for tests.
void runSiStatusUpdate(TMainform &main);
void runSiInvoiceSend(TMainform &main);

} // namespace glimra
