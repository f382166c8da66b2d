// The table of keys: each key once, its default the one place a default is written.
#include "settings/settings.h"
#include "testsupport/fakes.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace glimra;

TEST(SettingKeys, EachSectionAndKeyIsDeclaredOnceAndFoundByName)
{
    QSet<QString> seen;
    for (const SettingDef &d : settingTable()) {
        // Paths are compared lower-cased, so two keys that differ only in case count as
        // duplicates. The lookup by upper-cased section and name below shows that findSettingKey
        // ignores case.
        const QString path = settingPath(d.id).toLower();
        EXPECT_FALSE(seen.contains(path)) << path.toStdString();
        seen.insert(path);
        EXPECT_EQ(findSettingKey(settingSection(d.id).toUpper(), settingName(d.id).toUpper()), d.id);
        if (d.rule == SettingRule::Range) {
            EXPECT_LE(d.min, d.max) << path.toStdString();
        }
    }
    // An unknown key gives an empty optional rather than any id.
    EXPECT_FALSE(findSettingKey(QStringLiteral("Options"), QStringLiteral("Flexsearch")).has_value());
}

TEST(SettingKeys, AnEmptyFileReadsEveryKeyAsItsDefault)
{
    QTemporaryDir dir;
    const QString vorp = dir.filePath(QStringLiteral("Vorp.ini"));
    // Creates an empty Vorp.ini; the temporary QFile closes it at the end of the statement.
    QFile(vorp).open(QIODevice::WriteOnly);
    Settings s;
    // The reads follow the order of the settings tests' Files::readAll, without the shared file.
    s.openLocal(vorp);
    s.readCommon();
    s.readIniFormat();
    s.readFirstPart(dir.path(), QString());
    s.readSecondPart();
    for (const SettingDef &d : settingTable()) {
        // Secret settings are checked through credential() and must start empty.
        if (d.kind == SettingKind::Secret) {
            EXPECT_TRUE(s.credential(d.id).isEmpty());
            continue;
        }
        QString expected = settingDefault(d.id);
        // Trailing-delimiter settings read back with a slash appended, unless the default already
        // ends in a backslash.
        if (d.rule == SettingRule::TrailingDelimiter && !expected.endsWith(QLatin1Char('\\')))
            expected += QLatin1Char('/');
        EXPECT_EQ(s.text(d.id), expected) << settingPath(d.id).toStdString();
    }
    // A fresh Settings holds the defaults before anything is read.
    Settings fresh;
    EXPECT_EQ(fresh.text(SettingKey::Path_Skjalasafn), QStringLiteral("C:\\Glimra\\Skjalasafn\\%h\\%n %N"));
    EXPECT_TRUE(fresh.flag(SettingKey::Options_Card_visible));
}

TEST(SettingKeys, NoDefaultTextIsWrittenAnywhereElseInTheProgram)
{
    // A default spelled out again beside the table would drift from it; callers ask the table.
    QStringList defaults;
    for (const SettingDef &d : settingTable())
        if (d.kind == SettingKind::Text && qstrlen(d.def) >= 12)
            defaults << QString::fromUtf8(d.def);
    const QString root = glimra::test::sourceDir();
    QDirIterator it(
        root, { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        // Build output, every tests folder and the file that holds the table are skipped.
        if (rel.startsWith(QLatin1String("build")) || rel.contains(QLatin1String("/tests/"))
            || rel == QLatin1String("settings/settingkeys.cpp"))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        ++files;
        const QString source = QString::fromUtf8(f.readAll());
        for (QString def : std::as_const(defaults)) {
            // As a C++ string literal writes it.
            def.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
            EXPECT_FALSE(source.contains(def)) << rel.toStdString() << " repeats the default " << def.toStdString();
        }
    }
    // Makes the test fail if the walk found almost nothing, as with a wrong source folder, instead
    // of passing with no files checked.
    EXPECT_GT(files, 100);
}
