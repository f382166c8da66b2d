#pragma once
// The printer resources read once at start-up from the program folder's resources/: the named
// control sequences of Ctrl.txt and the four character tables (Latin1.txt, PC861.txt,
// Roman8.txt, PC850.txt) that turn the Windows code page into a printer's own character set.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace glimra {

// Control sets (the key Stýring) and the targets they stand for.
enum class ControlSet { Oki = 0, Star = 1, Win = 2, File = 3, Scr = 4, Lq300 = 5, Ibm = 6 };
constexpr int kControlSets = 7;
// "OKI", "STAR", "WIN", "FILE", "SCR", "LQ300", "IBM"; empty for a code outside 0..6.
QString controlSetName(int code);
// The control sets that drive a text printer byte by byte (OKI, STAR, LQ300, IBM).
bool isTextPrinterSet(int code);

// Character sets (the key Stafir): 0 Latin1, 1 PC861, 2 Roman8, 3 PC850.
constexpr int kCharSets = 4;
QString charSetName(int code); // empty outside 0..3

// Ctrl.txt: one sequence per line, "SET:name=codes" (SET empty for every set; codes separated
// by commas, decimal or hexadecimal after "$").
class ControlTable {
public:
    // Replaces the table with the lines; a line that cannot be read is left out and described
    // (with its number) in *problems.
    void load(const QStringList &lines, QStringList *problems = nullptr);
    // The sequence of the set's own line for the name, else of the line for every set; none when
    // neither exists. Names compare without regard to letter case.
    std::optional<QByteArray> find(const QString &setName, const QString &name) const;
    bool isEmpty() const { return m_lines.isEmpty(); }
    int size() const { return int(m_lines.size()); }

private:
    struct Line {
        QString set, name;
        QByteArray codes;
    };
    QList<Line> m_lines;
};

// A 256-entry translation from the Windows code page (Windows-1252) to a printer's character
// set: identity where no line of the table applies.
class CharTranslation {
public:
    CharTranslation();
    // Identity, then every readable line overrides its source code. Lines: the first character
    // is the source, the rest the target as a character, a backslash and a character, or a
    // backslash, "x" and two hexadecimal digits.
    void load(const QStringList &lines, QStringList *problems = nullptr);
    unsigned char at(int code) const { return m_table[size_t(code & 0xFF)]; }
    void set(int code, int target) { m_table[size_t(code & 0xFF)] = static_cast<unsigned char>(target); }
    // Appends the printer bytes of the text. A character the Windows code page cannot hold is
    // first replaced by its plain letter (accents taken off) or "?" and counted in *substituted:
    // nothing is left out.
    void appendBytes(const QString &text, QByteArray &out, int *substituted = nullptr) const;

private:
    std::array<unsigned char, 256> m_table {};
};

// The Windows code-page code of a character, or -1 when the code page lacks it.
int ansiCode(char16_t c);
// The code of the character's plain form (the letter without accents) or of "?".
int ansiFallback(QChar c);

// Everything prentinit reads.
struct PrintResources {
    ControlTable controls;
    std::array<CharTranslation, kCharSets> charSets;
    QStringList problems; // lines left out, files missing
    // From the lines of Ctrl.txt and of each character-set file, by set name.
    static PrintResources fromLines(const QStringList &ctrlLines, const QMap<QString, QStringList> &charTables);
    // From the files of a resources folder (names in any letter case); a missing file leaves its
    // list empty.
    static PrintResources fromFolder(const QString &folder);
};

} // namespace glimra
