#pragma once
// The tooth status of a patient: 52 tooth records of 11 bytes, their derived DMF class, the
// DMF counts of the permanent and primary dentition, the change tracking that decides which
// tooth fields a write touches, and the text form of an older (stored) status.
//
// Byte layout of one tooth record:
//   0-4  surfaces M, O, D, L, B: low nibble the surface state (0 sound, 1 caries, 2 composite,
//        3 amalgam, 4 cement, 5 gold, 6 porcelain, 7 glass ionomer, 8 fissure sealant);
//        byte 3's high nibble the C surface, byte 4's high nibble the R surface
//   5-7  roots 1-3: bit 0 missing, bit 1 post, bits 2-3 post material (0 gold, 1 AgPd,
//        2 titanium, 3 steel), bit 4 filled
//   8    DMF class, derived: 0 none, 1 F, 2 M, 4 D
//   9    whole-tooth state: bits 0-6 the state code, bit 7 implant
//   10   marker 0-12
//
// Every byte value 0-255 is kept as it is, so that a tooth read and not changed is written
// back (if at all) bit for bit; the accessors give a defined reading of values outside the
// known ranges (an unknown state code counts as class 0, a marker above 12 reads as none).
#include "chart/tooth/toothtext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace glimra {

constexpr int kTannBaeti = 11; // bytes of a tooth record

// Places of a tooth that the surface and root editors address (0-4 surfaces, 5-7 roots,
// 11 the cervical C and 12 the R surface; 8-10 are not used).
enum TannStadur {
    StadurM = 0,
    StadurO = 1,
    StadurD = 2,
    StadurL = 3,
    StadurB = 4,
    StadurRot1 = 5,
    StadurRot2 = 6,
    StadurRot3 = 7,
    StadurC = 11,
    StadurR = 12
};

// Surface states.
enum FlatarStada {
    FlotHeil = 0,
    FlotSkemmd = 1,
    FlotComposit = 2,
    FlotSilfur = 3,
    FlotSement = 4,
    FlotGull = 5,
    FlotPostulin = 6,
    FlotGlerjonomer = 7,
    FlotSkoru = 8
};

// Whole-tooth state codes (byte 9 bits 0-6).
enum TannStada {
    StadaEngin = 0,
    StadaTapud = 1,
    StadaOkomin = 2,
    StadaGullKrona = 3,
    StadaGullFacetta = 4,
    StadaKrona34 = 5,
    StadaKrona45 = 6,
    StadaGullPontic = 7,
    StadaGullSviflidur = 8,
    StadaJacket = 9,
    StadaPostMalm = 10,
    StadaAgPdKrona = 11,
    StadaAgPdFacetta = 12,
    StadaAgPdPontic = 13,
    StadaAgPdSviflidur = 14,
    StadaPlastkrona = 15,
    StadaStalkrona = 16,
    StadaAetibru = 17,
    StadaGomurPlast = 18,
    StadaGomurPostulin = 19,
    StadaDregin = 31,
};

// Root byte bits.
enum RotBiti : quint8 { RotVantar = 0x01, RotStifti = 0x02, RotEfniMaski = 0x0C, RotFyllt = 0x10 };
enum StiftisEfni { EfniGull = 0, EfniAgPd = 1, EfniTitan = 2, EfniStal = 3 };

// DMF classes (byte 8).
enum DmfFlokkur { DmfEkkert = 0, DmfF = 1, DmfM = 2, DmfD = 4 };

// One tooth record, 11 raw bytes.
struct TannFaersla {
    std::array<quint8, kTannBaeti> b {};

    // The record from a stored field: a short or empty field reads with zeros for the bytes it
    // lacks, a longer one keeps its first 11 bytes.
    static TannFaersla fraBaetum(const QByteArray &field);
    QByteArray baeti() const;

    // State of a place 0-4, 11 or 12 (other places give 0).
    int flotur(int place) const;
    // Sets the state (0-15) of a place 0-4, 11 or 12; other places are ignored.
    void setFlotur(int place, int state);
    // Root byte of root 0-2.
    quint8 rot(int root) const { return (root >= 0 && root < 3) ? b[5 + root] : 0; }
    void setRot(int root, quint8 value)
    {
        if (root >= 0 && root < 3)
            b[5 + root] = value;
    }
    static bool rotVantar(quint8 r) { return r & RotVantar; }
    static bool rotStifti(quint8 r) { return r & RotStifti; }
    static int rotEfni(quint8 r) { return (r & RotEfniMaski) >> 2; }
    static bool rotFyllt(quint8 r) { return r & RotFyllt; }

    int dmf() const { return b[8]; }
    int stada() const { return b[9] & 0x7F; } // whole-tooth state code
    bool implant() const { return b[9] & 0x80; }
    void setStada(int code) { b[9] = quint8((b[9] & 0x80) | (code & 0x7F)); }
    void setImplant(bool on) { b[9] = quint8(on ? (b[9] | 0x80) : (b[9] & 0x7F)); }
    // Marker 1-12, 0 for none (a stored value above 12 reads as none).
    int merki() const { return b[10] <= 12 ? b[10] : 0; }
    void setMerki(int m) { b[10] = quint8(m >= 0 && m <= 12 ? m : 0); }

