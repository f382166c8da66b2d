#pragma once
// Char_Xlat: a named 256-entry byte translation table, for outside programs that expect the
// Icelandic letters in an old single-byte code page (code page 861) rather than in the ANSI
// code page (Windows-1252) the system works in. Loaded from a ".cxl" file or set to the
// built-in Windows -> CP861 table.
//
// A ".cxl" file, in the ANSI code page:
//   XLC name of the table
//   #254 #149     * decimal codes, "*" starts a comment
//   $FE $95       * hexadecimal codes
//   þ $95         * any other token is the code of its first character
// Codes are taken in pairs across lines: the code to replace, then its replacement.
#include <QByteArray>
#include <QString>
#include <array>

namespace glimra {

class Char_Xlat {
public:
    enum Error { NoError = 0, FileMissing = 1, BadHeader = 2, BadCode = 3, ChangesNothing = 4 };

    Char_Xlat() { Init(); }

    // A cleared table: every code maps to itself, no name, no file, no error.
    void Init();
    // Entry oldCode := newCode (codes outside 0-255 are ignored).
    void add(int oldCode, int newCode);
    bool xl_needed() const { return nel > 0; }
    bool is_error() const { return err != NoError; }
    // Clears the table and fills it from the file; never fails loudly: see err.
    void read_from_file(const QString &fileName);
    // The built-in table "Windows --> CP861".
    void set_win_861();
    // Each character, as its ANSI code, is replaced by its entry and given back as the
    // character of that code in the ANSI code page (so that writing the result in the ANSI
    // code page gives the target bytes). Characters the ANSI code page cannot hold are kept.
    QString xlate_str(const QString &text) const;
    // The same on bytes.
    QByteArray xlate_bytes(const QByteArray &bytes) const;

    QString xlcname; // at most 64 characters
    QString fname; // the file the table was read from
    int err = NoError;
    int nel = 0; // entries that differ from their own code, as added (at most 255)
    std::array<unsigned char, 256> xlc {};
};

} // namespace glimra
