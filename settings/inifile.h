#pragma once
// A settings file of sections and "key=value" lines, read whole into memory and written out in
// one piece. Section and key names compare without regard to letter case (also the Icelandic
// letters). Sections, keys, comments and lines the reader does not understand (no "="), and their
// order, are written back as they were.
//
// The encoding is decided line by line: a line that is valid UTF-8 is read as UTF-8, any other in
// the Windows code page, so one stray byte does not turn a UTF-8 file into the code page. The file
// is written back in the encoding most of its lines had (a tie goes to UTF-8); a file with a
// byte-order mark keeps it (UTF-8 or UTF-16); a new file is UTF-8.
#include <QString>
#include <QStringList>
#include <memory>

namespace glimra {

class IniFile {
public:
    enum class Encoding { Utf8, Utf8Bom, Ansi, Utf16Le, Utf16Be };

    IniFile();
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    // Reads the file. A missing file gives an empty image (and false with a message); the image
    // then writes a new UTF-8 file on save().
    bool load(const QString &path, QString *error = nullptr);
    // Parses bytes as if read from a file (encoding detected the same way).
    void loadBytes(const QByteArray &bytes);
    // Writes the image to the file it was loaded from (or to path when given).
    bool save(QString *error = nullptr, const QString &path = QString()) const;
    QByteArray toBytes() const;

    QString path() const { return m_path; }
    Encoding encoding() const { return m_encoding; }
    bool exists() const { return m_existed; }
    // What the bytes read looked like, for a start-up message that names the cause.
    struct Shape {
        int lines = 0; // lines that are not empty
        int sections = 0; // section headers
        int entries = 0; // key=value lines
        int kept = 0; // lines without "=" kept as they were
        int controlBytes = 0; // bytes below 32 other than tab, CR and LF
    };
    const Shape &shape() const { return m_shape; }

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    // The value, or def when the key is missing.
    QString value(const QString &section, const QString &key, const QString &def = QString()) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);
    QStringList sections() const;
    // Keys of a section in file order.
    QStringList keys(const QString &section) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_path;
    Encoding m_encoding = Encoding::Utf8;
    bool m_crlf = false;
    bool m_existed = false;
    QByteArray m_loadedBytes;
    Shape m_shape;
};

// Text of a file written by Windows programs or by this system: after a byte-order mark UTF-8 or
// UTF-16; else each line UTF-8 when it is valid UTF-8, otherwise the Windows code page. *encoding
// is the one to write the file back in.
QString decodeSettingsText(const QByteArray &bytes, IniFile::Encoding *encoding = nullptr);

// Reads "name=value" lines of a text file (Text.txt, takkar.txt); lines without "=" are skipped.
// False when the file cannot be read.
bool readNameValueFile(const QString &path, QList<QPair<QString, QString>> *lines);

} // namespace glimra
