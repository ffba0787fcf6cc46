// The operation table against spies: every control is wrapped at link time
// (see CMakeLists.txt), so a test sees the exact part of the snapshot each
// set_ operation hands on, and a control's result of -1 is never passed back.
#include <cstring>
#include <string>
#include <vector>

#include "isp_world.h"

// Records what each set_ operation passes to its control and compares it, byte for byte, with a
// slice of an ISP_CONFIG_T. The linker routes calls to the wrapped controls into the spies below,
// which append to g_handed, and kSetOperations tells expect_parts which slice belongs to which
// operation. The tests change the snapshot by writing setting bytes and then calling get_config,
// because the set_ operations read the snapshot and not the live bytes. The slot order of
// CreateIspDev is checked separately, from C++ and through this C function.
extern "C" int picture_c99_check(void);

namespace {

struct Handed {
    std::string control;
    std::vector<unsigned char> bytes;
};

std::vector<Handed> g_handed;

// Takes the part by reference, so one body serves pointer and value controls, and copies the bytes
// at once because a by-value argument is gone when the wrapper returns.
template <typename T>
int spy(const char *control, const T &part)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(&part);
    g_handed.push_back({control, std::vector<unsigned char>(bytes, bytes + sizeof part)});
    // A failing result, so that a 0 from the operation shows it dropped what the control returned.
    return -1;
}

}  // namespace

extern "C" {
#define ISPTEST_SPY_POINTER(control, T) \
    int __wrap_##control(const T *part) { return spy(#control, *part); }
#define ISPTEST_SPY_VALUE(control, T) \
    int __wrap_##control(T value) { return spy(#control, value); }
ISPTEST_SPY_POINTER(QX_ISP_SetExposureAttr, ISP_EXPOSURE_CFG_T)
ISPTEST_SPY_POINTER(QX_ISP_SetWBAttr, ISP_WB_CFG_T)
ISPTEST_SPY_POINTER(QX_ISP_SetWDRAttr, ISP_WDR_CFG_T)
ISPTEST_SPY_POINTER(QX_ISP_SetBLCAttr, ISP_BLC_CFG_T)
ISPTEST_SPY_POINTER(QX_ISP_SetFlickerAttr, uint8_t)
ISPTEST_SPY_POINTER(QX_ISP_SetDNRAttr, ISP_DNR_CFG_T)
ISPTEST_SPY_POINTER(QX_ISP_SetIRAttr, uint8_t)
ISPTEST_SPY_POINTER(QX_ISP_SetDefogAttr, ISP_DEFOG_CFG_T)
ISPTEST_SPY_VALUE(QX_ISP_SetSharpnessAttr, float)
ISPTEST_SPY_VALUE(QX_ISP_SetBrightAttr, uint32_t)
ISPTEST_SPY_VALUE(QX_ISP_SetContrastAttr, uint32_t)
ISPTEST_SPY_VALUE(QX_ISP_SetSaturationAttr, uint32_t)
ISPTEST_SPY_POINTER(QX_ISP_SetSLInhibitionAttr, ISP_SLINHIBITION_CFG_T)
#undef ISPTEST_SPY_VALUE
#undef ISPTEST_SPY_POINTER
}

