#include "url_player/KelAVComponent.h"

#include <gtest/gtest.h>

constexpr auto kIso639 = KelAVComponent::LANGUAGE_TYPE_ISO_639_2;
constexpr auto kBcp47 = KelAVComponent::LANGUAGE_TYPE_BCP_47;

TEST(KelAVComponent, StartsAsAnUnknownInactiveVideoTrack)
{
    const KelAVComponent track;
    EXPECT_EQ(track.type, UVABackend::AV_COMPONENT_VIDEO);
    EXPECT_STREQ(track.encoding, "UNKNOWN_ENCODING");
    EXPECT_STREQ(track.getLanguage(kIso639), "und");
    EXPECT_STREQ(track.getLanguage(kBcp47), "und");
    EXPECT_EQ(track.getBandWidth(), 128000);
    EXPECT_FALSE(track.getId() || track.getLabel() || track.isActive() || track.has_pid);
}

TEST(KelAVComponent, CopiesItsTextsAndOnlyTheIdGivesWayToNull)
{
    KelAVComponent track;
    track.setId(std::string("7").c_str());
    track.setLabel(std::string("Commentary").c_str());
    track.setLabel(track.getLabel());
    track.setEncoding("E-AC3");
    track.setLanguage("deu", kIso639);
    track.setLanguage("de-AT", kBcp47);
    EXPECT_STREQ(track.getId(), "7");

    const auto wrongForm = static_cast<KelAVComponent::LANGUAGE_TYPE>(2);
    track.setLanguage("fra", wrongForm);
    track.setLanguage(nullptr, kIso639);
    track.setId(nullptr);
    track.setLabel(nullptr);
    track.setEncoding(nullptr);
    EXPECT_EQ(track.getId(), nullptr);
    EXPECT_STREQ(track.getLabel(), "Commentary");
    EXPECT_STREQ(track.encoding, "E-AC3");
    EXPECT_STREQ(track.language_iso639, "deu");
    EXPECT_STREQ(track.language_bcp47, "de-AT");
    EXPECT_EQ(track.getLanguage(wrongForm), nullptr);
}

TEST(KelAVComponent, AFalseFlagKeepsTheNumber)
{
    KelAVComponent track;
    track.setPID(true, 33);
    track.setComponentTag(true, 44);
    track.setPID(false, 5);
    track.setComponentTag(false, 6);
    EXPECT_FALSE(track.has_pid || track.has_component_tag);
    EXPECT_EQ(track.pid, 33);
    EXPECT_EQ(track.component_tag, 44);
}
