// Qt's own windows speak Icelandic once the program's translation is installed.
#include "foundation/ui/qttranslation.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace glimra;

namespace {
QString q(const char *s) { return QString::fromUtf8(s); }

QStringList labelTexts(QWidget *w)
{
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>())
        out << l->text();
    return out;
}
} // namespace

TEST(QtTranslation, StandardButtonsAndDialogsComeOutIcelandic)
{
    // Before: Qt's own English.
    {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Cancel);
        ASSERT_EQ(box.button(QMessageBox::Cancel)->text(), q("Cancel")) << "a translation is installed already";
    }
    ASSERT_TRUE(installQtTranslation());
    EXPECT_TRUE(installQtTranslation()); // a second call changes nothing

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No
        | QMessageBox::Save | QMessageBox::Discard | QMessageBox::Close);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), q("Hætta við")); // as the program's own windows say it
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), q("OK"));
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), q("&Já"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), q("&Nei"));
    EXPECT_EQ(box.button(QMessageBox::Save)->text(), q("Vista"));
    EXPECT_EQ(box.button(QMessageBox::Discard)->text(), q("Henda"));
    EXPECT_EQ(box.button(QMessageBox::Close)->text(), q("Loka"));

    QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Apply | QDialogButtonBox::Help);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), q("Opna"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Apply)->text(), q("Virkja"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Help)->text(), q("Hjálp"));

    // The file and folder dialog (Qt's own, as on Linux).
    QFileDialog file(nullptr, q("Velja nýja mynd"));
    file.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList fileLabels = labelTexts(&file);
    EXPECT_TRUE(fileLabels.contains(q("Leita í:"))) << fileLabels.join(u'|').toStdString();
    EXPECT_TRUE(fileLabels.contains(q("Skráar&heiti:"))) << fileLabels.join(u'|').toStdString();
    EXPECT_TRUE(fileLabels.contains(q("Skráargerð:"))) << fileLabels.join(u'|').toStdString();
    QFileDialog folder;
    folder.setOption(QFileDialog::DontUseNativeDialog);
    folder.setFileMode(QFileDialog::Directory);
    EXPECT_TRUE(labelTexts(&folder).contains(q("Mappa:"))) << labelTexts(&folder).join(u'|').toStdString();

    QFontDialog font;
    font.setOption(QFontDialog::DontUseNativeDialog);
    EXPECT_EQ(font.windowTitle(), q("Veldu letur"));
    EXPECT_TRUE(labelTexts(&font).contains(q("&Stærð"))) << labelTexts(&font).join(u'|').toStdString();

    QColorDialog colour;
    colour.setOption(QColorDialog::DontUseNativeDialog);
    EXPECT_EQ(colour.windowTitle(), q("Veldu lit"));
    EXPECT_TRUE(labelTexts(&colour).contains(q("&Rauður:"))) << labelTexts(&colour).join(u'|').toStdString();

    QPrintPreviewDialog preview;
    EXPECT_EQ(preview.windowTitle(), q("Forskoðun prentunar"));

    // The edit menu of a text box.
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (QAction *a : menu->actions())
        items << a->text().section(u'\t', 0, 0);
    EXPECT_TRUE(items.contains(q("&Líma"))) << items.join(u'|').toStdString();
    EXPECT_TRUE(items.contains(q("Velja allt"))) << items.join(u'|').toStdString();
}
