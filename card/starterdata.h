#pragma once
// The starter procedure register and effect names a new data folder gets, read from the
// program folder's resources (Adgerdaskra.txt and Effect.txt). See the head of each file for
// its columns.
#include "card/procedures.h"
#include "chart/tooth/gagnatenging.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace glimra {

// Lines "num;description;kind T/S/K;examination 0/1;specialties A-F or -;effect;fee0;fee1;fee2";
// "#" starts a comment. A line that cannot be read is skipped and named in *villur.
QList<Adgerd> lesaByrjunarAdgerdir(const QString &text, QStringList *villur = nullptr);
// Lines "code;name".
QList<QPair<int, QString>> lesaEffectNofn(const QString &text, QStringList *villur = nullptr);

// Fills fee.db from resourcesFolder/Adgerdaskra.txt when it has no rows, and effect.db from
// resourcesFolder/Effect.txt when it has none (one unit of work). A register that already has
// rows is never touched. *settInn gets the procedures added.
bool fyllaByrjunargogn(
    const GagnaTenging &t, const QString &resourcesFolder, int *settInn = nullptr, QString *villa = nullptr);

} // namespace glimra
