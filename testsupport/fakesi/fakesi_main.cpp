// fakesi: the local stand-in for the insurer's (SÍ) service, for the demo practice and for trying
// the program end to end without the real insurer.
//
//   fakesi [--port N] [--folder DIR] [--ini VORP.INI] [--user U] [--password P] [--play ANSWER]
//
// --play chooses how submitted invoices and credit notes are answered, to try each path of the
// program: ok (accepted; the default), storage (accepted, the trial saying it goes to storage),
// trial-errors (every trial refused with an error list), real-refused (the trial passes, the real
// submission is refused), no-answer (the real submission is stored but never answered).
//
// Listens on https://127.0.0.1:N/tlk (default 18443) with a certificate authority of its own,
// made in DIR the first time (default: FakeSI beside the program). With --ini it points that
// settings file's insurer section at itself: the test environment's address (SIurltest), Sendto=1,
// the authority to trust for this machine (SIca), and the sender id and password it takes (the
// program seals the password when it next starts); when no folder for the copies of invoices sent
// is named (SIpath), the folder SIafrit beside the settings file. Every request is written to standard output.
// Ctrl+C ends it.
#include "settings/inifile.h"
#include "settings/settingkeys.h"
#include "testsupport/fakesiservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

using namespace glimra;
using namespace glimra::test;

namespace {
void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Gervi-þjónusta SÍ fyrir sýnistofu og prófanir"));
    parser.addHelpOption();
    const QCommandLineOption port({ QStringLiteral("port") }, QStringLiteral("Gátt (sjálfgefið 18443)."),
        QStringLiteral("N"), QStringLiteral("18443"));
    const QCommandLineOption folder({ QStringLiteral("folder") }, QStringLiteral("Mappa skilríkjanna."),
        QStringLiteral("DIR"), QCoreApplication::applicationDirPath() + QStringLiteral("/FakeSI"));
    const QCommandLineOption ini(
        { QStringLiteral("ini") }, QStringLiteral("Vorp.ini sem á að vísa hingað."), QStringLiteral("VORP.INI"));
    const QCommandLineOption user({ QStringLiteral("user") }, QStringLiteral("Einkenni sendanda."), QStringLiteral("U"),
        FakeSiService::defaultUser());
    const QCommandLineOption password({ QStringLiteral("password") }, QStringLiteral("Leyniorð sendanda."),
        QStringLiteral("P"), FakeSiService::defaultPassword());
    const QCommandLineOption play({ QStringLiteral("play") },
        QStringLiteral("ok, storage, trial-errors, real-refused eða no-answer."), QStringLiteral("ANSWER"),
        QStringLiteral("ok"));
    parser.addOptions({ port, folder, ini, user, password, play });
    parser.process(app);

    const QString dir = QDir(parser.value(folder)).absolutePath();
    TestCertificates certificates;
    certificates.authorityFile = dir + QStringLiteral("/test-ca.pem");
    certificates.certificateFile = dir + QStringLiteral("/server.pem");
    certificates.keyFile = dir + QStringLiteral("/server.key");
    if (!QFileInfo::exists(certificates.authorityFile) || !QFileInfo::exists(certificates.certificateFile)
        || !QFileInfo::exists(certificates.keyFile)) {
        certificates
            = makeTestCertificates(dir, { QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:localhost") }, 3650);
        if (!certificates.ok()) {
            say(QStringLiteral("Skilríki urðu ekki til: ") + certificates.error);
            return 1;
        }
    }

    FakeSiService service(certificates, quint16(parser.value(port).toUInt()));
    if (!service.isListening()) {
        say(QStringLiteral("Gervi-SÍ gat ekki hlustað: ") + service.error());
        return 1;
    }
    service.setCredentials(parser.value(user), parser.value(password));
    service.setAnswerByAge(true);
    const QString answer = parser.value(play);
    const QString refusal = QString::fromUtf8("Gjaldliður 101 á ekki við tönn 11 (lína 1)");
    if (answer == QLatin1String("storage")) {
        service.setTrialStorageNotice(true);
    } else if (answer == QLatin1String("trial-errors")) {
        service.setTrialErrors({ { QStringLiteral("s201_reikn_villa"), refusal, 1 } });
    } else if (answer == QLatin1String("real-refused")) {
        service.setRealErrors({ { QStringLiteral("s201_reikn_villa"), refusal, 1 } });
    } else if (answer == QLatin1String("no-answer")) {
        service.setRealBehaviour(FakeSiBehaviour::of(FakeSiBehaviour::NoAnswer));
    } else if (answer != QLatin1String("ok")) {
        say(QStringLiteral("Óþekkt svar: ") + answer);
        return 1;
    }

    if (parser.isSet(ini)) {
        IniFile file;
        QString error;
        if (!file.load(parser.value(ini), &error)) {
            say(QStringLiteral("Stillingaskráin fannst ekki: ") + error);
            return 1;
        }
        const QString section = QString::fromUtf8(kInsurerSection);
        file.setValue(section, QStringLiteral("SIurltest"), service.address());
        file.setValue(section, QStringLiteral("Sendto"), QStringLiteral("1"));
        file.setValue(section, QStringLiteral("SIca"), QDir::toNativeSeparators(certificates.authorityFile));
        file.setValue(section, QStringLiteral("Userid"), parser.value(user));
        file.setValue(section, QStringLiteral("Password"), parser.value(password));
        // The copies of the invoices sent: a folder beside the settings when none is named.
        QString copies = file.value(section, QStringLiteral("SIpath")).trimmed();
        if (copies.isEmpty()) {
            copies = QFileInfo(parser.value(ini)).absoluteDir().filePath(QStringLiteral("SIafrit"));
            QDir().mkpath(copies);
            file.setValue(section, QStringLiteral("SIpath"), QDir::toNativeSeparators(copies));
        }
        // Document numbers go on from the copies kept, as the insurer's would after a restart.
        int highest = 0;
        for (const QString &name : QDir(copies).entryList({ QStringLiteral("SI_reikn_*.xml") }, QDir::Files))
            highest = qMax(highest, name.mid(9).chopped(4).toInt());
        if (highest >= service.nextDocumentNumber())
            service.setNextDocumentNumber(highest + 1);
        if (!file.save(&error)) {
            say(QStringLiteral("Ekki tókst að skrifa stillingaskrána: ") + error);
            return 1;
        }
        say(QStringLiteral("%1 vísar nú á gervi-SÍ (prófunarumhverfi).").arg(parser.value(ini)));
    }

    say(QStringLiteral("Gervi-SÍ svarar á %1 (einkenni %2). Útgefandi skilríkja: %3. Ctrl+C stöðvar.")
            .arg(service.address(), parser.value(user), certificates.authorityFile));
    QObject::connect(&service, &FakeSiService::requestReceived, &service, [&service] {
        const FakeSiRequest &r = service.requests().back();
        say(QStringLiteral("%1 %2 %3%4")
                .arg(QString::fromLatin1(r.method), QString::fromLatin1(r.path),
                    r.operation.isEmpty() ? QStringLiteral("-") : r.operation,
                    r.rejection.isEmpty() ? QString() : QStringLiteral("  hafnað: ") + r.rejection));
    });
    return app.exec();
}
