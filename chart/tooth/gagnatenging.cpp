#include "chart/tooth/gagnatenging.h"

namespace glimra {

namespace {
GagnaTenging &defaultTenging()
{
    static GagnaTenging t;
    return t;
}
} // namespace

void setSjalfgefinTenging(const GagnaTenging &t) { defaultTenging() = t; }
const GagnaTenging &sjalfgefinTenging() { return defaultTenging(); }

bool innanLaesingar(const GagnaTenging &t, const std::function<bool()> &work, bool skrifar)
{
    if (t.laesa && !t.laesa())
        return false;
    const bool ok = work();
    if (!ok) {
        if (skrifar && t.afturkalla)
            t.afturkalla();
        else if (t.aflaesa)
            t.aflaesa();
        return false;
    }
    return t.aflaesa ? t.aflaesa() : true;
}

} // namespace glimra
