/* Compiled as C99: the public tables header must be plain C, and a C unit
 * must see the objects with the sizes the library defines. */
#include <stddef.h>

#include "isptune_tables.h"

size_t tables_c_sizeof(int which);

size_t tables_c_sizeof(int which)
{
    const size_t sizes[] = {sizeof gColorSatAttr,        sizeof gColorNoiseSuppressStr, sizeof gColorMeshStrength,
                            sizeof gColorAEWeightTable,  sizeof gColorLowCCM,           sizeof gColorAGainRangeMax,
                            sizeof gColorCCMLowColorTemp, sizeof gNightDefog,           sizeof gNightSharpenUd,
                            sizeof gNightMeshStrength,   sizeof gNightAEWeightTable,    sizeof g_gamma_table_night,
                            sizeof gNightCompensation};
    return which >= 0 && (size_t)which < sizeof sizes / sizeof sizes[0] ? sizes[which] : 0;
}
