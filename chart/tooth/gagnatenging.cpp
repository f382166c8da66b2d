/*
 * Keeps one program-wide GagnaTenging in a function-local static; setSjalfgefinTenging copies over
 * it, and sjalfgefinTenging returns it.
 */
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

} // namespace glimra
