#pragma once
// A fault of the program itself, never of the data or of the user: a table, field or index
// name the catalogue does not know, a search with more key values than the order has fields.
// Such a fault must never pass as an empty value: it is written to the event log, shown to the
// user once per text, and given to the handler the tests install (the test main fails the test
// that meets one).
#include <QString>
#include <functional>

namespace glimra {

void Report_fault(const QString &caption, const QString &text);

using FaultHandler = std::function<void(const QString &caption, const QString &text)>;
// Replaces the handler (nullptr: the message box, once per text); gives the one before.
FaultHandler setFaultHandler(FaultHandler handler);

} // namespace glimra
