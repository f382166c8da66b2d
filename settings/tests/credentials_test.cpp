/*
 * Tests CredentialVault and how Settings uses it. A value is sealed under a slot name with a key
 * kept in a Glimra.key file in one of the vault's key folders. Any vault pointed at the same
 * folder can reveal it, but a vault without that file, or one using another slot, cannot. Settings
 * reads an ini through openLocal, readCommon, readFirstPart and readSecondPart, with the vault's
 * key folders set just before readSecondPart; Save_settings writes credentials back sealed. The
 * tests cover plain values from older files, sealed values whose key cannot be found, values in
 * the first sealed form, and many vaults creating the key at once.
 */
#include "settings/credentials.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace glimra;

namespace {
// The slot a value is sealed under; the test at ASealedValueOpensOnlyUnderItsOwnKey shows that
// reveal needs the same slot.
const QString kSlot = QStringLiteral("sjukra.is/password");
} // namespace

TEST(Credentials, SealedValueIsNotReadableAndEveryWorkstationOfTheFolderOpensIt)
{
    QTemporaryDir data;
    CredentialVault first;
    first.setKeyFolders({ data.path() });
    QString stored;
    // Sealing with no key file in the folder yet creates Glimra.key there, which the last check of
    // this block expects.
    ASSERT_TRUE(first.seal(kSlot, QStringLiteral("Lykilorð-SÍ 2024!"), &stored));
    EXPECT_TRUE(CredentialVault::isSealed(stored));
    // Neither the whole secret nor a fragment of it may show through in the stored text.
    EXPECT_FALSE(stored.contains(QStringLiteral("Lykilorð")));
    EXPECT_FALSE(stored.contains(QStringLiteral("2024")));
    EXPECT_TRUE(QFile::exists(QDir(data.path()).filePath(QStringLiteral("Glimra.key"))));

    // A separate vault instance shares nothing with `first` except the folder, so it can only open
    // the value through the key file.
    CredentialVault other; // another workstation sharing the data folder
    other.setKeyFolders({ data.path() });
    QString plain;
    ASSERT_TRUE(other.reveal(kSlot, stored, &plain));
    EXPECT_EQ(plain, QStringLiteral("Lykilorð-SÍ 2024!"));

    QString again;
    ASSERT_TRUE(first.seal(kSlot, QStringLiteral("Lykilorð-SÍ 2024!"), &again));
    // Sealing the same text twice must give different stored text, so equal passwords cannot be
    // spotted by comparing settings files.
    EXPECT_NE(again, stored); // a fresh nonce every time
}

