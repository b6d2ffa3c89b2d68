#include "report/report_store.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

std::string Get(void (*getter)(char**))
{
    char unwritten[] = "unwritten";
    char* text = unwritten;
    getter(&text);
    return text ? text : "NULL";
}

TEST(ReportStore, KeepsThirtyOneCharactersOfEachTextUntilItIsReset)
{
    const struct {
        void (*set)(const char*);
        void (*get)(char**);
        const char* afterReset;
    } fields[] = {{vPiMgr_SetStartDate, vPiMgr_GetStartDate, "NULL"},
        {vPiMgr_SetMediaSubtype, vPiMgr_GetMediaSubtype, "NULL"},
        {vStrmMgr_SetAssetID, vPiMgr_GetAssetID, "noAssetId"}};
    for (const auto& field : fields) {
        field.set(std::string(40, 'x').c_str());
        field.set(nullptr);
        field.get(nullptr);
        EXPECT_EQ(Get(field.get), std::string(31, 'x'));
        ResetReportStore();
        EXPECT_EQ(Get(field.get), field.afterReset);
        field.set("");
        EXPECT_EQ(Get(field.get), "NULL");
    }
}

TEST(ReportStore, TheErrorValueIsEightDigitsOrNothing)
{
    vPiMgr_SetMediaDrrorValue(0x8004C600);
    vPiMgr_SetMediaDrrorValue(255);
    EXPECT_EQ(Get(vPiMgr_GetMediaDrrorValue), "0x000000FF");
    vPiMgr_SetMediaDrrorValue(0);
    EXPECT_EQ(Get(vPiMgr_GetMediaDrrorValue), "NULL");
}

TEST(ReportStore, OnlyTheLinkSpeedOutlivesAReset)
{
    std::thread writer([] { vPiMgr_SetLinkSpeed(2.0); });
    vPiMgr_GetLinkSpeed();
    writer.join();
    vPiMgr_SetExternalHUV(true);
    EXPECT_TRUE(vStrmMgr_GetExternalHUV());
    ResetReportStore();
    EXPECT_FALSE(vStrmMgr_GetExternalHUV());
    EXPECT_EQ(vPiMgr_GetLinkSpeed(), 0.001953125);
}

} // namespace
