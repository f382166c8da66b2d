// The component-state store: values come back as saved, and a save of values that did not change
// leaves the file as it was (no write and disk sync on every exit).
#include "settings/componentstore.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace glimra;

namespace {

const QDateTime kLongAgo(QDate(2020, 1, 1), QTime(12, 0));

// Dates the file long ago: a write of it shows as a newer date.
void backdate(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(kLongAgo, QFileDevice::FileModificationTime));
}
bool writtenSinceBackdated(const QString &path) { return QFileInfo(path).lastModified() != kLongAgo; }

TEST(ComponentStore, UnchangedValuesAreNotWrittenAgain)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("state.ini"));
    QWidget root;
    auto *box = new QCheckBox(&root);
    box->setObjectName(QStringLiteral("M_warnexit"));
    auto *edit = new QLineEdit(&root);
    edit->setObjectName(QStringLiteral("Listdate"));
    box->setChecked(true);
    edit->setText(QStringLiteral("Þórður, 12.03.2026"));
    const QStringList entries { QStringLiteral("M_warnexit.checked"), QStringLiteral("Listdate.text") };
    const QStringList items { QStringLiteral("12 Anna"), QStringLiteral("7 Björn") };
    {
        ComponentStore store(file);
        store.save(&root, QStringLiteral("Stillingar"), entries);
        store.setValue(QStringLiteral("Stillingar"), QStringLiteral("LastPatients.Items"), items);
        store.setValue(QStringLiteral("PatientsList"), QStringLiteral("Col_0"), 120);
        store.sync();
    }
    backdate(file);
    ASSERT_FALSE(writtenSinceBackdated(file));

    // The next run: restored, then saved with nothing changed.
    QWidget again;
    auto *box2 = new QCheckBox(&again);
    box2->setObjectName(QStringLiteral("M_warnexit"));
    auto *edit2 = new QLineEdit(&again);
    edit2->setObjectName(QStringLiteral("Listdate"));
    {
        ComponentStore store(file);
        store.restore(&again, QStringLiteral("Stillingar"), entries);
        EXPECT_TRUE(box2->isChecked());
        EXPECT_EQ(edit2->text(), QStringLiteral("Þórður, 12.03.2026"));
        EXPECT_EQ(
            store.value(QStringLiteral("Stillingar"), QStringLiteral("LastPatients.Items")).toStringList(), items);
        store.save(&again, QStringLiteral("Stillingar"), entries);
        store.setValue(QStringLiteral("Stillingar"), QStringLiteral("LastPatients.Items"), items);
        store.setValue(QStringLiteral("PatientsList"), QStringLiteral("Col_0"), 120);
        store.sync();
    }
    EXPECT_FALSE(writtenSinceBackdated(file)) << "the file was written again with nothing changed";

    // A change is written, and only the changed value differs when read back.
    box2->setChecked(false);
    {
        ComponentStore store(file);
        store.save(&again, QStringLiteral("Stillingar"), entries);
        store.setValue(QStringLiteral("PatientsList"), QStringLiteral("Col_0"), 80);
        store.sync();
    }
    EXPECT_TRUE(writtenSinceBackdated(file));
    QWidget third;
    auto *box3 = new QCheckBox(&third);
    box3->setObjectName(QStringLiteral("M_warnexit"));
    box3->setChecked(true);
    ComponentStore store(file);
    store.restore(&third, QStringLiteral("Stillingar"), entries);
    EXPECT_FALSE(box3->isChecked());
    EXPECT_EQ(store.value(QStringLiteral("PatientsList"), QStringLiteral("Col_0")).toInt(), 80);
    EXPECT_EQ(store.value(QStringLiteral("Stillingar"), QStringLiteral("LastPatients.Items")).toStringList(), items);
}

} // namespace
