/*
 * Returns the one SiPrintout, created on first call, shared program-wide.
 */
#include "card/siprintout.h"

namespace glimra {

SiPrintout &siPrintout()
{
    static SiPrintout values;
    return values;
}

} // namespace glimra
