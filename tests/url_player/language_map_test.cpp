#include "url_player/language_map.h"

#include <gtest/gtest.h>

using Case = std::pair<const char*, const char*>;

TEST(LanguageMap, ACodeMustMatchExactly)
{
    const Case cases[] = {{"aar", "aa"}, {"zul", "zu"}, {"fre", "fr"}, {"fra", "fr"}, {"mol", "mo"},
        {"ndl", "nd"}, {"bih", "bh"}, {"bos", nullptr}, {"ENG", nullptr}, {"en", nullptr}, {"engl", nullptr},
        {"", nullptr}, {nullptr, nullptr}};
    for (const auto& [code, tag] : cases)
        EXPECT_STREQ(getBcp47FromIso639(code), tag) << code;
}

TEST(LanguageMap, ATagGivesTheFirstCodeOfItsLanguage)
{
    const Case cases[] = {{"en-GB", "eng"}, {"fr", "fra"}, {"nl", "dut"}, {"zh", "chi"}, {"sr", "scc"},
        {"hr", "hrv"}, {"nd", "nde"}, {"bs", nullptr}, {"EN", nullptr}, {"e", nullptr}, {"", nullptr},
        {nullptr, nullptr}};
    for (const auto& [tag, code] : cases)
        EXPECT_STREQ(getIso639FromBcp47(tag), code) << tag;
}
