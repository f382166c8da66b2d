/*
 * Converts tooth records between their stored bytes, their surface states and their DMF class, and
 * keeps a status of every tooth in three copies: the raw stored bytes, a snapshot taken when they
 * were read or written, and the working copy the chart edits. A change is detected by comparing
 * the working copy with the snapshot, and breytingar collects the changes for writing. skrifad
 * must then be called with the same Skrift so that later comparisons start from what was written.
 * The older text form is handled at the end.
 */
#include "chart/tooth/toothmodel.h"

#include <QStringView>

namespace glimra {

TannFaersla TannFaersla::fraBaetum(const QByteArray &field)
{
    TannFaersla t;
    // A shorter field leaves the remaining bytes 0, and a longer one is cut to kTannBaeti bytes.
    const int n = qMin<int>(field.size(), kTannBaeti);
    for (int i = 0; i < n; ++i)
        t.b[i] = quint8(field.at(i));
    return t;
}

QByteArray TannFaersla::baeti() const { return QByteArray(reinterpret_cast<const char *>(b.data()), kTannBaeti); }

int TannFaersla::flotur(int place) const
{
    // Places 0-4 use the low nibble of their own byte. The C and R strips use the high nibbles of
    // bytes 3 and 4, so for b[3] = 0x52, place 3 reads 2 and C reads 5.
    if (place >= 0 && place <= 4)
        return b[place] & 0x0F;
    if (place == StadurC)
        return b[3] >> 4;
    if (place == StadurR)
        return b[4] >> 4;
    return 0;
}

void TannFaersla::setFlotur(int place, int state)
{
    // Only the low 4 bits of state are kept, and the other nibble of the byte is preserved. Any
    // place other than 0-4, C or R is ignored.
    const quint8 s = quint8(state & 0x0F);
    if (place >= 0 && place <= 4)
        b[place] = quint8((b[place] & 0xF0) | s);
    else if (place == StadurC)
        b[3] = quint8((b[3] & 0x0F) | (s << 4));
    else if (place == StadurR)
        b[4] = quint8((b[4] & 0x0F) | (s << 4));
}

int reiknaDmf(const TannFaersla &t)
{
    const int code = t.stada();
    if (code == StadaEngin) {
        bool caries = false, filled = false;
        // Only places 0-4 count here; the C and R strips never affect the class. Caries on any
        // surface wins over a filling.
        for (int p = 0; p <= 4; ++p) {
            const int s = t.flotur(p);
            if (s == FlotSkemmd)
                caries = true;
            else if (s != FlotHeil && s != FlotSkoru)
                filled = true;
        }
        return caries ? DmfD : (filled ? DmfF : DmfEkkert);
    }
    // 31 (extracted) is a missing tooth; the other codes from 20 up have no action that sets them
    if (code == StadaOkomin || (code >= 20 && code <= 127 && code != StadaDregin))
        return DmfEkkert;
    // Codes above 127 also reach the default and count as missing.
    switch (code) {
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
    case 15:
    case 16:
        return DmfF;
    default:
        return DmfM; // 1, 7, 8, 13, 14, 17, 18, 19, 31
    }
}

int TannFaersla::reiknadDmf() const { return reiknaDmf(*this); }

bool TannFaersla::tilstadar() const
{
    switch (stada()) {
    case 1:
    case 2:
    case 7:
    case 8:
    case 13:
    case 14:
    case 17:
    case 18:
    case 19:
    case 31:
        return false;
    default:
        // For a code not listed above, the tooth is present unless its stored DMF class is
        // missing.
        return dmf() != DmfM;
    }
}

bool TannFaersla::skorufyllt() const
{
    for (int p = 0; p <= 4; ++p)
        if (flotur(p) == FlotSkoru)
            return true;
    return false;
}

void TannFaersla::gomulUppsetning()
{
    // The whole byte is cleared, including the high nibble that holds the C or R strip. For
    // example, b[3] = 0x21 (33) becomes 0.
    for (int p = 0; p <= 4; ++p)
        if (b[p] > 8)
            b[p] = 0;
}

// ---- DMF table ---------------------------------------------------------------------------

QList<QStringList> DmfTalning::tafla() const
{
    auto row = [](const QString &head, const DmfTolur &t) {
        return QStringList { head, QString::number(t.D), QString::number(t.M), QString::number(t.F),
            QString::number(t.dmf()) };
    };
    return { QStringList { QStringLiteral("DMF"), QStringLiteral("D"), QStringLiteral("M"), QStringLiteral("F"),
                 QStringLiteral("DMF") },
        row(QStringLiteral("Full."), full), row(QStringLiteral("Barn"), barn) };
}

QString dmfVilluTexti(int value) { return QStringLiteral("Villa: DMF=") + QString::number(value); }

// ---- The status in memory ------------------------------------------------------------------

Tanngardur::Tanngardur() = default;

void Tanngardur::hreinsa()
{
    m_tennur.fill(TannFaersla {});
    m_lesid = m_tennur;
    m_geymt = m_tennur;
    m_format = kTannsnidNytt;
}

TannFaersla Tanngardur::lesaGeymt(const TannFaersla &stored, qint32 toothFormat)
{
    TannFaersla t = stored;
    // The layout conversion runs only on records read without the new-format flag. The DMF class
    // is recomputed in every case.
    if (!(toothFormat & kTannsnidNytt))
        t.gomulUppsetning();
    t.uppfaeraDmf();
    return t;
}

void Tanngardur::lesa(const QList<QByteArray> &fields, qint32 toothFormat)
{
    m_format = toothFormat;
    for (int i = 0; i < kTennur; ++i) {
        // Missing fields give all-zero records. m_geymt keeps the bytes exactly as stored,
        // unconverted, while the working copy and the snapshot get the converted form.
        const TannFaersla stored = TannFaersla::fraBaetum(i < fields.size() ? fields.at(i) : QByteArray());
        m_geymt[i] = stored;
        m_tennur[i] = lesaGeymt(stored, toothFormat);
        m_lesid[i] = m_tennur[i];
    }
}

bool Tanngardur::breytt(int i) const { return erTannvisir(i) && m_tennur[i] != m_lesid[i]; }

const TannFaersla &Tanngardur::geymt(int i) const
{
    static const TannFaersla none;
    return erTannvisir(i) ? m_geymt[i] : none;
}

void Tanngardur::takaVidGeymdu(int i, const TannFaersla &stored, const TannFaersla &lesid)
{
    if (!erTannvisir(i))
        return;
    m_geymt[i] = stored;
    m_lesid[i] = lesid;
    // The stored version replaces the working copy, discarding any edit to this tooth.
    m_tennur[i] = lesid;
}

void Tanngardur::haldaMinu(int i, const TannFaersla &stored, const TannFaersla &lesid)
{
    if (!erTannvisir(i))
        return;
    // The working copy is kept, so that after this call breytt compares the edit with the newly
    // read version.
    m_geymt[i] = stored;
    m_lesid[i] = lesid;
}

const TannFaersla &Tanngardur::tonn(int i) const
{
    static const TannFaersla none;
    return erTannvisir(i) ? m_tennur[i] : none;
}

void Tanngardur::setTonn(int i, const TannFaersla &t)
{
    if (!erTannvisir(i))
        return;
    m_tennur[i] = t;
    // The DMF class is recomputed on every set, so callers need not keep it in step.
    m_tennur[i].uppfaeraDmf();
}

Tanngardur::Skrift Tanngardur::breytingar() const
{
    Skrift s;
    const bool oldLayout = !(m_format & kTannsnidNytt);
    for (int i = 0; i < kTennur; ++i) {
        bool write = m_tennur[i] != m_lesid[i];
        // In the old layout, a tooth whose stored bytes the conversion would alter is written too,
        // even if it was not edited. This puts the converted form into storage before the format
        // is switched to the new one.
        if (!write && oldLayout) {
            TannFaersla converted = m_geymt[i];
            converted.gomulUppsetning();
            write = converted != m_geymt[i];
        }
        if (write) {
            s.tennur.append(i);
            s.gogn.append(m_tennur[i].baeti());
        }
    }
    s.setjaSnid = oldLayout;
    s.nyttSnid = m_format | kTannsnidNytt;
    return s;
}

void Tanngardur::skrifad(const Skrift &s)
{
    for (int k = 0; k < s.tennur.size(); ++k) {
        const int i = s.tennur.at(k);
        // The snapshot becomes the written bytes, and the working copy is left unchanged, so
        // breytt turns false for these teeth unless they were edited again.
        m_geymt[i] = TannFaersla::fraBaetum(s.gogn.at(k));
        m_lesid[i] = m_geymt[i];
    }
    if (s.setjaSnid)
        m_format = s.nyttSnid;
}

DmfTalning Tanngardur::update_DMF() const
{
    DmfTalning c;
    for (int i = 0; i < kTennur; ++i) {
        const TannFaersla &t = m_tennur[i];
        DmfTolur &d = erFullordinsTonn(i) ? c.full : c.barn;
        switch (t.dmf()) {
        case DmfEkkert:
            break;
        case DmfF:
            ++d.F;
            break;
        case DmfM:
            ++d.M;
            break;
        case DmfD:
            ++d.D;
            break;
        default:
            // Any class other than the four known values is collected in villur instead of being
            // counted.
            c.villur.append(t.dmf());
            break;
        }
        if (t.tilstadar())
            ++d.tilstadar;
        if (t.skorufyllt())
            ++d.skorufylltar;
    }
    return c;
}

// ---- Older status text ----------------------------------------------------------------------

QString eldriStatusTexti(const std::array<TannFaersla, kTennur> &tennur)
{
    // Version 1 has bit 0 set, so lesaEldriStatus reads this text back without the old-layout
    // conversion.
    QString s = QStringLiteral("V:1\r\n");
    for (int i = 0; i < kTennur; ++i) {
        s += QStringLiteral("T:") + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        for (int k = 0; k < kTannBaeti; ++k)
            s += QLatin1Char(':') + QString::number(tennur[i].b[k]);
        s += QStringLiteral("\r\n");
    }
    return s;
}

std::array<TannFaersla, kTennur> lesaEldriStatus(const QString &text)
{
    std::array<TannFaersla, kTennur> teeth {};
    int version = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting on '\n' and then trimming also removes the '\r' of each line ending.
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1String("V:"))) {
            bool ok = false;
            const int v = line.mid(2).trimmed().toInt(&ok);
            version = ok ? v : 0;
        } else if (line.startsWith(QLatin1String("T:"))) {
            const QStringList parts = line.mid(2).split(QLatin1Char(':'));
            bool ok = false;
            const int i = parts.value(0).trimmed().toInt(&ok);
            // Lines with a bad or out-of-range tooth index are skipped. A later line for the same
            // tooth replaces an earlier one.
            if (!ok || i < 0 || i >= kTennur)
                continue;
            TannFaersla t;
            for (int k = 0; k < kTannBaeti; ++k) {
                bool vok = false;
                const int v = parts.value(k + 1).trimmed().toInt(&vok);
                // A missing, non-numeric or out-of-range byte becomes 0.
                t.b[k] = quint8(vok && v >= 0 && v <= 255 ? v : 0);
            }
            teeth[i] = t;
        }
    }
    // The conversion runs after all lines are read, so a V line anywhere in the text decides it
    // for every tooth. Text without a V line converts every tooth.
    for (TannFaersla &t : teeth) {
        if (!(version & 1))
            t.gomulUppsetning();
        t.uppfaeraDmf();
    }
    return teeth;
}

} // namespace glimra
