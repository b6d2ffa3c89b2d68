/*
 * Checks the process-wide store behind the vPiMgr_ and vStrmMgr_ functions, which setters fill and
 * getters read. A getter lends a pointer to its text, so the last two tests check that a lent text
 * stays whole and unchanged while other values are stored. The state outlives each test, so a test
 * sets or resets what it goes on to check.
 */
#include "report/report_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

namespace {

// The pointer starts at a text of its own, so a getter that leaves it alone shows as "unwritten"
// and one that stores null as "NULL".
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
        // Null leaves the stored text as it was, and a getter that is given null must simply
        // return.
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
    // Replaces the whole earlier value; a small number is padded with zeros to eight digits.
    vPiMgr_SetMediaDrrorValue(255);
    EXPECT_EQ(Get(vPiMgr_GetMediaDrrorValue), "0x000000FF");
    vPiMgr_SetMediaDrrorValue(0);
    EXPECT_EQ(Get(vPiMgr_GetMediaDrrorValue), "NULL");
}

TEST(ReportStore, OnlyTheLinkSpeedOutlivesAReset)
{
    std::thread writer([] { vPiMgr_SetLinkSpeed(2.0); });
    // Runs while the writer may be storing, so the result is not checked; only the join makes the
    // value certain.
    vPiMgr_GetLinkSpeed();
    writer.join();
    vPiMgr_SetExternalHUV(true);
    EXPECT_TRUE(vStrmMgr_GetExternalHUV());
    ResetReportStore();
    EXPECT_FALSE(vStrmMgr_GetExternalHUV());
    // The speed comes back divided by 1024: 2 / 1024 = 0.001953125.
    EXPECT_EQ(vPiMgr_GetLinkSpeed(), 0.001953125);
}

// A status that the player stores while the host copies the last one: the copy is always one whole text.
TEST(ReportStore, AHostCopyingALentTextWhileAPlayerStoresAnotherGetsOneWholeText)
{
    const std::set<std::string> statuses = {"PLAYREADY_OK", "PLAYREADY_SERVER_ERROR"};
    // Stored before the host starts, so that it cannot read null or an earlier test's text.
    vPiMgr_SetMediaSubtype("PLAYREADY_SERVER_ERROR");
    std::atomic<bool> reading {false};
    std::atomic<bool> done {false};
    std::set<std::string> seen;
    std::thread host([&] {
        while (!done) {
            char* text = nullptr;
            vPiMgr_GetMediaSubtype(&text);
            seen.insert(text ? text : "NULL");
            reading = true;
        }
    });
    // Without this wait, all the stores could be over before the host's first read.
    while (!reading) {
        std::this_thread::yield();
    }
    for (int i = 0; i < 200000; ++i) {
        vPiMgr_SetMediaSubtype("PLAYREADY_OK");
        vPiMgr_SetMediaSubtype("PLAYREADY_SERVER_ERROR");
    }
    done = true;
    host.join();
    for (const auto& text : seen)
        EXPECT_TRUE(statuses.count(text)) << text;
}

// The header's promise to a host that keeps the pointer a little longer: the text that it was lent stays as
// it was while the next values are stored, also when that text was lent a second time.
TEST(ReportStore, ALentTextOutlastsTheValuesStoredAfterIt)
{
    const struct {
        const char* name;
        void (*set)(unsigned n);
        void (*get)(char**);
    } fields[] = {
        {"start date",
            [](unsigned n) { vPiMgr_SetStartDate(("2024-05-01T10:00:" + std::to_string(n)).c_str()); },
            vPiMgr_GetStartDate},
        {"subtype", [](unsigned n) { vPiMgr_SetMediaSubtype(("status " + std::to_string(n)).c_str()); },
            vPiMgr_GetMediaSubtype},
        {"asset id", [](unsigned n) { vStrmMgr_SetAssetID(("asset " + std::to_string(n)).c_str()); },
            vPiMgr_GetAssetID},
        {"error value", [](unsigned n) { vPiMgr_SetMediaDrrorValue(0x8004C600 + n); },
            vPiMgr_GetMediaDrrorValue},
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name);
        ResetReportStore();
        for (unsigned n = 0; n < kLentTextsKept; ++n)
            field.set(n);
        // Stores the oldest text again. It must count as new from here on, or the stores below
        // could reach its place too early.
        field.set(0);
        char* lent = nullptr;
        field.get(&lent);
        ASSERT_NE(lent, nullptr);
        const std::string lentText = lent;
        for (unsigned n = 100; n < 100 + kLentTextsKept; ++n)
            field.set(n);
        EXPECT_EQ(lent, lentText);
        // Shows that the later values did arrive; otherwise an unchanged text would prove nothing.
        EXPECT_NE(Get(field.get), lentText);
    }
}

} // namespace