namespace {

using isptest::IspWorld;

// Each set_ operation, the control it calls and where its part lies in
// ISP_CONFIG_T.
struct SetOperation {
    int (*run)(void);
    const char *control;
    size_t offset;
    size_t size;
};

// Offset and size both come from the member, so an entry follows a change of layout. With
// fSharpness at offset 80, its entry covers bytes 80 to 83.
#define ISPTEST_PART(op, control, member) \
    {op, #control, offsetof(ISP_CONFIG_T, member), sizeof(ISP_CONFIG_T::member)}
const SetOperation kSetOperations[] = {
    ISPTEST_PART(set_exposure, QX_ISP_SetExposureAttr, stExposure),
    ISPTEST_PART(set_awb, QX_ISP_SetWBAttr, stWB),
    ISPTEST_PART(set_wdr, QX_ISP_SetWDRAttr, stWDR),
    ISPTEST_PART(set_blc, QX_ISP_SetBLCAttr, stBLC),
    ISPTEST_PART(set_flcker, QX_ISP_SetFlickerAttr, u8Flicker),
    ISPTEST_PART(set_dnr, QX_ISP_SetDNRAttr, stDNR),
    ISPTEST_PART(set_iris, QX_ISP_SetIRAttr, u8Iris),
    ISPTEST_PART(set_defog, QX_ISP_SetDefogAttr, stDefog),
    ISPTEST_PART(set_sharpness, QX_ISP_SetSharpnessAttr, fSharpness),
    ISPTEST_PART(set_brightness, QX_ISP_SetBrightAttr, u32Brightness),
    ISPTEST_PART(set_Contrast, QX_ISP_SetContrastAttr, u32Contrast),
    ISPTEST_PART(set_Saturation, QX_ISP_SetSaturationAttr, u32Saturation),
    ISPTEST_PART(set_SLInhibition, QX_ISP_SetSLInhibitionAttr, stSLInhibition),
};
#undef ISPTEST_PART

class OperationTable : public IspWorld {
protected:
    void SetUp() override
    {
        IspWorld::SetUp();
        g_handed.clear();
    }

    // Runs every set_ operation and checks that each handed its control the
    // bytes of its part in `config`, and returned 0 although the control failed.
    static void expect_parts(const ISP_CONFIG_T &config)
    {
        const auto *bytes = reinterpret_cast<const unsigned char *>(&config);
        for (const SetOperation &op : kSetOperations) {
            SCOPED_TRACE(op.control);
            // Cleared per operation, so that a size of 1 below means this operation made exactly
            // one control call.
            g_handed.clear();
            EXPECT_EQ(op.run(), 0);
            // Guards the g_handed[0] reads. A failure leaves this helper, so the remaining
            // operations go unchecked.
            ASSERT_EQ(g_handed.size(), 1u);
            EXPECT_EQ(g_handed[0].control, op.control);
            EXPECT_EQ(g_handed[0].bytes,
                      std::vector<unsigned char>(bytes + op.offset, bytes + op.offset + op.size));
        }
    }
};

TEST_F(OperationTable, CreateIspDevFillsTheSlotsInOrder)
{
    ISP_DEV_T dev;
    // A slot that CreateIspDev left alone would keep this pattern and match no expected function.
    std::memset(&dev, 0xAB, sizeof dev);
    EXPECT_EQ(CreateIspDev(&dev), &dev);
    const ISP_DEV_OP expected[16] = {QX_ISP_Start,  QX_ISP_Stop,    set_exposure,  set_awb,        set_wdr,
                                     set_blc,       set_flcker,     set_dnr,       set_iris,       set_defog,
                                     set_sharpness, set_brightness, set_Contrast,  set_Saturation, set_SLInhibition,
                                     get_config};
    ISP_DEV_OP slots[16];
    // Reads the table by position instead of by member name, so two swapped members show.
    std::memcpy(slots, &dev, sizeof slots);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(slots[i], expected[i]) << "slot " << i + 1;
}

TEST_F(OperationTable, PlainCHostSeesTheSameTable)
{
    // The result is the number of the first failed check: a 4 here points to the layout of
    // ISP_CONFIG_T.
    EXPECT_EQ(picture_c99_check(), 0);
}

TEST_F(OperationTable, BeforeAnyGetConfigEverySetOperationHandsOnZeros)
{
    const ISP_CONFIG_T zero = {};
    expect_parts(zero);
}

TEST_F(OperationTable, SetOperationsHandOnTheLastSnapshotOnly)
{
    // The low bytes run from 20 (1300 - 1280) to 123, so none repeats and none is 0.
    for (int offset = 1300; offset <= 1403; ++offset)
        set_byte(offset, static_cast<unsigned char>(offset));  // every byte distinct
    ASSERT_EQ(get_config(), 0);
    ISP_CONFIG_T expected;
    // Filled from the same bytes as the snapshot, so it has to be read before they are cleared.
    QX_ISP_GetConfig(&expected);
    EXPECT_EQ(expected.u8Iris, 0);  // set_iris always hands on iris mode 0
    EXPECT_EQ(expected.stDNR.u8Level2D, 1325 & 0xFF);

    for (int offset = 1300; offset <= 1403; ++offset)
        set_byte(offset, 0);  // not seen until the next get_config
    expect_parts(expected);

    ASSERT_EQ(get_config(), 0);
    const ISP_CONFIG_T zero = {};
    expect_parts(zero);
}

}  // namespace
