#pragma once
// The access lock of the accounting reports and the patient history. The practice sets an access
// password and ticks what it guards ("fyrir bókhald", "fyrir sögu sjúklinga"); the password and
// the two marks live only while the program runs (they start empty at every start and are written
// to no file). The password itself is never kept: only a salted PBKDF2-HMAC-SHA256 hash, compared
// in constant time, and never logged.
//
//   if (!accessLock().OpnaBok(ask)) return;    // ask: the password window (TPasswdForm)
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace glimra {

extern const char *const kRangtAdgangsord; // "Rangt aðgangsorð!"

class AccessLock {
public:
    // Sets the access password (empty: none) from the text typed; only its hash is kept.
    void setPassword(const QString &password);
    bool hasPassword() const { return !m_hash.isEmpty(); }
    // The typed text is the password exactly (false when none is set).
    bool matches(const QString &typed) const;

    bool bokhald = false; // "fyrir bókhald": the accounting reports and the debtor list
    bool saga = false; // "fyrir sögu sjúklinga": attachments, text, imaging and history windows

    // What a check needs from the screen: the text typed into the password window, or nullopt
    // when the user closed it.
    using Ask = std::function<std::optional<QString>()>;
    // Opna: asks whenever a password is set. OpnaBok / OpnaKort: only when the accounting or the
    // patient-history lock is on as well. True when the user may go on; a wrong password shows
    // "Rangt aðgangsorð!".
    bool Opna(const Ask &ask) const;
    bool OpnaBok(const Ask &ask) const;
    bool OpnaKort(const Ask &ask) const;

    // The hash of a password with a salt (PBKDF2-HMAC-SHA256), for the tests.
    static QByteArray hashOf(const QString &password, const QByteArray &salt);

private:
    QByteArray m_salt;
    QByteArray m_hash;
};

// The program's lock.
AccessLock &accessLock();
// The password window the checks ask through (TPasswdForm registers it at start-up); until then
// a check with a password set refuses.
void setAccessAsk(AccessLock::Ask ask);
const AccessLock::Ask &accessAsk();

} // namespace glimra
