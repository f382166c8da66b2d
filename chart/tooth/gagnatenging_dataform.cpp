// Kept apart so that programs that never use the data module do not need it linked.
#include "chart/tooth/gagnatenging.h"

#include "datastore/dataform.h"

namespace glimra {

GagnaTenging tengingFraGagnaeiningu(TDataForm &module)
{
    GagnaTenging t;
    t.session = &module.session();
    t.alias = module.config().dataAlias;
    TDataForm *m = &module;
    t.laesa = [m] { return m->laesa(); };
    t.aflaesa = [m] { return m->aflaesa(); };
    t.afturkalla = [m] { m->afturkalla(); };
    return t;
}

} // namespace glimra
