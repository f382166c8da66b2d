#include "settings/credentials.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;

TEST(Credentials, SealedValueIsNotReadableAndEveryWorkstationOfTheFolderOpensIt)
{
    QTemporaryDir data;
    CredentialVault first;
    first.setKeyFolders({ data.path() });
    QString stored;
    ASSERT_TRUE(first.seal(QStringLiteral("Lykilorð-SÍ 2024!"), &stored));
    EXPECT_TRUE(CredentialVault::isSealed(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Lykilorð")));
    EXPECT_FALSE(stored.contains(QStringLiteral("2024")));
    EXPECT_TRUE(QFile::exists(QDir(data.path()).filePath(QStringLiteral("Glimra.key"))));

    CredentialVault other; // another workstation sharing the data folder
    other.setKeyFolders({ data.path() });
    QString plain;
    ASSERT_TRUE(other.reveal(stored, &plain));
    EXPECT_EQ(plain, QStringLiteral("Lykilorð-SÍ 2024!"));

    QString again;
    ASSERT_TRUE(first.seal(QStringLiteral("Lykilorð-SÍ 2024!"), &again));
    EXPECT_NE(again, stored); // a fresh nonce every time
}

TEST(Credentials, TheSettingsFileAloneDoesNotRevealIt)
{
    QTemporaryDir data, elsewhere;
    CredentialVault vault;
    vault.setKeyFolders({ data.path() });
    QString stored;
    ASSERT_TRUE(vault.seal(QStringLiteral("leyndó"), &stored));

    CredentialVault thief;
    thief.setKeyFolders({ elsewhere.path() });
    QString plain = QStringLiteral("x");
    QString error;
    EXPECT_FALSE(thief.reveal(stored, &plain, &error));
    EXPECT_TRUE(plain.isEmpty());
    EXPECT_FALSE(error.contains(QStringLiteral("leyndó")));

    // A changed byte is noticed.
    QString tampered = stored;
    tampered[tampered.size() - 3]
        = tampered[tampered.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    CredentialVault owner;
    owner.setKeyFolders({ data.path() });
    EXPECT_FALSE(owner.reveal(tampered, &plain));
}

TEST(Credentials, PlainValueOfAnOlderFileIsReadAndSealedAtTheNextSave)
{
    QTemporaryDir dir;
    const QString vorp = dir.filePath(QStringLiteral("Vorp.ini"));
    QFile f(vorp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[sjukra.is]\nUserid=stofa1\nPassword=gamaltLykilord\n[SMS]\nSMS_service_url=https://sms.example/"
            "send?user=a&pass=b&to=#PHONE\n");
    f.close();

    Settings s;
    s.openLocal(vorp);
    s.readCommon();
    s.readFirstPart(dir.path(), QString());
    s.vault().setKeyFolders({ dir.filePath(QStringLiteral("DB")) });
    s.readSecondPart();
    EXPECT_EQ(s.credential(SettingKey::Insurer_Password), QStringLiteral("gamaltLykilord"));
    ASSERT_TRUE(s.closeFiles());
    ASSERT_TRUE(s.Save_settings());

    QFile back(vorp);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const QByteArray bytes = back.readAll();
    EXPECT_FALSE(bytes.contains("gamaltLykilord"));
    EXPECT_FALSE(bytes.contains("pass=b"));
    EXPECT_TRUE(bytes.contains("Userid=stofa1"));

    Settings next;
    next.openLocal(vorp);
    next.readFirstPart(dir.path(), QString());
    next.vault().setKeyFolders({ dir.filePath(QStringLiteral("DB")) });
    next.readSecondPart();
    EXPECT_EQ(next.credential(SettingKey::Insurer_Password), QStringLiteral("gamaltLykilord"));
    EXPECT_EQ(next.credential(SettingKey::SMS_SMS_service_url),
        QStringLiteral("https://sms.example/send?user=a&pass=b&to=#PHONE"));
}

TEST(Credentials, WithoutAPlaceForTheKeyNothingIsWrittenInTheClear)
{
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    QFile blocker(notAFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QString vorp = dir.filePath(QStringLiteral("Vorp.ini"));
    Settings s;
    s.openLocal(vorp);
    s.readFirstPart(dir.path(), QString());
    s.readSecondPart();
    s.vault().setKeyFolders({ notAFolder + QStringLiteral("/DB") });
    s.setCredential(SettingKey::Insurer_Password, QStringLiteral("nyttLykilord"));
    s.closeFiles();
    ASSERT_TRUE(s.Save_settings());
    QFile back(vorp);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_FALSE(back.readAll().contains("nyttLykilord"));
}
