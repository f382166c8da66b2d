/*
 * Turns the rows of an open AldurBarna table into plain records, then decides from those records
 * whether an age is refunded in full on a given day. Endurgreidsla_barna in the data module reads
 * the rows under an age filter with lesaAldurBarna and passes them to endurgreidslaBarna.
 */
#include "datastore/childrefund.h"
#include "datastore/engine.h"
#include "datastore/fields.h"

namespace glimra {

bool endurgreidslaBarna(const QList<AldurBarnaRod> &rows, int aldur, double idag)
{
    const AldurBarnaRod *applies = nullptr;
    double appliesFrom = 0;
    for (const AldurBarnaRod &r : rows) {
        const double from = r.gildirFra.value_or(0.0); // no date: in force from the start
        if (r.aldur != aldur || from > idag)
            continue;
        // With rows from days 100, 100 and 200 and idag 150, the day-200 row is skipped, and the
        // second day-100 row wins through >=.
        if (!applies || from >= appliesFrom) {
            applies = &r;
            appliesFrom = from;
        }
    }
    return applies && applies->hlutfall && *applies->hlutfall == 100.0;
}

QList<AldurBarnaRod> lesaAldurBarna(Table &t)
{
    QList<AldurBarnaRod> rows;
    const QString aldur = db::aldurbarna::Aldur, hlutfall = db::aldurbarna::Hlutfall;
    const QString gildir = db::aldurbarna::Gildir_fra;
    for (bool more = t.first(); more && !t.eof(); more = t.next()) {
        AldurBarnaRod r;
        r.aldur = t.isNull(aldur) ? -1 : t.integer(aldur);
        if (!t.isNull(hlutfall))
            r.hlutfall = t.number(hlutfall);
        if (!t.isNull(gildir))
            r.gildirFra = t.number(gildir);
        rows.append(r);
    }
    return rows;
}

} // namespace glimra
