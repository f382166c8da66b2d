#include "settings/credentials.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSaveFile>

namespace glimra {

namespace {
const QString kPrefix = QStringLiteral("glimra-sealed:1:");
constexpr int kNonce = 16;
constexpr int kTag = 16;

QByteArray hmac(const QByteArray &key, const QByteArray &data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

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

QByteArray xorBytes(const QByteArray &a, const QByteArray &b)
{
    QByteArray out(a.size(), '\0');
    for (int i = 0; i < a.size(); ++i)
        out[i] = char(a[i] ^ b[i]);
    return out;
}

QString keyId(const QByteArray &key) { return QString::fromLatin1(hmac(key, "glimra key id").left(6).toHex()); }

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
} // namespace

bool CredentialVault::isSealed(const QString &stored) { return stored.startsWith(kPrefix); }

bool CredentialVault::loadKeys(QString *error)
{
    if (m_loaded)
        return true;
    m_keys.clear();
    for (const QString &folder : m_folders) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(keyFileName())));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray key = QByteArray::fromBase64(file.readAll().trimmed());
        if (key.size() == 32)
            m_keys.append({ key, keyId(key) });
    }
    m_loaded = true;
    if (m_keys.isEmpty() && error)
        *error = QStringLiteral("Lykilskráin %1 finnst ekki").arg(QString::fromLatin1(keyFileName()));
    return !m_keys.isEmpty();
}

bool CredentialVault::makeKey(QString *error)
{
    QByteArray key(32, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(key.data()), 8);
    for (const QString &folder : m_folders) {
        if (!QDir().mkpath(folder))
            continue;
        const QString path = QDir(folder).filePath(QString::fromLatin1(keyFileName()));
        if (QFile::exists(path))
            continue; // there but unreadable or damaged: never overwrite a key others may use
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.write(key.toBase64() + "\n");
        if (!file.commit())
            continue;
        m_keys.prepend({ key, keyId(key) });
        m_loaded = true;
        return true;
    }
    if (error)
        *error = QStringLiteral("Ekki tókst að búa til lykilskrána %1").arg(QString::fromLatin1(keyFileName()));
    return false;
}

bool CredentialVault::seal(const QString &plain, QString *stored, QString *error)
{
    stored->clear();
    if (plain.isEmpty())
        return true;
    if (!loadKeys(nullptr) && !makeKey(error))
        return false;
    const Key &key = m_keys.first();
    const QByteArray kenc = hmac(key.bytes, "glimra enc");
    const QByteArray kmac = hmac(key.bytes, "glimra mac");
    QByteArray nonce(kNonce, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(nonce.data()), kNonce / 4);
    const QByteArray text = plain.toUtf8();
    const QByteArray cipher = xorBytes(text, keyStream(kenc, nonce, int(text.size())));
    const QByteArray tag = hmac(kmac, key.id.toLatin1() + nonce + cipher).left(kTag);
    *stored = kPrefix + key.id + QLatin1Char(':') + QString::fromLatin1((nonce + cipher + tag).toBase64());
    return true;
}

bool CredentialVault::reveal(const QString &stored, QString *plain, QString *error)
{
    plain->clear();
    if (!isSealed(stored)) {
        *plain = stored;
        return true;
    }
    const QString rest = stored.mid(kPrefix.size());
    const int colon = rest.indexOf(QLatin1Char(':'));
    const QString id = rest.left(colon);
    const QByteArray blob = QByteArray::fromBase64(rest.mid(colon + 1).toLatin1());
    if (colon <= 0 || blob.size() < kNonce + kTag) {
        if (error)
            *error = QStringLiteral("Dulkóðað gildi er skemmt");
        return false;
    }
    loadKeys(nullptr);
    for (const Key &key : std::as_const(m_keys)) {
        if (key.id != id)
            continue;
        const QByteArray nonce = blob.left(kNonce);
        const QByteArray cipher = blob.mid(kNonce, blob.size() - kNonce - kTag);
        const QByteArray tag = blob.right(kTag);
        const QByteArray kenc = hmac(key.bytes, "glimra enc");
        const QByteArray kmac = hmac(key.bytes, "glimra mac");
        if (!sameBytes(hmac(kmac, id.toLatin1() + nonce + cipher).left(kTag), tag))
            break;
        *plain = QString::fromUtf8(xorBytes(cipher, keyStream(kenc, nonce, int(cipher.size()))));
        return true;
    }
    if (error)
        *error = QStringLiteral("Ekki tókst að lesa dulkóðað gildi (lykilskráin %1 vantar eða passar ekki)")
                     .arg(QString::fromLatin1(keyFileName()));
    return false;
}

} // namespace glimra
