/*
 * Seals and opens credential strings with a per-practice 32-byte key that is read from, or created
 * in, the configured folders. Both seal and reveal go through loadKeys, which reads every key file
 * once and caches the keys in m_keys under m_loaded. seal calls makeKey when no key could be read,
 * and makeKey puts the new or found key at the front so that seal uses it. reveal picks the key by
 * the id written in the stored text and checks the tag before it decrypts.
 */
#include "settings/credentials.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace glimra {

namespace {
// Both prefixes are 16 characters long, so reveal can strip either one with kPrefix2.size().
const QString kPrefix1 = QStringLiteral("glimra-sealed:1:");
const QString kPrefix2 = QStringLiteral("glimra-sealed:2:");
constexpr int kNonce = 16;
constexpr int kTag = 16;

QByteArray hmac(const QByteArray &key, const QByteArray &data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

// Joins blocks of HMAC-SHA256(kenc, nonce | 4-byte big-endian counter) for counter 0, 1, … and
// cuts off the tail. A 40-byte text takes blocks 0 and 1 (64 bytes) and keeps 40 of them; a length
// of 0 gives an empty stream.
QByteArray keyStream(const QByteArray &kenc, const QByteArray &nonce, int length)
{
    QByteArray out;
    for (quint32 counter = 0; out.size() < length; ++counter) {
        QByteArray block = nonce;
        block.append(char(counter >> 24)).append(char(counter >> 16)).append(char(counter >> 8)).append(char(counter));
        out += hmac(kenc, block);
    }
    out.truncate(length);
    return out;
}

// The result has the length of a, and b must be at least that long; keyStream is always asked for
// exactly that length.
QByteArray xorBytes(const QByteArray &a, const QByteArray &b)
{
    QByteArray out(a.size(), '\0');
    for (int i = 0; i < a.size(); ++i)
        out[i] = char(a[i] ^ b[i]);
    return out;
}

// The first 6 bytes of an HMAC of a fixed label, written as 12 hex digits, name the key in the
// stored text without showing it.
QString keyId(const QByteArray &key) { return QString::fromLatin1(hmac(key, "glimra key id").left(6).toHex()); }

// What the tag covers: the form, the slot (form 2), the key id, the nonce and the cipher text.
QByteArray tagInput(
    bool withSlot, const QString &slot, const QString &id, const QByteArray &nonce, const QByteArray &cipher)
{
    // Form 1 carries no slot, so its tag covers only the id, the nonce and the cipher text. The
    // slot is lowercased, so slots that differ only in case give the same tag.
    QByteArray in;
    if (withSlot)
        in = "glimra-sealed:2\n" + slot.toLower().toUtf8() + '\n';
    return in + id.toLatin1() + nonce + cipher;
}

// Constant-time comparison of two tags.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray randomBytes(int n)
{
    QByteArray b(n, '\0');
    // Fills n / 4 whole 32-bit words; the callers here pass 8, 16 and 32.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(b.data()), n / 4);
    return b;
}
} // namespace

bool CredentialVault::isSealed(const QString &stored)
{
    return stored.startsWith(kPrefix1) || isSealedWithSlot(stored);
}
bool CredentialVault::isSealedWithSlot(const QString &stored) { return stored.startsWith(kPrefix2); }

QString CredentialVault::foldersText() const
{
    QStringList out;
    for (const QString &f : m_folders)
        out << QDir::toNativeSeparators(f);
    return out.join(QStringLiteral(", "));
}

bool CredentialVault::readKeyFile(const QString &path, Key *key, QString *error) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("lykilskráin %1 er til en ekki læsileg: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    // Whitespace around the base64 text is ignored; anything that does not decode to exactly 32
    // bytes is reported as damaged and is not used.
    const QByteArray bytes = QByteArray::fromBase64(file.readAll().trimmed());
    if (bytes.size() != 32) {
        if (error)
            *error = QStringLiteral("lykilskráin %1 er skemmd").arg(QDir::toNativeSeparators(path));
        return false;
    }
    *key = { bytes, keyId(bytes) };
    return true;
}

bool CredentialVault::loadKeys(QString *error)
{
    // Later calls return the cached answer without reading the disk again until setKeyFolders
    // clears m_loaded.
    if (m_loaded)
        return !m_keys.isEmpty();
    m_keys.clear();
    QString firstProblem;
    for (const QString &folder : m_folders) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(keyFileName()));
        // A folder without a key file is skipped silently. A file that is present but unreadable
        // gives the error only when no folder yields a key, and only the first such problem is
        // kept.
        if (!QFileInfo::exists(path))
            continue;
        Key key;
        QString problem;
        if (readKeyFile(path, &key, &problem))
            m_keys.append(key);
        else if (firstProblem.isEmpty())
            firstProblem = problem;
    }
    m_loaded = true;
    if (m_keys.isEmpty() && error)
        *error = firstProblem.isEmpty() ? QStringLiteral("lykilskráin %1 finnst ekki (leitað í: %2)")
                                              .arg(QString::fromLatin1(keyFileName()), foldersText())
                                        : firstProblem;
    return !m_keys.isEmpty();
}

