/*
 * Holds the open patient's tooth status in memory from opening to closing and writes it through
 * the tooth store. opna reads the teeth, then lesaBid puts back changes kept in the pending file.
 * skrifa tries skrifaMedSpurningum, which asks about conflicting teeth and retries; on failure
 * geymaBid keeps the changes in a per-patient file. loka writes and then calls gleyma. Listeners
 * registered with hlusta are told through breytt; the program-wide instance and the saga tannar
 * hook live in function-local statics.
 */
#include "chart/tooth/opentanngardur.h"

#include "chart/tooth/toothactions.h"
#include "foundation/eventlog.h"
#include "foundation/seams.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace glimra {

namespace {

const QString kKept = QStringLiteral("Breytingarnar eru geymdar á þessari vinnustöð og verða vistaðar næst þegar "
                                     "sjúklingurinn er opnaður.");

// Builds "K:ii:b0:...": the kind letter, the tooth index padded to two digits, then each of the
// kTannBaeti bytes in decimal. For example, kind 'T' and index 5 give "T:05:" followed by the
// bytes.
QString tannLina(char kind, int i, const TannFaersla &t)
{
    QString s = QLatin1Char(kind) + QStringLiteral(":%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int k = 0; k < kTannBaeti; ++k)
        s += QLatin1Char(':') + QString::number(t.b[size_t(k)]);
    return s;
}

// "T:ii:b0:...:b10" back; false for a line that is not whole.
bool lesaTannLinu(const QString &line, int *i, TannFaersla *t)
{
    // Skips the two-character kind prefix. A whole line has the index plus one field per byte, so
    // any other count is refused.
    const QStringList parts = line.mid(2).split(QLatin1Char(':'));
    if (parts.size() != kTannBaeti + 1)
        return false;
    bool ok = false;
    *i = parts.at(0).toInt(&ok);
    // The index must be a number that erTannvisir accepts.
    if (!ok || !erTannvisir(*i))
        return false;
    for (int k = 0; k < kTannBaeti; ++k) {
        const int v = parts.at(k + 1).toInt(&ok);
        // Each byte must parse and lie in 0..255, or the whole line is refused; t may already hold
        // some of the bytes by then.
        if (!ok || v < 0 || v > 255)
            return false;
        t->b[size_t(k)] = quint8(v);
    }
    return true;
}

} // namespace

QString OpinnTanngardur::bidskra(int punique) const
{
    // An empty folder gives an empty path, which the callers take to mean the changes are kept in
    // memory only.
    if (m_bidmappa.isEmpty())
        return QString();
    return QDir(m_bidmappa).filePath(QStringLiteral("Tanngardur_%1.txt").arg(punique));
}

bool OpinnTanngardur::opna(const GagnaTenging &t, int punique, QString *villa)
{
    // Changes still held for the current patient are written before reading; the result is ignored
    // here, since a failed skrifa keeps them in that patient's pending file.
    if (opinn() && !m_gardur.breytingar().tomt())
        skrifa(t, nullptr); // kept in the pending file if it fails, and put back below
    QString error;
    if (!lesa_tanngard(t, punique, m_gardur, &error)) {
        // After a failed read nothing is held, so opinn() is false and nothing will be written for
        // this patient.
        gleyma();
        if (villa)
            *villa = error;
        return false;
    }
    m_punique = punique;
    m_lesid = true;
    // This must follow setting m_punique, because lesaBid finds the file and checks the P line by
    // it.
    lesaBid();
    return true;
}

void OpinnTanngardur::lesaBid()
{
    const QString path = bidskra(m_punique);
    QFile f(path);
    // With no folder, no file, or a file that cannot be opened, there is nothing to put back.
    if (path.isEmpty() || !f.exists() || !f.open(QIODevice::ReadOnly))
        return;
    // mine gathers the kept tooth values (T lines) and base gathers the stored values they were
    // made over (G lines); lines that do not parse are skipped.
    std::map<int, TannFaersla> mine, base;
    bool samePatient = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        int i = -1;
        TannFaersla tooth;
        if (line.startsWith(QLatin1String("P:")))
            samePatient = line.mid(2).toInt() == m_punique;
        else if (line.startsWith(QLatin1String("T:")) && lesaTannLinu(line, &i, &tooth))
            mine[i] = tooth;
        else if (line.startsWith(QLatin1String("G:")) && lesaTannLinu(line, &i, &tooth))
            base[i] = tooth;
    }
    // A file whose P line names another patient, or that has no P line, is ignored.
    if (!samePatient)
        return;
    for (const auto &[i, tooth] : mine) {
        // A kept tooth that already equals what was just read needs nothing.
        if (tooth == m_gardur.tonn(i))
            continue;
        const auto b = base.find(i);
        // When there is no base, or the stored value now differs from the base, the tooth was
        // changed elsewhere, so the user is asked before the kept value replaces it.
        if (b == base.end() || b->second != m_gardur.geymt(i)) {
            const QString q = QStringLiteral("Breyting á tönn %1 sem ekki tókst að vista síðast er geymd á þessari "
                                             "vinnustöð, en tönninni hefur síðan verið breytt á annarri vinnustöð.\r\n"
                                             "Viltu skrá breytinguna sem geymd var hér yfir hana?")
                                  .arg(tann_int2str(i));
            if (!Ask_yes_no(q, MsgKind::Warning))
                continue;
        }
        m_gardur.setTonn(i, tooth);
    }
}