TEST(Credentials, TheSettingsFileAloneDoesNotRevealIt)
{
    // `elsewhere` never gets a key file, so a vault pointed there has no key for this value.
    QTemporaryDir data, elsewhere;
    CredentialVault vault;
    vault.setKeyFolders({ data.path() });
    QString stored;
    ASSERT_TRUE(vault.seal(kSlot, QStringLiteral("leyndó"), &stored));

    CredentialVault thief;
    thief.setKeyFolders({ elsewhere.path() });
    QString plain = QStringLiteral("x");
    QString error;
    // The failed reveal must clear `plain`, which held "x" before, and the error text must not
    // echo the secret.
    EXPECT_FALSE(thief.reveal(kSlot, stored, &plain, &error));
    EXPECT_TRUE(plain.isEmpty());
    EXPECT_FALSE(error.contains(QStringLiteral("leyndó")));

    // A changed byte is noticed.
    QString tampered = stored;
    // Flips the third character from the end between 'A' and 'B' so that it always changes. Reveal
    // under the right key must still fail.
    tampered[tampered.size() - 3]
        = tampered[tampered.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    CredentialVault owner;
    owner.setKeyFolders({ data.path() });
    EXPECT_FALSE(owner.reveal(kSlot, tampered, &plain));
}

TEST(Credentials, PlainValueOfAnOlderFileIsReadAndSealedAtTheNextSave)
{
    QTemporaryDir dir;
    // An older Vorp.ini with the password and the SMS URL in clear text, as it was before sealing.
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
    // The DB subfolder does not exist yet. The later read with this same folder opens both values,
    // so saving has to place the key there.
    s.vault().setKeyFolders({ dir.filePath(QStringLiteral("DB")) });
    s.readSecondPart();
    EXPECT_EQ(s.credential(SettingKey::Insurer_Password), QStringLiteral("gamaltLykilord"));
    ASSERT_TRUE(s.closeFiles());
    // closeFiles comes before Save_settings here and in the other tests that save.
    ASSERT_TRUE(s.Save_settings());

    QFile back(vorp);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const QByteArray bytes = back.readAll();
    // Both credentials, the password and the SMS URL with its embedded pass parameter, must be
    // gone from the file, while the plain user id stays readable.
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
    // `notAFolder` is an ordinary file, so `notAFolder/DB` can never become a folder to hold a
    // key.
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
    // Save still reports success, but the password that could not be sealed must not reach the
    // file in clear text.
    ASSERT_TRUE(s.Save_settings());
    QFile back(vorp);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_FALSE(back.readAll().contains("nyttLykilord"));
}

namespace {
// Holds a temporary Vorp.ini and reads it through Settings in the same order as the tests above.
struct IniFolder {
    QTemporaryDir dir;
    QString vorp() const { return dir.filePath(QStringLiteral("Vorp.ini")); }
    void write(const QByteArray &b) const
    {
        QFile f(vorp());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(b);
    }
    QByteArray read() const
    {
        QFile f(vorp());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    void readAll(Settings &s, const QStringList &keyFolders) const
    {
        s.openLocal(vorp());
        s.readCommon();
        s.readFirstPart(dir.path(), QString());
        // Key folders are set between readFirstPart and readSecondPart, the point at which the
        // credential tests reveal sealed values.
        s.vault().setKeyFolders(keyFolders);
        s.readSecondPart();
    }
};
} // namespace

TEST(Credentials, ASealedValueWhoseKeyCannotBeReadIsKeptAsItStandsAndTheReasonGiven)
{
    QTemporaryDir data, elsewhere;
    CredentialVault vault;
    vault.setKeyFolders({ data.path() });
    QString password, code;
    // Two values sealed under different slots, one for each setting the file will hold.
    ASSERT_TRUE(vault.seal(QStringLiteral("sjukra.is/password"), QStringLiteral("leyndó"), &password));
    ASSERT_TRUE(vault.seal(QStringLiteral("þjóðskrá/aðgangskóði"), QStringLiteral("kóði"), &code));
    IniFolder f;
    const QByteArray original = "[sjukra.is]\nUserid=stofa1\nPassword=" + password.toUtf8()
        + "\n[Þjóðskrá]\nAðgangskóði=" + code.toUtf8() + "\n";
    f.write(original);

    // The key is not where this workstation looks (the share is not reached, say).
    Settings s;
    // This read looks only in `elsewhere`, where no key file exists.
    f.readAll(s, { elsewhere.path() });
    EXPECT_TRUE(s.credential(SettingKey::Insurer_Password).isEmpty());
    // One problem is recorded for each sealed value that cannot be opened, starting with its
    // section and key in brackets.
    const QStringList problems = s.credentialProblems();
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("[sjukra.is] Password: lykilskráin Glimra.key finnst ekki")))
        << problems[0].toStdString();
    ASSERT_TRUE(s.closeFiles());
    ASSERT_TRUE(s.Save_settings());
    const QByteArray after = f.read();
    // Sealed text that could not be opened is written back unchanged. No key file is made in
    // `elsewhere`, because a new key there could not open the values already stored.
    EXPECT_TRUE(after.contains("Password=" + password.toUtf8())) << after.constData();
    EXPECT_TRUE(after.contains(QStringLiteral("Aðgangskóði=").toUtf8() + code.toUtf8())) << after.constData();
    EXPECT_FALSE(QFile::exists(QDir(elsewhere.path()).filePath(QStringLiteral("Glimra.key"))));

    // With the key back, both open again.
    Settings again;
    f.readAll(again, { data.path() });
    EXPECT_EQ(again.credential(SettingKey::Insurer_Password), QStringLiteral("leyndó"));
    EXPECT_EQ(again.credential(SettingKey::Thjodskra_Adgangskodi), QStringLiteral("kóði"));
    EXPECT_TRUE(again.credentialProblems().isEmpty());

    // A new value set meanwhile is what the file gets.
    Settings changed;
    // The read finds no key, a new password is set, and then the folders point to the real key
    // before saving. The file gets the new value, sealed so that `data` opens it.
    f.readAll(changed, { elsewhere.path() });
    changed.setCredential(SettingKey::Insurer_Password, QStringLiteral("nýtt"));
    changed.vault().setKeyFolders({ data.path() });
    ASSERT_TRUE(changed.Save_settings());
    Settings last;
    f.readAll(last, { data.path() });
    EXPECT_EQ(last.credential(SettingKey::Insurer_Password), QStringLiteral("nýtt"));
}

TEST(Credentials, ASealedValueOpensOnlyUnderItsOwnKey)
{
    QTemporaryDir data;
    CredentialVault vault;
    vault.setKeyFolders({ data.path() });
    QString stored, plain, error;
    ASSERT_TRUE(vault.seal(QStringLiteral("sjukra.is/password"), QStringLiteral("leyndó"), &stored));
    // A fresh seal is in the form that carries its slot.
    EXPECT_TRUE(CredentialVault::isSealedWithSlot(stored));
    // Revealing under another slot fails, empties the output and says the value belongs to another
    // setting.
    EXPECT_FALSE(vault.reveal(QStringLiteral("sms/sms_service_url"), stored, &plain, &error));
    EXPECT_TRUE(plain.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("aðra stillingu"))) << error.toStdString();

    // Through the settings: the insurer password moved to the registry code does not open there.
    IniFolder f;
    // The sealed password is copied under the registry access-code key. Through Settings it opens
    // to nothing and yields one problem.
    f.write("[Þjóðskrá]\nAðgangskóði=" + stored.toUtf8() + "\n");
    Settings s;
    f.readAll(s, { data.path() });
    EXPECT_TRUE(s.credential(SettingKey::Thjodskra_Adgangskodi).isEmpty());
    EXPECT_EQ(s.credentialProblems().size(), 1);
}

