/*
 * Converts between tooth values and their texts, and between surface bit sets and surface letters,
 * and answers index questions (jaw, permanent or primary, root count) for the tooth indexes 0-51.
 * tann_str2int runs the tooth-text test first and only then does its arithmetic, so its formulas
 * only see texts that passed. tann_int2str reverses it over the ranges the test admits. Every
 * function here is stateless.
 */
#include "chart/tooth/toothtext.h"

namespace glimra {

// Each range has its own arithmetic. 0-31 give quadrant v/8+1 and tooth v%8+1 (5 → "16", 31 →
// "48"). 32-51 are shifted by 12 so they count in fives from quadrant 5 (32 → b 20 → "51", 51 → b
// 39 → "85"). 70-90 are scaled by ten (70 → "10", 77 → "80").
QString tann_int2str(int v)
{
    if (v >= 0 && v <= 31)
        return QString::number(v / 8 + 1) + QString::number(v % 8 + 1);
    if (v >= 32 && v <= 59) {
        const int b = v - 12;
        return QString::number(b / 5 + 1) + QString::number(b % 5 + 1);
    }
    if (v >= 60 && v <= 69)
        return QStringLiteral("0") + QString::number(v % 10);
    if (v >= 70 && v <= 90)
        return QString::number(v * 10 - 690);
    if (v >= 91 && v <= 94)
        return QString::number(v % 10) + QLatin1Char('x');
    return QString();
}

namespace {

// The text as a whole number; ok is false for an empty, signed or non-numeric text.
int wholeNumber(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    *ok = !t.isEmpty();
    int n = 0;
    for (const QChar c : t) {
        // The n > 100000 check stops before n * 10 can overflow an int. A sign character fails the
        // digit test, so "-5" and "+5" are rejected. An empty text never enters the loop and has
        // ok already false.
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || n > 100000) {
            *ok = false;
            return 0;
        }
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

bool isXText(const QString &t) { return t.size() == 2 && t.at(1) == QLatin1Char('x'); }

} // namespace

bool Tann_is_logleg(const QString &text, bool areas)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The "x" texts are tested before the numeric parse, which would reject the letter. They pass
    // whatever areas is.
    if (isXText(t))
        return t.at(0) >= QLatin1Char('1') && t.at(0) <= QLatin1Char('4');
    bool ok = false;
    const int n = wholeNumber(t, &ok);
    if (!ok)
        return false;
    // Two digits not ending in 0 are single teeth: quadrants 1-4 with teeth 1-8, quadrants 5-8
    // with teeth 1-5. A three-digit text gives q above 8 and fails (115 → q 11).
    if (n > 9 && n % 10 != 0) {
        const int q = n / 10, d = n % 10;
        return (q >= 1 && q <= 4 && d >= 1 && d <= 8) || (q >= 5 && q <= 8 && d >= 1 && d <= 5);
    }
    // Whole mouth and jaw codes 0-9, quadrant codes 10-80 and the rest of the multiples of 10
    // that still fit below the "1x" values.
    if (n > 210)
        return false;
    return areas;
}

int tann_str2int(const QString &text)
{
    if (!Tann_is_logleg(text, true))
        return -1;
    const QString t = text.trimmed();
    if (isXText(t))
        return 90 + (t.at(0).unicode() - '0');
    // The parse cannot fail here, because the test above has already passed the text.
    bool ok = false;
    const int n = wholeNumber(t, &ok);
    // Worked values: "7" and "07" both parse to 7 and give 67; "10" → 70 and "80" → 77; "16" →
    // 1*8-9+6 = 5, the index of tooth 16; "51" → 5*5+6+1 = 32; "85" → 51.
    if (n <= 9)
        return 60 + n;
    if (n % 10 == 0)
        return n / 10 + 69;
    if (n < 50)
        return (n / 10) * 8 - 9 + (n % 10);
    return (n / 10) * 5 + 6 + (n % 10);
}

bool erTannvisir(int i) { return i >= 0 && i < kTennur; }
bool erFullordinsTonn(int i) { return i >= 0 && i < kFullordinsTennur; }
bool erBarnatonn(int i) { return i >= kFullordinsTennur && i < kTennur; }
bool erEfriGomur(int i) { return (i >= 0 && i <= 15) || (i >= 32 && i <= 41); }

int rotaFjoldi(int i)
{
    if (!erTannvisir(i))
        return 0;
    if (erFullordinsTonn(i)) {
        const int tooth = i % 8 + 1; // 1 central incisor … 8 third molar
        // Upper permanent molars get 3 roots and lower ones 2, the upper first premolar gets 2,
        // and the other permanent teeth 1. Index 5 (tooth 16) → 3; index 21 (tooth 36) → 2.
        if (tooth >= 6)
            return erEfriGomur(i) ? 3 : 2;
        if (tooth == 4 && erEfriGomur(i))
            return 2;
        return 1;
    }
    const int tooth = (i - 32) % 5 + 1; // 1-5 in the primary quadrant
    // Primary molars, 4 and 5 in their quadrant, get 2 roots; the rest get 1.
    return tooth >= 4 ? 2 : 1;
}

QString fletir_texti(quint8 bits)
{
    QString s;
    // Root mode reads only bits 0-2, so bits 3-6 go unshown even when set: 0x85 → "rMD".
    if (bits & FlotRotarhamur) {
        s = QStringLiteral("r");
        if (bits & FlotM)
            s += QLatin1Char('M');
        if (bits & FlotO)
            s += QLatin1Char('O');
        if (bits & FlotD)
            s += QLatin1Char('D');
        return s;
    }
    static const char letters[] = "MODLBCR";
    for (int k = 0; k < 7; ++k)
        if (bits & (1 << k))
            s += QLatin1Char(letters[k]);
    return s;
}

quint8 fletir_bitar(const QString &text)
{
    // Position p in the table gives bit (p+1)/2-1, with upper and lower case sharing a pair.
    // indexOf finds the first occurrence, so the second "MmOoDd" and the later X pairs are never
    // reached. Results above 10 drop by 6: 'B' at p 9 → bit 4, 'C' at p 23 → 11 → bit 5, 'R' or
    // 'r' at 25/26 → bit 6.
    static const QString table = QStringLiteral("MmOoDdLlBbMmOoDdXxXxXxCcRr");
    unsigned bits = 0;
    // A lower-case 'r' also reaches bit 6 through the table, so "r" alone gives 0xC0.
    if (text.contains(QLatin1Char('r')))
        bits |= FlotRotarhamur;
    for (const QChar c : text) {
        const int p = table.indexOf(c) + 1; // 1-based, 0 when absent
        if (p == 0)
            continue;
        int k = (p + 1) / 2 - 1;
        if (k > 10)
            k -= 6;
        bits |= 1u << k; // "X" lands on bits 8-10, outside the byte, and is dropped
    }
    return quint8(bits & 0xFF);
}

QString rot_texti(int root)
{
    switch (root) {
    case 0:
        return QStringLiteral("rM");
    case 1:
        return QStringLiteral("rO");
    case 2:
        return QStringLiteral("rD");
    default:
        return QString();
    }
}

} // namespace glimra