bool CredentialVault::makeKey(QString *error)
{
    // The key is drawn once, so every folder that is tried would receive the same bytes.
    const QByteArray key = randomBytes(32);
    for (const QString &folder : m_folders) {
        if (!QDir().mkpath(folder))
            continue; // this place cannot hold a key file; the next one
        const QString path = QDir(folder).filePath(QString::fromLatin1(keyFileName()));
        if (QFileInfo::exists(path)) {
            // There but not usable: never overwrite or go around a key others may use.
            Key other;
            if (!readKeyFile(path, &other, error))
                return false;
            // Prepended so that seal, which uses m_keys.first(), seals with the key that now lives
            // on disk.
            m_keys.prepend(other);
            m_loaded = true;
            return true;
        }
        // Written whole under a name of its own, then given the key file's name only when no
        // other workstation gave it one meanwhile: two that make a key at once end with one.
        const QString temp = path + QStringLiteral(".%1.tmp").arg(QString::fromLatin1(randomBytes(8).toHex()));
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        bool ok = file.write(key.toBase64() + "\n") > 0 && file.flush();
#ifdef Q_OS_UNIX
        ok = ok && ::fsync(file.handle()) == 0;
#endif
        file.close();
        bool named = false;
        if (ok) {
#ifdef Q_OS_UNIX
            // link fails when path already exists, so the naming step never replaces a key. The
            // temporary name is removed afterwards in every case.
            named = ::link(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0;
#else
            named = QFile::rename(temp, path); // never replaces an existing file
#endif
        }
        QFile::remove(temp);
        if (named) {
            m_keys.prepend({ key, keyId(key) });
            m_loaded = true;
            return true;
        }
        // If the path still does not exist, the loop moves on to the next folder.
        if (QFileInfo::exists(path)) {
            // Another workstation was first: its key is the practice's.
            Key other;
            if (!readKeyFile(path, &other, error))
                return false;
            m_keys.prepend(other);
            m_loaded = true;
            return true;
        }
    }
    if (error)
        *error = QStringLiteral("ekki tókst að búa til lykilskrána %1 (í: %2)")
                     .arg(QString::fromLatin1(keyFileName()), foldersText());
    return false;
}

bool CredentialVault::seal(const QString &slot, const QString &plain, QString *stored, QString *error)
{
    stored->clear();
    if (plain.isEmpty())
        return true;
    // The error from reading is dropped here; only makeKey's outcome is reported.
    if (!loadKeys(nullptr) && !makeKey(error))
        return false;
    const Key &key = m_keys.first();
    const QByteArray kenc = hmac(key.bytes, "glimra enc");
    const QByteArray kmac = hmac(key.bytes, "glimra mac");
    const QByteArray nonce = randomBytes(kNonce);
    const QByteArray text = plain.toUtf8();
    const QByteArray cipher = xorBytes(text, keyStream(kenc, nonce, int(text.size())));
    const QByteArray tag = hmac(kmac, tagInput(true, slot, key.id, nonce, cipher)).left(kTag);
    *stored = kPrefix2 + key.id + QLatin1Char(':') + QString::fromLatin1((nonce + cipher + tag).toBase64());
    return true;
}

bool CredentialVault::reveal(const QString &slot, const QString &stored, QString *plain, QString *error)
{
    plain->clear();
    if (!isSealed(stored)) {
        *plain = stored;
        return true;
    }
    const bool withSlot = isSealedWithSlot(stored);
    const QString rest = stored.mid(kPrefix2.size());
    const int colon = rest.indexOf(QLatin1Char(':'));
    const QString id = rest.left(colon);
    const QByteArray blob = QByteArray::fromBase64(rest.mid(colon + 1).toLatin1());
    // A value with no id before the colon, or one too short to hold a nonce and a tag, is rejected
    // before any key file is read.
    if (colon <= 0 || blob.size() < kNonce + kTag) {
        if (error)
            *error = QStringLiteral("gildið er skemmt");
        return false;
    }
    QString keyError;
    // Opening a value never makes a key; with no readable key file it fails with the message from
    // loadKeys.
    if (!loadKeys(&keyError)) {
        if (error)
            *error = keyError;
        return false;
    }
    for (const Key &key : std::as_const(m_keys)) {
        if (key.id != id)
            continue;
        const QByteArray nonce = blob.left(kNonce);
        const QByteArray cipher = blob.mid(kNonce, blob.size() - kNonce - kTag);
        const QByteArray tag = blob.right(kTag);
        const QByteArray kenc = hmac(key.bytes, "glimra enc");
        const QByteArray kmac = hmac(key.bytes, "glimra mac");
        // The tag is recomputed over the same fields seal used, with the slot only for form 2.
        // Another slot, other key bytes or an edited text all fail here, before any decryption.
        if (!sameBytes(hmac(kmac, tagInput(withSlot, slot, id, nonce, cipher)).left(kTag), tag)) {
            if (error)
                *error = QStringLiteral("gildið hefur breyst, er skemmt eða á við aðra stillingu");
            return false;
        }
        *plain = QString::fromUtf8(xorBytes(cipher, keyStream(kenc, nonce, int(cipher.size()))));
        return true;
    }
    if (error)
        *error = QStringLiteral("það var innsiglað með öðrum lykli en er í lykilskránni %1 (leitað í: %2)")
                     .arg(QString::fromLatin1(keyFileName()), foldersText());
    return false;
}

} // namespace glimra