TEST(Credentials, AValueOfTheFirstSealedFormIsReadAndSealedAnewBoundToItsKey)
{
    // "leyndó" sealed in the first form (no slot) with this key.
    QTemporaryDir data;
    // A key file written by hand, so the stored text below opens under it.
    QFile key(QDir(data.path()).filePath(QStringLiteral("Glimra.key")));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=\n");
    key.close();
    IniFolder f;
    // As the first form wrote it with this key.
    f.write(
        "[sjukra.is]\nPassword=glimra-sealed:1:a908a546ef5b:YO858Ne4d/6jeD0M+wk4EttLXb2k48RjbUP3LH64HfDgeqPBPMIv\n");
    Settings s;
    f.readAll(s, { data.path() });
    EXPECT_TRUE(s.credentialProblems().isEmpty()) << s.credentialProblems().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(s.credential(SettingKey::Insurer_Password), QStringLiteral("leyndó"));
    ASSERT_TRUE(s.closeFiles());
    // closeFiles alone rewrites the first-form value in the current form, which carries the slot.
    EXPECT_TRUE(f.read().contains("Password=glimra-sealed:2:"));
    Settings next;
    f.readAll(next, { data.path() });
    EXPECT_EQ(next.credential(SettingKey::Insurer_Password), QStringLiteral("leyndó"));
}

TEST(Credentials, TheKeyFileIsMadeOnceAndReadableByItsOwnerOnly)
{
    QTemporaryDir shared, local;
    const QStringList folders = { shared.path(), local.path() };
    // A workstation that looked for the key before another made it.
    CredentialVault late;
    late.setKeyFolders(folders);
    QString plain;
    // `late` looks for the key before any exists; the result is ignored. Its later seal must still
    // use the key `first` creates rather than make its own in `local`.
    late.reveal(kSlot, QStringLiteral("glimra-sealed:2:abc:") + QString(40, QLatin1Char('A')), &plain);

    CredentialVault first;
    first.setKeyFolders(folders);
    QString a, b;
    ASSERT_TRUE(first.seal(kSlot, QStringLiteral("fyrsta"), &a));
    ASSERT_TRUE(late.seal(kSlot, QStringLiteral("seinni"), &b));
    EXPECT_TRUE(QFile::exists(QDir(shared.path()).filePath(QStringLiteral("Glimra.key"))));
    EXPECT_FALSE(QFile::exists(QDir(local.path()).filePath(QStringLiteral("Glimra.key")))) << "a second key";
    // `first` opening `late`'s value shows both used the one key in `shared`.
    ASSERT_TRUE(first.reveal(kSlot, b, &plain));
    EXPECT_EQ(plain, QStringLiteral("seinni"));
#ifndef Q_OS_WIN
    // Off Windows, the key file may be read by its owner and by no group or other user.
    const QFileDevice::Permissions p = QFile::permissions(QDir(shared.path()).filePath(QStringLiteral("Glimra.key")));
    EXPECT_FALSE(
        p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    EXPECT_TRUE(p & QFileDevice::ReadOwner);
#endif

    // Many workstations making the key at the same moment end with one key.
    QTemporaryDir race;
    constexpr int kWorkstations = 8;
    // The latch releases all eight threads together, so they all try to create the key in the same
    // moment.
    std::latch start(kWorkstations);
    std::vector<QString> stored(kWorkstations);
    std::vector<std::thread> threads;
    for (int i = 0; i < kWorkstations; ++i)
        threads.emplace_back([&, i] {
            CredentialVault v;
            v.setKeyFolders({ race.path(), local.path() });
            start.arrive_and_wait();
            v.seal(kSlot, QStringLiteral("gildi %1").arg(i), &stored[size_t(i)]);
        });
    for (std::thread &t : threads)
        t.join();
    CredentialVault reader;
    reader.setKeyFolders({ race.path() });
    for (int i = 0; i < kWorkstations; ++i) {
        // One reader that looks only in `race` opens every value, so every thread sealed with the
        // same key.
        ASSERT_TRUE(reader.reveal(kSlot, stored[size_t(i)], &plain)) << i;
        EXPECT_EQ(plain, QStringLiteral("gildi %1").arg(i));
    }
    // Only Glimra.key is left in the folder, with no second key or leftover file from the race.
    EXPECT_EQ(QDir(race.path()).entryList(QDir::Files), QStringList { QStringLiteral("Glimra.key") });
}
