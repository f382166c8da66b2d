#pragma once
// How the procedure register and the tooth status reach the data folder: the session that
// holds the data alias, and the folder lock of the data module (laesa / aflaesa; a unit of work
// that gives up calls afturkalla). The program builds one from its data module
// (tengingFraGagnaeiningu); tests build one over their own session and store.
#include "datastore/engine.h"
#include "datastore/unitofwork.h"

#include <QString>
#include <functional>

namespace glimra {

class TDataForm;

struct GagnaTenging {
    Session *session = nullptr;
    QString alias = QStringLiteral("VORP");
    std::function<bool()> laesa; // takes the folder lock (nests); false when refused
    std::function<bool()> aflaesa; // ends the unit; false when the store refused it
    std::function<void()> afturkalla; // ends the unit, dropping what it wrote

    bool gild() const { return session && session->store(alias); }
    // The folder lock as the lock of a unit of work (UnitOfWork::run).
    UnitLock lock() const { return { laesa, aflaesa, afturkalla }; }
};

// The tenging of the program's data module (its session, alias and folder lock).
GagnaTenging tengingFraGagnaeiningu(TDataForm &module);

// The tenging the windows use when none is given: set by the program at start-up.
void setSjalfgefinTenging(const GagnaTenging &t);
const GagnaTenging &sjalfgefinTenging();

} // namespace glimra