bool OpinnTanngardur::geymaBid(QString *villa) const
{
    const QString path = bidskra(m_punique);
    if (path.isEmpty()) {
        if (villa)
            *villa = QStringLiteral("Engin mappa er til að geyma þær í.");
        return false;
    }
    // The file holds a version line and the patient line, then for every changed tooth its current
    // value (T) and the stored value it was changed from (G).
    QStringList lines { QStringLiteral("V:1"), QStringLiteral("P:%1").arg(m_punique) };
    for (int i = 0; i < kTennur; ++i)
        if (m_gardur.breytt(i))
            lines << tannLina('T', i, m_gardur.tonn(i)) << tannLina('G', i, m_gardur.geymt(i));
    // Only the two header lines means nothing changed, so any old pending file is removed, and
    // that counts as success.
    if (lines.size() == 2) {
        eydaBid();
        return true;
    }
    QDir().mkpath(m_bidmappa);
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous pending
    // file whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (villa)
            *villa = f.errorString();
        return false;
    }
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    if (!f.commit()) {
        if (villa)
            *villa = f.errorString();
        return false;
    }
    return true;
}

void OpinnTanngardur::eydaBid() const
{
    const QString path = bidskra(m_punique);
    if (!path.isEmpty() && QFile::exists(path))
        QFile::remove(path);
}

bool OpinnTanngardur::skrifaMedSpurningum(const GagnaTenging &t, QString *villa)
{
    // There are at most five rounds. Each round that reports conflicts asks about every
    // conflicting tooth and then writes again. A failure without conflicts ends at once with the
    // store's error.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QList<TannArekstur> conflicts;
        QString error;
        if (skrifa_tanngard(t, m_punique, m_gardur, &error, &conflicts))
            return true;
        if (conflicts.isEmpty()) {
            if (villa)
                *villa = error;
            return false;
        }
        for (const TannArekstur &c : conflicts) {
            const QString q = QStringLiteral("Tönn %1 var breytt á annarri vinnustöð eftir að sjúklingurinn var "
                                             "opnaður hér.\r\nViltu skrá breytinguna sem gerð var hér yfir hana?\r\n"
                                             "Veldu „Nei“ til að halda breytingunni frá hinni vinnustöðinni.")
                                  .arg(tann_int2str(c.tonn));
            if (Ask_yes_no(q, MsgKind::Warning)) {
                // Yes keeps the local value over the newly stored one. No takes the stored value
                // and tells the listeners that this tooth changed.
                m_gardur.haldaMinu(c.tonn, c.geymt, c.lesid);
            } else {
                m_gardur.takaVidGeymdu(c.tonn, c.geymt, c.lesid);
                breytt(c.tonn);
            }
        }
    }
    // Reached only when all five rounds still met conflicts.
    if (villa)
        *villa = QStringLiteral("Tönnum sjúklingsins var breytt aftur og aftur á annarri vinnustöð á meðan.");
    return false;
}

bool OpinnTanngardur::skrifa(const GagnaTenging &t, QString *villa)
{
    // With nothing held there is nothing to write, and that counts as success.
    if (!opinn())
        return true;
    QString error;
    if (skrifaMedSpurningum(t, &error)) {
        // After a successful write the pending file is stale, so it is removed.
        eydaBid();
        return true;
    }
    QString keepError;
    // On failure the changes go to the pending file, and the message says whether keeping them
    // worked.
    const bool kept = geymaBid(&keepError);
    if (villa)
        *villa = QStringLiteral("Ekki tókst að vista tanngarð sjúklingsins: ") + error + QStringLiteral("\r\n")
            + (kept ? kKept
                    : QStringLiteral("Ekki tókst heldur að geyma breytingarnar á þessari vinnustöð (%1); þær eru "
                                     "aðeins í minni á meðan sjúklingurinn er opinn.")
                          .arg(keepError));
    return false;
}

bool OpinnTanngardur::loka(const GagnaTenging &t, QString *villa)
{
    const bool ok = skrifa(t, villa);
    // The patient is let go whether or not the write succeeded; unwritten changes survive only if
    // geymaBid kept them.
    gleyma();
    return ok;
}

void OpinnTanngardur::gleyma()
{
    m_punique = -1;
    m_lesid = false;
    m_gardur.hreinsa();
}

void OpinnTanngardur::lesaAftur(const GagnaTenging &t, int punique)
{
    if (!opinn() || m_punique != punique)
        return;
    QString error;
    // opna writes the held changes first and then reads anew. If the read fails, opna has already
    // let the teeth go and the failure is only logged.
    if (!opna(t, punique, &error))
        Log_event(QStringLiteral("Tannstaða"),
            QStringLiteral("Ekki tókst að lesa tannstöðu sjúklings %1 aftur: %2").arg(punique).arg(error));
    // Listeners get -1, meaning any tooth may have changed, whether the read succeeded or not.
    breytt(-1);
}

int OpinnTanngardur::hlusta(Hlustandi h)
{
    // Ids start at 1 and only grow, so an id is never reused.
    const int id = m_naestiHlustandi++;
    m_hlustendur[id] = std::move(h);
    return id;
}

void OpinnTanngardur::haettaAdHlusta(int id) { m_hlustendur.erase(id); }

void OpinnTanngardur::breytt(int tooth)
{
    // A copy: a listener may stop listening while it is told.
    const auto listeners = m_hlustendur;
    // Empty listener functions are skipped.
    for (const auto &[id, h] : listeners)
        if (h)
            h(tooth);
}

OpinnTanngardur &opinnTanngardur()
{
    // Created on first use and shared by the whole program.
    static OpinnTanngardur open;
    return open;
}

namespace {
SagaTannar &sagaTannarKrokur()
{
    // Empty until setSagaTannar stores the card's hook.
    static SagaTannar hook;
    return hook;
}
} // namespace

void setSagaTannar(SagaTannar hook) { sagaTannarKrokur() = std::move(hook); }
const SagaTannar &sagaTannar() { return sagaTannarKrokur(); }

} // namespace glimra
