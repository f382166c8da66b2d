#pragma once
// The credit note made from the stored copy of an accepted invoice: the invoice number replaced
// by the credit note's, a reference to the credited document right after it, and the quantity and
// the three amounts of every item negated.
#include <QString>

namespace glimra {

// path: the stored copy; invoiceNumber: the number of the invoice being credited; creditNumber:
// the credit note's number; reference: the insurer's document number of the credited invoice.
// The credit-note text, or an empty text and *error.
QString SI_make_credit(const QString &path, const QString &invoiceNumber, const QString &creditNumber,
    const QString &reference, QString *error);

} // namespace glimra
