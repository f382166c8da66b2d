#pragma once
// What the procedure register's windows need from parts of the program that are built later
// or elsewhere, registered by them at start-up:
//   - the print engine: prentun receives the title of the print-options dialog and the pages of
//     the listing (each page its lines); it answers false when the user cancelled. Until the
//     print engine registers itself the lines go to whatever capture is set here.
//   - the card and the treatment plan: where a number chosen in the pick list goes (client 0:
//     the card's line entry, which starts a new line first when it is not showing; client 1:
//     the plan, when it is showing).
//   - the settings: the specialty bits of practitioner number 1, the practice heading of the
//     printed list (the name of practitioner entry 0) and the list printer's page length.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace glimra {

struct AdgerdaTengingar {
    std::function<bool(const QString &title, const QList<QStringList> &pages)> prentun;
    std::function<void(const QString &num)> tilKorts; // pick list, client 0 (GotAdg)
    std::function<void(const QString &num)> tilAaetlunar; // pick list, client 1
    std::function<quint32()> serfraedigreinarLaeknis1;
    std::function<QString()> stofuHeiti;
    std::function<int()> sidulengd; // lines per page of the list printer
    QString forritsmappa; // program folder (Resources\Grunn.txt)
};

AdgerdaTengingar &adgerdaTengingar();

} // namespace glimra
