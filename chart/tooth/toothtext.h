#pragma once
// Tooth numbering and the texts of teeth, areas and surfaces.
//
// A tooth value is one byte: 0-31 the permanent teeth and 32-51 the primary teeth in FDI order
// (index 0 = tooth 11 … 7 = 18, 8 = 21 …, 16 = 31 …, 24 = 41 …, 32 = 51 …, 47 = 85), 60-69 the
// whole-mouth and jaw codes "00"-"09", 70-77 the quadrant codes "10"-"80", 91-94 "1x"-"4x", and
// 255 no tooth. The same byte sits in bits 16-23 of a card line's flags.
//
// A surfaces bit set is the other byte of a card line (bits 24-31): bit 0 M, 1 O, 2 D, 3 L, 4 B,
// 5 C, 6 R; with bit 7 set (root mode) bits 0-2 name the roots 1-3 instead.
//
// These are pure functions with no state; both the card and the chart use them.
#include <QString>
#include <QtGlobal>

namespace glimra {

constexpr int kTennur = 52; // teeth in the status: 32 permanent and 20 primary
constexpr int kFullordinsTennur = 32;
constexpr int kEnginTonn = 255; // tooth value "no tooth"

// Bits of the surfaces bit set.
enum FlotBiti : quint8 {
    FlotM = 0x01,
    FlotO = 0x02,
    FlotD = 0x04,
    FlotL = 0x08,
    FlotB = 0x10,
    FlotC = 0x20,
    FlotR = 0x40,
    FlotRotarhamur = 0x80,
};

// The display text of a tooth value ("11" … "85", "00" … "09", "10" … "80", "1x" … "4x");
// empty for 255 and for values that no text stands for (78-90 keep the arithmetic form).
QString tann_int2str(int value);

// The tooth value of a text, or -1 when the text fails the tooth-text test with areas allowed.
int tann_str2int(const QString &text);

// The tooth-text test: a single permanent tooth 11-48 or primary tooth 51-85 passes always;
// "1x"-"4x" pass always; the area codes "0"-"9", "00"-"09" and "10", "20" … (whole mouth, jaws,
// quadrants) pass only when areas is true. Empty, negative and non-numeric texts fail.
bool Tann_is_logleg(const QString &text, bool areas);
// The strict test: one valid tooth (the test with areas false).
inline bool Tann_is_logleg_strangt(const QString &text) { return Tann_is_logleg(text, false); }

// Tooth index helpers (index 0-51).
bool erTannvisir(int index); // 0-51
bool erFullordinsTonn(int index); // 0-31 ("Full.")
bool erBarnatonn(int index); // 32-51 ("Barn")
bool erEfriGomur(int index); // 0-15 and 32-41
// The number of roots the tooth is drawn with (1, 2 or 3); 0 for an index outside 0-51.
int rotaFjoldi(int index);

// The text of a surfaces bit set: in root mode "r" followed by M, O, D for bits 0-2; otherwise
// the letters of bits 0-4 in the order M, O, D, L, B, then C and R for bits 5 and 6.
QString fletir_texti(quint8 bits);
// A surfaces text back to its bit set: "r" anywhere sets bits 7 and 6, each of the letters
// M O D L B C R (either case) sets its bit, other characters are skipped.
quint8 fletir_bitar(const QString &text);
// The text of a single root 0-2 on its own: "rM", "rO", "rD"; empty otherwise.
QString rot_texti(int root);

} // namespace glimra
