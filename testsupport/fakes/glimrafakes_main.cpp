// glimra-fakes: the local stand-ins of the national-registry service and the phone directory for
// the running program. The demo practice's settings point at 127.0.0.1:47318; start this before
// Vorp (build/program/glimra-fakes &) and leave it running. Ctrl+C ends it.
#include "patients/demolookups.h"
#include "testsupport/fakelookups.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Parses the port and delay, starts the fake lookup services, prints their URLs and the made-up
// people, then runs the event loop until the process is ended.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("glimra-fakes"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Staðgenglar Þjóðskrár og símaskrár á 127.0.0.1 fyrir sýnistofuna (tilbúið fólk, engin raunveruleg gögn)."));
    parser.addHelpOption();
    // The option's default value and its help text both come from the demo lookup port.
    QCommandLineOption port(QStringLiteral("port"),
        QStringLiteral("Gátt (sjálfgefið %1).").arg(glimra::demo::kLookupPort), QStringLiteral("gátt"),
        QString::number(glimra::demo::kLookupPort));
    QCommandLineOption delay(QStringLiteral("timeout-delay"),
        QStringLiteral("Hve lengi kennitalan sem á að falla á tíma bíður svars, í millisekúndum (sjálfgefið 30000)."),
        QStringLiteral("ms"), QStringLiteral("30000"));
    parser.addOption(port);
    parser.addOption(delay);
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool ok = false;
    // toUInt fails on non-numbers. Zero and values above 65535 are also refused, because the value
    // is later narrowed to quint16. Exit status 2 marks a bad argument and 1 a failure to listen.
    const uint p = parser.value(port).toUInt(&ok);
    if (!ok || p == 0 || p > 65535) {
        err << "glimra-fakes: ógild gátt: " << parser.value(port) << Qt::endl;
        return 2;
    }
    glimra::test::FakeLookupServices fakes { quint16(p) };
    if (!fakes.isListening()) {
        err << "glimra-fakes: get ekki hlustað á 127.0.0.1:" << p << ": " << fakes.server().errorString() << Qt::endl;
        return 1;
    }
    // The delay is read only once listening has succeeded; a non-numeric value gives toInt's 0.
    fakes.timeoutDelayMs = parser.value(delay).toInt();
    out << "glimra-fakes hlustar á " << fakes.baseUrl() << Qt::endl;
    out << "  Þjóðskrá:     " << fakes.nameInfoUrl() << Qt::endl;
    out << "  Símaþjónusta: " << fakes.phoneWsUrl() << Qt::endl;
    out << "  Símaskrá:     " << fakes.directoryUrl() << Qt::endl;
    out << "  SMS-gátt:     " << fakes.baseUrl() << glimra::test::FakeSmsGateway::kPath << Qt::endl;
    // Each message the gateway gets, as it got it (the account is not printed).
    fakes.smsGateway().onMessage = [&out](const glimra::test::FakeSms &sms) {
        // The lambda captures out by reference. This holds because main returns only after
        // app.exec() ends.
        out << "SMS til " << sms.to << (sms.taken ? " (tekið við): " : " (hafnað): ") << sms.text << Qt::endl;
    };
    out << "Tilbúið fólk (kennitala, nafn):" << Qt::endl;
    for (const auto &person : glimra::test::FakeLookupServices::people())
        out << "  " << person.kennitala.left(6) << '-' << person.kennitala.mid(6) << "  " << person.name << Qt::endl;
    return app.exec();
}