    // The DMF class the bytes give (see reiknaDmf).
    int reiknadDmf() const;
    // Recomputes byte 8 from the other bytes.
    void uppfaeraDmf() { b[8] = quint8(reiknadDmf()); }
    // The tooth is present unless its state is a lost, missing or replaced tooth or its class M.
    bool tilstadar() const;
    // At least one of surfaces 0-4 holds a fissure sealant.
    bool skorufyllt() const;

    // The old-layout rule: every surface byte 0-4 above 8 reads as 0.
    void gomulUppsetning();

    bool operator==(const TannFaersla &o) const { return b == o.b; }
    bool operator!=(const TannFaersla &o) const { return b != o.b; }
};

// The DMF class of a whole-tooth state code and the five surface states.
int reiknaDmf(const TannFaersla &t);

// DMF counts of one dentition.
struct DmfTolur {
    int tilstadar = 0; // teeth present
    int D = 0;
    int M = 0;
    int F = 0;
    int skorufylltar = 0; // teeth with a sealed surface
    int dmf() const { return D + M + F; }
};

struct DmfTalning {
    DmfTolur full; // permanent teeth 0-31
    DmfTolur barn; // primary teeth 32-51
    // Classes met that are not 0, 1, 2 or 4, one entry per tooth (for "Villa: DMF=" + value).
    QList<int> villur;
    // The 5 × 3 DMF table: row 0 "DMF", "D", "M", "F", "DMF"; rows 1 "Full." and 2 "Barn".
    QList<QStringList> tafla() const;
};

// The tooth_format bit that says the status was written in the present layout.
constexpr qint32 kTannsnidNytt = 0x1;

// The 52 teeth of a patient in memory, with the bytes last read or written of each, so that a
// write touches only the teeth that differ.
class Tanngardur {
public:
    Tanngardur();

    // Fills the status from the 52 stored tooth fields (missing fields read as empty) and the
    // record's tooth_format; applies the old-layout rule when bit 0 is clear and derives the DMF
    // class of every tooth. What was stored is remembered as the last read.
    void lesa(const QList<QByteArray> &fields, qint32 toothFormat);
    // An empty status (no patient): all zero, nothing to write.
    void hreinsa();

    const TannFaersla &tonn(int i) const;
    // Replaces tooth i and recomputes its DMF class. Indexes outside 0-51 are ignored.
    void setTonn(int i, const TannFaersla &t);
    // The whole status as 52 records.
    const std::array<TannFaersla, kTennur> &tennur() const { return m_tennur; }

    // What a write must do.
    struct Skrift {
        QList<int> tennur; // tooth indexes whose field is written
        QList<QByteArray> gogn; // their 11 bytes, same order
        bool setjaSnid = false; // tooth_format bit 0 must be set
        qint32 nyttSnid = 0; // the tooth_format to write when setjaSnid
        bool tomt() const { return tennur.isEmpty() && !setjaSnid; }
    };
    // The fields that differ from what was last read or written, and the format bit. A tooth
    // that the old-layout rule changed on reading is included (its stored bytes would read
    // differently once the format bit is set); a tooth whose only difference from the stored
    // bytes is a recomputed DMF class or a padded short field is not.
    Skrift breytingar() const;
    // Records that the write of breytingar() went through.
    void skrifad(const Skrift &s);

    // The person changed tooth i since it was last read or written (the bytes after the
    // old-layout rule and the DMF class differ).
    bool breytt(int i) const;
    // The bytes of tooth i as they stood in the store when last read or written.
    const TannFaersla &geymt(int i) const;
    // Another workstation wrote tooth i meanwhile (stored: its bytes now, lesid: as they read).
    // takaVidGeymdu takes that tooth and drops the change made here; haldaMinu keeps the change
    // made here, to be written over it.
    void takaVidGeymdu(int i, const TannFaersla &stored, const TannFaersla &lesid);
    void haldaMinu(int i, const TannFaersla &stored, const TannFaersla &lesid);
    // The bytes a stored field reads as, in the layout of the given tooth_format.
    static TannFaersla lesaGeymt(const TannFaersla &stored, qint32 toothFormat);

    // Counts both dentitions from the DMF class in byte 8 (update_DMF).
    DmfTalning update_DMF() const;

    qint32 toothFormat() const { return m_format; }

private:
    std::array<TannFaersla, kTennur> m_tennur {};
    // The bytes as decoded on reading (after the old-layout rule and DMF derivation): a tooth
    // differs from these only when it was changed.
    std::array<TannFaersla, kTennur> m_lesid {};
    // The bytes as they stand in the store (padded to 11), for the format conversion.
    std::array<TannFaersla, kTennur> m_geymt {};
    qint32 m_format = kTannsnidNytt;
};

// ---- Older status as text ----------------------------------------------------------------
// "V:1" CR LF, then one line per tooth "T:" + two-digit index + ":" + each byte, CR LF.
QString eldriStatusTexti(const std::array<TannFaersla, kTennur> &tennur);
// Reads such a text: "V:" n gives the version, "T:" i ":" values fills tooth i (i above 51 and
// unreadable lines are skipped; missing or unreadable values and values outside 0-255 read 0).
// With version bit 0 clear the old-layout rule applies. DMF classes are derived.
std::array<TannFaersla, kTennur> lesaEldriStatus(const QString &text);

// "Villa: DMF=" + value.
QString dmfVilluTexti(int value);

} // namespace glimra
