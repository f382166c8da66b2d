#pragma once
// The master record's controls on the main window's page "Stofn", for the parts that set them as a
// user would (the card's fee class, the insurer's status): the page is then changed and is saved
// with the patient.
#include "shell/ui/tmainform.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>

namespace glimra {

// The control of that object name on the page "Stofn" (the patient register made them); nullptr
// when the page or the control is not there.
template <typename T>
T *stofnControl(TMainform &main, const char *name)
{
    QWidget *page = main.page(QStringLiteral("Stofn"));
    return page ? page->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

// A text typed into a box (nothing when it holds that text already).
inline void typeInto(QLineEdit *e, const QString &text)
{
    if (!e || e->text() == text)
        return;
    e->setText(text);
    emit e->textEdited(text);
}

// An item chosen in a list box (nothing when it is chosen already or not there).
inline void chooseItem(QComboBox *c, int index)
{
    if (!c || c->currentIndex() == index || index < 0 || index >= c->count())
        return;
    c->setCurrentIndex(index);
    emit c->activated(index);
}

} // namespace glimra
