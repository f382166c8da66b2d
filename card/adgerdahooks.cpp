/*
 * Holds the one process-wide set of procedure hooks, created on first use.
 */
#include "card/adgerdahooks.h"

namespace glimra {

AdgerdaTengingar &adgerdaTengingar()
{
    static AdgerdaTengingar t;
    return t;
}

} // namespace glimra
