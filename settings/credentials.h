#pragma once
// Credentials kept in the settings files (the insurer password, the registry access code, the SMS
// request address) are stored sealed: "glimra-sealed:2:" + key id + ":" + base64 of
// nonce (16 bytes) | cipher text | tag (16 bytes).
//   - the key is 32 random bytes in the key file "Glimra.key": in the data folder of a folder
//     practice, beside the shared settings file of a server practice (every workstation that
//     shares them can read it), else in the program folder; the file is made readable by its
//     owner only where the system has such permissions;
//   - the cipher text is the value XOR a key stream of HMAC-SHA256(Kenc, nonce | counter) blocks
//     (HMAC as a pseudo-random function in counter mode), the tag HMAC-SHA256(Kmac, version |
//     slot | id | nonce | cipher text) cut to 16 bytes (encrypt-then-MAC); Kenc and Kmac are
//     derived from the key with HMAC-SHA256 and distinct labels. The slot is the setting's section
//     and key ("sjukra.is/password"), so a value moved to another key does not open.
// A settings file alone does not reveal a credential; the settings file together with the key file
// does. A value that is not sealed (an older file) is read as it stands and sealed at the next save;
// a value of the first sealed form (without the slot) is still read, and sealed anew.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace glimra {

class CredentialVault {
public:
    // The folders searched for the key file, in order; the first one that can hold a folder also
    // receives a new key.
    void setKeyFolders(const QStringList &folders)
    {
        m_folders = folders;
        m_loaded = false;
    }
    QStringList keyFolders() const { return m_folders; }

    static bool isSealed(const QString &stored);
    // Sealed in the present form (bound to its slot).
    static bool isSealedWithSlot(const QString &stored);
    // The stored form of a value for a slot (a setting's "section/key"); an empty value stays
    // empty. False (and the message) when no key can be read or made; *stored is then left
    // empty, never the plain value.
    bool seal(const QString &slot, const QString &plain, QString *stored, QString *error = nullptr);
    // The plain value of a stored form; a value that is not sealed is returned as it stands.
    // False, with the reason, when a sealed value cannot be opened (no key file, another key,
    // another slot, a changed or damaged text).
    bool reveal(const QString &slot, const QString &stored, QString *plain, QString *error = nullptr);

    static const char *keyFileName() { return "Glimra.key"; }

private:
    struct Key {
        QByteArray bytes;
        QString id;
    };
    bool loadKeys(QString *error);
    bool makeKey(QString *error);
    bool readKeyFile(const QString &path, Key *key, QString *error) const;
    QString foldersText() const;
    QStringList m_folders;
    QList<Key> m_keys;
    bool m_loaded = false;
};

} // namespace glimra
