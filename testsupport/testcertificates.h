#pragma once
// A certificate authority of a test's own and a server certificate it signed, made with the
// openssl program: what a local HTTPS service (the fake insurer service) presents and what the
// client under test is told to trust. Nothing here switches verification off.
#include <QString>
#include <QStringList>

namespace glimra::test {

struct TestCertificates {
    QString authorityFile; // PEM of the authority: what the client trusts
    QString certificateFile; // the server's certificate (PEM)
    QString keyFile; // the server's private key (PEM)
    QString error; // why they could not be made (empty when they were)
    bool ok() const { return error.isEmpty(); }
};

// Makes a new authority and a server certificate for the subject alternative names (openssl's
// form: "IP:127.0.0.1", "DNS:localhost") in the folder, valid for the given days.
TestCertificates makeTestCertificates(const QString &folder,
    const QStringList &names = { QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:localhost") }, int days = 2);

// The certificates for 127.0.0.1 and localhost, made once per test program in a temporary folder.
const TestCertificates &localTestCertificates();

} // namespace glimra::test
