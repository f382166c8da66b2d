#pragma once
// A program folder of its own (Temp, Prent), printer settings in memory and an engine with the
// shipped control sequences and character tables, for the print engine's tests.
#include "printing/ritvel.h"

#include "testsupport/fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace glimra::test {

class PrintFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("Temp"));
        QDir(dir.path()).mkpath(QStringLiteral("Prent"));
        PrintEnvironment env;
        env.settings = &settings;
        env.programFolder = dir.path();
        env.tempDir = dir.filePath(QStringLiteral("Temp"));
        env.printFolder = dir.filePath(QStringLiteral("Prent"));
        env.practitioners = &practitioners;
        engine.setEnvironment(env);
        engine.prentinit(QDir(sourceDir()).filePath(QStringLiteral("resources/program/resources")));
    }

    // Sets a document section's keys ("key=value" pairs).
    void section(int doc, std::initializer_list<std::pair<const char *, const char *>> keys)
    {
        ValueList &list = settings.documents[size_t(doc)];
        list.clear();
        for (const auto &[k, v] : keys)
            list.setValue(QString::fromUtf8(k), QString::fromUtf8(v));
    }
    void printer(int n, std::initializer_list<std::pair<const char *, const char *>> keys)
    {
        ValueList &list = settings.printers[size_t(n - 1)];
        list.clear();
        for (const auto &[k, v] : keys)
            list.setValue(QString::fromUtf8(k), QString::fromUtf8(v));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Files left in a folder (temporary files of a half-written output would show here).
    QStringList filesIn(const QString &folder) const
    {
        return QDir(dir.filePath(folder)).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir dir;
    PrinterSettings settings;
    std::array<Practitioner, kPractitioners> practitioners;
    Ritvel engine;
    ScriptedPrompts prompts;
};

} // namespace glimra::test
