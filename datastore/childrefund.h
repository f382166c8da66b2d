#pragma once
// The children's full refund by age (AldurBarna.db), one rule for the data module and the
// procedure register.
#include <QList>
#include <optional>

namespace glimra {

class Table;

// A row of AldurBarna.db.
struct AldurBarnaRod {
    int aldur = -1; // age in whole years
    std::optional<double> hlutfall; // refund percent; none when unreadable
    std::optional<double> gildirFra; // day number (with the time as a fraction); none when empty
};

// Endurgreidsla_barna: true when the row that applies to the age on idag (a day number) refunds
// exactly 100 %. The row that applies is the one with the latest "Gildir_frá" not later than
// idag (of rows with the same date, the last in table order), so a later change of the rate is
// honoured; a row without a date holds from the start; an unreadable percent is not 100. Any
// other case is false.
bool endurgreidslaBarna(const QList<AldurBarnaRod> &rows, int aldur, double idag);

// Every row of an open AldurBarna.db table, in table order.
QList<AldurBarnaRod> lesaAldurBarna(Table &t);

} // namespace glimra
