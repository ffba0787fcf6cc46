// The field dump's proof over the boundary's record list, one record added
// to the list: with its field description (case 0) the proof holds; without
// it (case 1) the build stops.
#include <cstddef>

#include "dumped_records.h"

typedef struct {
    HI_U32 u32Strength;
    HI_U16 u16Level;
} ISP_ADDED_ATTR_S;
HI_S32 HI_MPI_ISP_GetAddedAttr(ISP_DEV IspDev, ISP_ADDED_ATTR_S *pstAttr);
HI_S32 HI_MPI_ISP_SetAddedAttr(ISP_DEV IspDev, const ISP_ADDED_ATTR_S *pstAttr);

#define RECORDS_WITH_ONE_MORE(X) \
    ISPTUNE_SDK_RECORDS(X) X(Added, ISP_ADDED_ATTR_S, ISP_DEV, HI_MPI_ISP_GetAddedAttr, HI_MPI_ISP_SetAddedAttr, single)

#if REFUSAL_CASE == 0
template <> struct records::Fields<ISP_ADDED_ATTR_S> {
    using Self = ISP_ADDED_ATTR_S;
    static constexpr bool kDescribed = true;
    static constexpr const char *kName = "ISP_ADDED_ATTR_S";
    template <typename V> static constexpr void visit(V &&v)
    {
        v("u32Strength", &Self::u32Strength, offsetof(Self, u32Strength));
        v("u16Level", &Self::u16Level, offsetof(Self, u16Level));
    }
};
#elif REFUSAL_CASE == 1  // refused: no field description for ISP_ADDED_ATTR_S in record_fields.h
#endif

namespace records {
ISPTUNE_PROVE_DUMPED(RECORDS_WITH_ONE_MORE)
}  // namespace records
