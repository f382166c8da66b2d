/*
 * Holds the single process-wide DagbokHooks, built on first use and shared by every caller.
 */
#include "diary/ui/dagbokhooks.h"

namespace glimra {

DagbokHooks &dagbokHooks()
{
    static DagbokHooks hooks;
    return hooks;
}

} // namespace glimra
