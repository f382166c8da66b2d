#pragma once
// The demo practice the benchmarks run on: GLIMRA_BENCH_PRACTICE names its folder (scripts/bench.sh
// makes it once and keeps it), whose data module is opened here.
#include "datastore/dataform.h"
#include "settings/settingkeys.h"
#include "settings/settings.h"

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

// The demo practice's appointment book: 8 to 18 in quarter hours, slots numbered from 0.
inline void demoDiarySettings(glimra::Settings &settings)
{
    settings.setNumber(glimra::SettingKey::Scheduler_Start_hour, 8);
    settings.setNumber(glimra::SettingKey::Scheduler_Final_hour, 18);
    settings.setNumber(glimra::SettingKey::Scheduler_Slots_per_hour, 4);
    settings.setNumber(glimra::SettingKey::Scheduler_Slot_encoding, 0);
}

} // namespace bench
