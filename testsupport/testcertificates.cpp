/*
 * Builds a throwaway certificate chain by running the openssl program three times in the target
 * folder. The first run makes a self-signed P-256 authority, the second a server key and signing
 * request, and the third has the authority sign that request with an extensions file carrying the
 * subject alternative names. Each step runs only when the one before it succeeded. The first
 * failure's message lands in TestCertificates::error, with the file paths already filled in.
 * localTestCertificates() does this once per process in a temporary folder and returns the same
 * result on every later call.
 */
#include "testsupport/testcertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace glimra::test {

namespace {
bool runOpenssl(const QStringList &arguments, const QString &folder, QString *error)
{
    // Looked up on PATH; when it is missing the caller gets a readable error instead of a failed
    // process start.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (program.isEmpty()) {
        *error = QStringLiteral("the openssl program is not installed");
        return false;
    }
    QProcess p;
    p.setWorkingDirectory(folder);
    // Merged channels let readAll() pick up openssl's complaint whichever stream it was written
    // to.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // A run counts as failed on a 60-second timeout, a crash or a non-zero exit code.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2")
                     .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

// -nodes leaves each private key unencrypted, so the server can load it without a pass phrase.
const QStringList kEcKey = { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes") };
} // namespace

TestCertificates makeTestCertificates(const QString &folder, const QStringList &names, int days)
{
    TestCertificates c;
    QDir().mkpath(folder);
    const QDir dir(folder);
    c.authorityFile = dir.filePath(QStringLiteral("test-ca.pem"));
    c.certificateFile = dir.filePath(QStringLiteral("server.pem"));
    c.keyFile = dir.filePath(QStringLiteral("server.key"));
    const QString caKey = dir.filePath(QStringLiteral("test-ca.key"));
    const QString request = dir.filePath(QStringLiteral("server.csr"));
    const QString extensions = dir.filePath(QStringLiteral("server.ext"));

    QFile ext(extensions);
    if (!ext.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        c.error = QStringLiteral("cannot write ") + extensions;
        return c;
    }
    // The server certificate is marked as no authority and limited to server authentication, so a
    // client checks it as a leaf signed by test-ca.pem.
    ext.write("basicConstraints=critical,CA:FALSE\n"
              "keyUsage=critical,digitalSignature,keyEncipherment\n"
              "extendedKeyUsage=serverAuth\n");
    ext.write("subjectAltName=" + names.join(QLatin1Char(',')).toLatin1() + "\n");
    ext.close();

    const QString daysText = QString::number(days);
    QString error;
    // The || chain stops at the first openssl step that fails, leaving error with that step's
    // message and command line.
    if (!runOpenssl(QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + kEcKey
                + QStringList { QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), c.authorityFile,
                    QStringLiteral("-days"), daysText, QStringLiteral("-subj"), QStringLiteral("/CN=Glimra test CA"),
                    QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                    QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign") },
            folder, &error)
        || !runOpenssl(QStringList { QStringLiteral("req") } + kEcKey
                + QStringList { QStringLiteral("-keyout"), c.keyFile, QStringLiteral("-out"), request,
                    QStringLiteral("-subj"), QStringLiteral("/CN=Glimra test service") },
            folder, &error)
        || !runOpenssl({ QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                           QStringLiteral("-CA"), c.authorityFile, QStringLiteral("-CAkey"), caKey,
                           QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), c.certificateFile,
                           QStringLiteral("-days"), daysText, QStringLiteral("-extfile"), extensions },
            folder, &error)) {
        c.error = error;
        return c;
    }
    // The authority's key is not needed once the certificate is signed.
    QFile::remove(caKey);
    return c;
}

const TestCertificates &localTestCertificates()
{
    // Kept in a static so the folder and its files last until the test program exits; a failed
    // first attempt is kept as it is and is not retried.
    static std::unique_ptr<QTemporaryDir> dir;
    static TestCertificates certificates;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        certificates = makeTestCertificates(dir->path());
    }
    return certificates;
}

} // namespace glimra::test
