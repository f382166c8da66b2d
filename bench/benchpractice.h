#pragma once
// The demo practice the benchmarks run on: GLIMRA_BENCH_PRACTICE names its folder (scripts/bench.sh
// makes it once and keeps it), whose data module is opened here.
#include "datastore/dataform.h"

#include <QFileInfo>
#include <QString>
#include <memory>

namespace bench {

// The practice's data module, or nullptr with *error saying why.
inline std::unique_ptr<glimra::TDataForm> openDemoPractice(QString *error)
{
    const QString folder = qEnvironmentVariable("GLIMRA_BENCH_PRACTICE");
    if (folder.isEmpty() || !QFileInfo::exists(folder + QStringLiteral("/DB"))) {
        *error = QStringLiteral("GLIMRA_BENCH_PRACTICE does not name a demo practice (run scripts/bench.sh)");
        return nullptr;
    }
    glimra::DataConfig c;
    c.dataDir = folder + QStringLiteral("/DB");
    c.localDir = folder + QStringLiteral("/LocalDB");
    auto data = std::make_unique<glimra::TDataForm>();
    if (!data->create(c, error))
        return nullptr;
    return data;
}

} // namespace bench
