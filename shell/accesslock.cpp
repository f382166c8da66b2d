/*
 * Keeps the access password only as a salted PBKDF2 hash and guards the protected windows with it.
 * setPassword makes a fresh 16-byte salt and the hash, matches rehashes the typed text with that
 * salt and compares in constant time, and the Opna checks ask through the registered window before
 * comparing. The lock and the ask window are each one function-local static shared by the whole
 * program.
 */
#include "shell/accesslock.h"

#include "foundation/seams.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace glimra {

const char *const kRangtAdgangsord = "Rangt aðgangsorð!";

namespace {
constexpr int kIterations = 120000;
constexpr int kHashBytes = 32;

// Equal length and content, in time that does not depend on where they differ.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

QByteArray AccessLock::hashOf(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, kIterations, quint64(kHashBytes));
}

void AccessLock::setPassword(const QString &password)
{
    // An empty text removes the password: with m_hash empty, hasPassword is false and every Opna
    // lets the user on without asking.
    if (password.isEmpty()) {
        m_salt.clear();
        m_hash.clear();
        return;
    }
    m_salt.resize(16);
    // Four random 32-bit words fill the 16 salt bytes, so each setPassword gives a different hash,
    // even for the same text.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_salt.data()), 4);
    m_hash = hashOf(password, m_salt);
}

bool AccessLock::matches(const QString &typed) const
{
    return hasPassword() && sameBytes(hashOf(typed, m_salt), m_hash);
}

bool AccessLock::Opna(const Ask &ask) const
{
    if (!hasPassword())
        return true;
    // With no ask window registered, the typed text is nullopt, so a lock with a password set
    // refuses.
    const std::optional<QString> typed = ask ? ask() : std::nullopt;
    if (!typed)
        return false;
    if (matches(*typed))
        return true;
    Show_error(QString::fromUtf8(kRangtAdgangsord));
    return false;
}

bool AccessLock::OpnaBok(const Ask &ask) const { return !bokhald || Opna(ask); }

bool AccessLock::OpnaKort(const Ask &ask) const { return !saga || Opna(ask); }

AccessLock &accessLock()
{
    static AccessLock lock;
    return lock;
}

namespace {
AccessLock::Ask &askSlot()
{
    static AccessLock::Ask ask;
    return ask;
}
} // namespace

void setAccessAsk(AccessLock::Ask ask) { askSlot() = std::move(ask); }

const AccessLock::Ask &accessAsk() { return askSlot(); }

} // namespace glimra
