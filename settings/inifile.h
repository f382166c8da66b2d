#pragma once
// A settings file of sections and "key=value" lines, read whole into memory and written out in
// one piece. Section and key names compare without regard to letter case (also the Icelandic
// letters). Sections, keys and comments that nobody touched, and their order, are written back as
// they were. A file in the Windows code page is written back in it; a new file is UTF-8.
#include <QString>
#include <QStringList>
#include <memory>

namespace glimra {

class IniFile {
public:
    enum class Encoding { Utf8, Utf8Bom, Ansi };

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
};

// Text of a file written by Windows programs or by this system: UTF-8 when the bytes are valid
// UTF-8 (with or without the byte-order mark), else the Windows code page.
QString decodeSettingsText(const QByteArray &bytes, IniFile::Encoding *encoding = nullptr);

// Reads "name=value" lines of a text file (Text.txt, takkar.txt); lines without "=" are skipped.
// False when the file cannot be read.
bool readNameValueFile(const QString &path, QList<QPair<QString, QString>> *lines);

} // namespace glimra
