/*
 * Reads and writes a patient's tooth status in Patient.DB and keeps older statuses as text records
 * in FylgiSkj.DB. A read opens the table on the patient's key and hands the 52 tooth fields and
 * tooth_format to Tanngardur::lesa. A write takes the changed fields from Tanngardur::breytingar
 * and first compares each one with what the store holds now. Teeth that another workstation
 * changed while this one also changed them become conflicts, and then nothing is written. Writes
 * run in a UnitOfWork under the connection's lock; older statuses are appended as status-type
 * records and are read back by their Ser number.
 */
#include "chart/tooth/toothstore.h"
#include "foundation/ansi.h"

#include "datastore/catalogue.h"
#include "datastore/engine.h"
#include "foundation/dates.h"

namespace glimra {

namespace {

const QString kPatient = QStringLiteral("Patient.DB");
const QString kFylgiSkj = QStringLiteral("FylgiSkj.DB");

QString patientMissing(int punique) { return QStringLiteral("Sjúklingur nr. %1 fannst ekki.").arg(punique); }

// A table error leaves its own message in villa; only a clean miss gets the not-found text. On
// failure the table is closed here; on success the caller must close it.
bool openOnPatient(Table &tab, int punique, QString *villa)
{
    if (!tab.open(villa))
        return false;
    if (!tab.findKey({ punique }, villa)) {
        if (villa && !tab.failed())
            *villa = patientMissing(punique);
        tab.close();
        return false;
    }
    return true;
}

} // namespace

void lesa_tanngard_opid(const Table &row, Tanngardur &g)
{
    // The row must already stand on the patient; Tanngardur::lesa pads or cuts each field to 11
    // bytes.
    QList<QByteArray> fields;
    fields.reserve(kTennur);
    for (int i = 0; i < kTennur; ++i)
        fields.append(row.bytes(toothFieldName(i)));
    g.lesa(fields, row.integer(QStringLiteral("tooth_format")));
}

bool lesa_tanngard(const GagnaTenging &t, int punique, Tanngardur &g, QString *villa)
{
    // On every failure the status is cleared, so no earlier patient's teeth remain on show.
    if (!t.gild()) {
        g.hreinsa();
        if (villa)
            *villa = QStringLiteral("Gagnagrunnur er ekki opinn.");
        return false;
    }
    Table tab(t.session, t.alias, kPatient);
    tab.setReadOnly(true);
    if (!openOnPatient(tab, punique, villa)) {
        g.hreinsa();
        return false;
    }
    lesa_tanngard_opid(tab, g);
    tab.close();
    return true;
}

QString arekstrarTexti(const QList<TannArekstur> &arekstrar)
{
    QStringList teeth;
    for (const TannArekstur &a : arekstrar)
        teeth << tann_int2str(a.tonn);
    // One tooth takes the singular "Tönn"; several take "Tennur" and a comma-separated list.
    const QString which = teeth.size() == 1 ? QStringLiteral("Tönn ") + teeth.first()
                                            : QStringLiteral("Tennur ") + teeth.join(QStringLiteral(", "));
    return which + QStringLiteral(" var breytt á annarri vinnustöð eftir að sjúklingurinn var opnaður hér. ")
        + QStringLiteral("Ekkert var skrifað yfir þá breytingu.");
}

bool skrifa_tanngard_opid(Table &row, Tanngardur &g, QString *villa, QList<TannArekstur> *arekstrar)
{
    const Tanngardur::Skrift s = g.breytingar();
    // With nothing to write, the row is not touched at all.
    if (s.tomt())
        return true;
    // What the store holds now, against what was read: only the teeth that still stand as they
    // were read are written.
    const qint32 formatNow = row.integer(QStringLiteral("tooth_format"));
    Tanngardur::Skrift w;
    // The format bit is also written when the store has lost it since the read. Every other format
    // bit is kept as it stands in the store now.
    w.setjaSnid = s.setjaSnid || !(formatNow & kTannsnidNytt);
    w.nyttSnid = formatNow | kTannsnidNytt;
    QList<TannArekstur> conflicts;
    for (int k = 0; k < s.tennur.size(); ++k) {
        const int i = s.tennur.at(k);
        const TannFaersla now = TannFaersla::fraBaetum(row.bytes(toothFieldName(i)));
        // When a tooth's stored bytes moved since the read and it was changed here, it is a
        // conflict; both the raw bytes and their reading in the store's current format are kept.
        // When it was not changed here, it is simply left out of this write.
        if (now != g.geymt(i)) {
            if (g.breytt(i))
                conflicts.append({ i, now, Tanngardur::lesaGeymt(now, formatNow) });
            continue;
        }
        w.tennur.append(i);
        w.gogn.append(s.gogn.at(k));
    }
    // One conflict is enough to write nothing; the conflicts and a message go to the caller.
    if (!conflicts.isEmpty()) {
        if (arekstrar)
            *arekstrar = conflicts;
        if (villa)
            *villa = arekstrarTexti(conflicts);
        return false;
    }
    if (!row.edit(villa))
        return false;
    for (int k = 0; k < w.tennur.size(); ++k) {
        // Any failing step cancels the edit, so a partial set of fields is never posted.
        if (!row.setValue(toothFieldName(w.tennur.at(k)), w.gogn.at(k), villa)) {
            row.cancel();
            return false;
        }
    }
    if (w.setjaSnid && !row.setValue(QStringLiteral("tooth_format"), w.nyttSnid, villa)) {
        row.cancel();
        return false;
    }
    if (!row.post(villa)) {
        row.cancel();
        return false;
    }
    // Only the teeth actually written are recorded, so the ones left out stay pending.
    g.skrifad(w);
    return true;
}

bool skrifa_tanngard(const GagnaTenging &t, int punique, Tanngardur &g, QString *villa, QList<TannArekstur> *arekstrar)
{
    // With nothing to write, no lock is taken and no table is opened.
    if (g.breytingar().tomt())
        return true;
    if (!t.gild()) {
        if (villa)
            *villa = QStringLiteral("Gagnagrunnur er ekki opinn.");
        return false;
    }
    // A conflict writes nothing and is no failure of the unit: a unit of the caller's that this
    // one nests in goes on (a failed write gives the whole of it back).
    QList<TannArekstur> conflicts;
    const bool ok = UnitOfWork::run(
        t.lock(),
        [&] {
            Table tab(t.session, t.alias, kPatient);
            if (!openOnPatient(tab, punique, villa))
                return false;
            const bool written = skrifa_tanngard_opid(tab, g, villa, &conflicts);
            tab.close();
            // A conflict counts as success for the unit, so the unit is not rolled back; the
            // function's own result still reports false.
            return written || !conflicts.isEmpty();
        },
        true);
    if (arekstrar)
        *arekstrar = conflicts;
    // A generic message is given only when no step left one.
    if (!ok && villa && villa->isEmpty())
        *villa = QStringLiteral("Ekki tókst að vista tanngarð sjúklings nr. %1.").arg(punique);
    return ok && conflicts.isEmpty();
}

// ---- Older statuses ---------------------------------------------------------------------------------

bool geymaEldriStatus(
    const GagnaTenging &t, int punique, const std::array<TannFaersla, kTennur> &tennur, int dagur, QString *villa)
{
    if (!t.gild()) {
        if (villa)
            *villa = QStringLiteral("Gagnagrunnur er ekki opinn.");
        return false;
    }
    // The text is converted with toAnsi before the unit begins, and Size is that byte count.
    const QByteArray blob = toAnsi(eldriStatusTexti(tennur));
    return UnitOfWork::run(
        t.lock(),
        [&] {
            Table tab(t.session, t.alias, kFylgiSkj);
            if (!tab.open(villa) || !tab.append(villa))
                return false;
            // The chain stops at the first failing step, and then the new record is cancelled, so
            // no half-filled record is posted.
            const bool ok = tab.setValue(QStringLiteral("Uniq"), punique, villa)
                && tab.setValue(QStringLiteral("Type"), kSkjalTegundStatus, villa)
                && tab.setValue(QStringLiteral("Subtype"), 0, villa) && tab.setValue(QStringLiteral("Flags"), 0, villa)
                && tab.setValue(QStringLiteral("Lys"), QStringLiteral("Status ") + Day_text(dagur), villa)
                && tab.setValue(QStringLiteral("Dags"), dagur, villa)
                && tab.setValue(QStringLiteral("Size"), int(blob.size()), villa)
                && tab.setValue(QStringLiteral("Blob"), blob, villa)
                && tab.setValue(QStringLiteral("Skyring"), QStringLiteral("Status_") + Day_text_ddmmyyyy(dagur), villa)
                && tab.post(villa);
            if (!ok)
                tab.cancel();
            tab.close();
            return ok;
        },
        true);
}

QList<EldriStatus> eldriStatusListi(const GagnaTenging &t, int punique, QString *villa)
{
    QList<EldriStatus> list;
    if (!t.gild())
        return list;
    Table tab(t.session, t.alias, kFylgiSkj);
    tab.setReadOnly(true);
    // The uniqx index is ranged to this patient; records of any other type are skipped.
    tab.setIndexName(QStringLiteral("uniqx"));
    tab.setRange({ punique }, { punique });
    if (!tab.open(villa))
        return list;
    for (bool more = tab.first(); more && !tab.eof(); more = tab.next()) {
        if (tab.integer(QStringLiteral("Type")) != kSkjalTegundStatus)
            continue;
        list.append({ tab.integer(QStringLiteral("Ser")), tab.integer(QStringLiteral("Dags")),
            tab.text(QStringLiteral("Lys")) });
    }
    // On a read error the whole list is dropped. An invalid connection also gives an empty list,
    // but with no message.
    if (tab.failed()) {
        // A list read in part would hide older statuses.
        if (villa)
            *villa = tab.lastError();
        list.clear();
    }
    tab.close();
    return list;
}

std::optional<std::array<TannFaersla, kTennur>> lesaEldriStatusSkjal(const GagnaTenging &t, int ser, QString *villa)
{
    if (!t.gild())
        return std::nullopt;
    Table tab(t.session, t.alias, kFylgiSkj);
    tab.setReadOnly(true);
    if (!tab.open(villa))
        return std::nullopt;
    // The record is found by its Ser value. The result is nullopt when the connection is invalid,
    // the table fails to open or the record is missing.
    if (!tab.locate(QStringLiteral("Ser"), ser, villa)) {
        if (villa && !tab.failed())
            *villa = QStringLiteral("Skjalið fannst ekki.");
        tab.close();
        return std::nullopt;
    }
    const QByteArray blob = tab.bytes(QStringLiteral("Blob"));
    tab.close();
    // The blob is decoded with fromAnsi before it is parsed.
    return lesaEldriStatus(fromAnsi(blob));
}

void installToothTexts()
{
    setToothTextHook([](int value) { return tann_int2str(value); });
    // Only the low 8 bits of the surface bits are passed on.
    setSurfacesTextHook([](int bits) { return fletir_texti(quint8(bits & 0xFF)); });
}

} // namespace glimra
