// The server password from the PostgreSQL password file.
#include "settings/pgpass.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;

namespace {
// Parses a connection address for the lookups below. A failed parse fails the current test but
// still returns the default-built address, so later expectations report against it.
ServerAddress address(const char *text)
{
    ServerAddress a;
    EXPECT_TRUE(parseServerAddress(QString::fromUtf8(text), &a, nullptr)) << text;
    return a;
}
} // namespace

TEST(ServerPassword, TheFirstMatchingLineOfThePasswordFileCounts)
{
    // Lines are host:port:database:user:password and are tried top to bottom; the first whose
    // fields all match wins and * matches anything. A backslash escapes the next character, so the
    // fourth line's password reads Lykil:orð\1, and its trailing CR is not part of it.
    const QString file = QStringLiteral("# stofan\n"
                                        "annar:5432:vorp:vorp:rangt\n"
                                        "gagnathjonn:5433:vorp:vorp:rangt2\n"
                                        "gagnathjonn:5432:vorp:vorp:Lykil\\:orð\\\\1\r\n"
                                        "gagnathjonn:*:*:vorp:almennt\n"
                                        "*:*:*:*:allt\n");
    struct Case {
        const char *address;
        const char *password; // nullptr: no line matches
    } cases[] = {
        { "postgresql://vorp@gagnathjonn:5432/vorp", "Lykil:orð\\1" },
        { "postgresql://vorp@gagnathjonn:5433/vorp", "rangt2" },
        { "postgresql://vorp@gagnathjonn:5432/annad", "almennt" },
        { "postgresql://stjori@gagnathjonn:5432/vorp", "allt" },
    };
    for (const Case &c : cases) {
        QString password;
        ASSERT_TRUE(findServerPassword(file, address(c.address), &password)) << c.address;
        EXPECT_EQ(password, QString::fromUtf8(c.password)) << c.address;
    }
    QString password;
    // An escaped \* is a literal asterisk, not a wildcard, so neither line matches gagnathjonn and
    // the lookup reports failure.
    EXPECT_FALSE(findServerPassword(QStringLiteral("annar:5432:vorp:vorp:x\n\\*:*:*:*:y\n"),
        address("postgresql://vorp@gagnathjonn:5432/vorp"), &password));
}

TEST(ServerPassword, TheFileTheAddressNamesIsReadAndOneOthersMayReadIsNot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pgpass.conf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("127.0.0.1:5432:vorp:vorp:leyndo\n");
    f.close();
    // serverPasswordFile returns the file named by the passfile parameter of the address.
    const ServerAddress a = address(("postgresql://vorp@127.0.0.1:5432/vorp?passfile=" + path.toUtf8()).constData());
    EXPECT_EQ(serverPasswordFile(a), path);

    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString why;
    EXPECT_EQ(serverPasswordFromFile(a, &why), QStringLiteral("leyndo")) << why.toStdString();
#ifndef Q_OS_WIN
    // Once others may read the file, no password is returned. The reason suggests chmod 600 and
    // does not contain the password.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_TRUE(serverPasswordFromFile(a, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("chmod 600"))) << why.toStdString();
    EXPECT_FALSE(why.contains(QStringLiteral("leyndo")));
#endif
    // A missing file also gives an empty password, with a reason saying so.
    QFile::remove(path);
    EXPECT_TRUE(serverPasswordFromFile(a, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("er ekki til")));
}
