#pragma once
// The proxy of the port type tlk bound to one HTTPS transport (URL mode): each call writes the
// envelope with the attached security header, posts it (soaptransport.h) and reads the answer
// strictly (soapenvelope.h) into the result type. Wrong types, integers outside 32 bits, a field
// given twice, a fault (its text), an HTTP error, or an answer that is not the operation's come
// back as a message; the password never appears in one (a text that holds it has it masked).
#include "insurer/tlk.h"
#include "insurer/wsse.h"

#include <QList>
#include <QSslCertificate>
#include <QUrl>

namespace glimra::tlk {

class TlkProxy final : public tlk {
public:
    explicit TlkProxy(const QUrl &address);

    // The header sent with every call (built anew for each call by the callers).
    void setSecurity(const wsse::Security &security) { m_security = security; }
    void setTimeout(int ms) { m_timeoutMs = ms; }
    void setLocalAuthorities(const QList<QSslCertificate> &authorities) { m_authorities = authorities; }
    // A reason every call fails with before anything is sent (the transport could not be set up).
    void setSetupError(const QString &error) { m_setupError = error; }
    QUrl address() const { return m_address; }

    Result<faGreidsluSkjalType> fagreidsluskjal(const QString &sendandi, qint32 radnumer_greidslu) override;
    Result<vistaSkjalType> vistaskjal(
        const QString &sendandi, qint32 tegundskjals, const QString &tegundvistunar, const QString &skjal) override;
    Result<greidsluThatttakaType> greidsluthatttaka(const QString &sendandi, const QString &kennitala,
        const QString &kennitala_laeknis, const QDateTime &dagsetning, const QString &adgerdarnumer,
        const QString &gjaldlidur, qint32 verdlaeknis, const QString &svaedi, const QString &flotur,
        qint32 fjoldi) override;
    Result<faGreidsluYfirlitType> fagreidsluyfirlit(
        const QString &sendandi, const QString &kerfi, const QDateTime &dagsfra, const QDateTime &dagstil) override;
    Result<svarType> profun(const QString &sendandi) override;
    Result<svarType> stadfestaskjal(const QString &sendandi, qint32 tegundskjals, const QString &skjal) override;
    Result<faSkjolGreidsluType> faskjolgreidslu(const QString &sendandi, qint32 radnumer_greidslu) override;

private:
    template <typename T>
    Result<T> call(const char *operation, const QStringList &values);

    QUrl m_address;
    wsse::Security m_security;
    int m_timeoutMs = 30000;
    QList<QSslCertificate> m_authorities;
    QString m_setupError;
};

// A text with every occurrence of the secret masked (secrets shorter than 4 characters are not
// searched for: they would mask ordinary words).
QString maskSecret(const QString &text, const QString &secret);

} // namespace glimra::tlk
