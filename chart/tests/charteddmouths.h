#pragma once
// A handful of charted mouths for the drawing tests and the benchmark: fillings of each
// material, caries, crowns, bridges, posts, an implant, missing and extracted teeth, primary
// teeth, dentures, every marker, and a status with bytes no action writes.
#include "chart/tooth/toothactions.h"
#include "chart/tooth/toothmodel.h"

#include <QList>
#include <QString>
#include <array>

namespace glimra::test {

using Munnur = std::array<TannFaersla, kTennur>;

struct Kortlagning {
    const char *nafn;
    Munnur tennur;
};

inline int tonn(const char *text) { return tann_str2int(QString::fromLatin1(text)); }

// The surfaces of a text ("MOD", "C"), as a card line names them.
inline quint8 fletir(const char *text) { return fletir_bitar(QString::fromLatin1(text)); }

inline Munnur munnur(const std::initializer_list<std::tuple<const char *, int, const char *>> &lines)
{
    Tanngardur g;
    for (const auto &[tooth, effect, surfaces] : lines)
        updatetanngard(g, effect, tonn(tooth), fletir(surfaces));
    return g.tennur();
}

inline QList<Kortlagning> kortlagdirMunnar()
{
    QList<Kortlagning> m;
    m.append({ "fyllingar",
        munnur({ { "16", 259, "O" }, { "17", 258, "MOD" }, { "26", 261, "OB" }, { "36", 257, "O" }, { "36", 258, "M" },
            { "46", 262, "MODLB" }, { "25", 263, "D" }, { "14", 260, "O" }, { "24", 264, "O" }, { "11", 258, "C" },
            { "21", 257, "R" }, { "13", 257, "L" }, { "43", 259, "B" }, { "32", 262, "M" }, { "47", 257, "OD" },
            { "37", 261, "MO" } }) });
    m.append({ "kronur",
        munnur({ { "11", 771, "" }, { "21", 772, "" }, { "12", 773, "" }, { "22", 774, "" }, { "13", 777, "" },
            { "23", 778, "" }, { "14", 771, "" }, { "15", 775, "" }, { "16", 771, "" }, { "24", 779, "" },
            { "25", 781, "" }, { "26", 779, "" }, { "27", 780, "" }, { "34", 783, "" }, { "35", 784, "" },
            { "36", 776, "" }, { "44", 782, "" }, { "45", 785, "" }, { "31", 777, "" }, { "11", 258, "C" } }) });
    m.append({ "raetur",
        munnur({ { "16", 513, "rMOD" }, { "26", 514, "rM" }, { "26", 515, "rO" }, { "26", 516, "rD" },
            { "13", 514, "rM" }, { "23", 517, "rM" }, { "36", 513, "rM" }, { "36", 518, "rO" }, { "46", 788, "" },
            { "27", 788, "" }, { "18", 769, "" }, { "28", 769, "" }, { "38", 799, "" }, { "48", 770, "" },
            { "14", 513, "rMO" }, { "11", 515, "rM" }, { "21", 513, "rM" } }) });
    {
        Tanngardur g;
        for (int i = 0; i < kFullordinsTennur; ++i)
            if (i % 8 != 0 && i % 8 != 5)
                dotonn(g, i, StadaOkomin);
        for (const auto &[tooth, effect, surfaces] :
            std::initializer_list<std::tuple<const char *, int, const char *>> { { "54", 257, "O" },
                { "55", 258, "OD" }, { "64", 259, "O" }, { "65", 257, "M" }, { "74", 262, "O" }, { "75", 263, "MO" },
                { "84", 264, "O" }, { "85", 261, "O" }, { "51", 769, "" }, { "61", 257, "M" }, { "53", 260, "B" },
                { "83", 513, "rM" }, { "73", 258, "L" }, { "16", 264, "O" }, { "36", 264, "OB" } })
            updatetanngard(g, effect, tonn(tooth), fletir(surfaces));
        m.append({ "barn", g.tennur() });
    }
    {
        Tanngardur g;
        doinstant(g, 1032); // upper denture, plastic
        doinstant(g, 1028); // no primary teeth
        for (const auto &[tooth, effect] :
            std::initializer_list<std::pair<const char *, int>> { { "34", 787 }, { "35", 787 }, { "44", 786 },
                { "31", 801 }, { "32", 802 }, { "33", 803 }, { "36", 804 }, { "37", 805 }, { "38", 806 }, { "41", 807 },
                { "42", 808 }, { "43", 809 }, { "46", 810 }, { "47", 811 }, { "48", 812 } })
            dotonn(g, tonn(tooth), effect - kTannhopur);
        m.append({ "gomar", g.tennur() });
    }
    {
        // Bytes that no action writes: an unknown whole-tooth state, surface states above 8, a
        // marker above 12, unknown root bits; and a damaged DMF byte.
        Munnur d {};
        d[size_t(tonn("16"))].b = { 12, 9, 15, 0x9A, 0, 0xE0, 0, 0, 0, 25, 0 };
        d[size_t(tonn("26"))].b = { 2, 0, 0, 0, 0, 0, 0, 0, 77, 0, 200 };
        d[size_t(tonn("11"))].b = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0 };
        d[size_t(tonn("36"))].b = { 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0x80 | 45, 13 };
        d[size_t(tonn("55"))].b = { 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0 };
        m.append({ "skemmd_gogn", d });
    }
    return m;
}

} // namespace glimra::test
