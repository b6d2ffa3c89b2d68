#include "url_player/language_map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

using Case = std::pair<const char*, const char*>;

TEST(LanguageMap, ACodeMustMatchExactly)
{
    const Case cases[] = {{"aar", "aa"}, {"zul", "zu"}, {"fre", "fr"}, {"fra", "fr"}, {"mol", "mo"},
        {"ndl", nullptr}, {"bih", "bh"}, {"bos", nullptr}, {"ENG", nullptr}, {"en", nullptr},
        {"engl", nullptr}, {"", nullptr}, {nullptr, nullptr}};
    for (const auto& [code, tag] : cases)
        EXPECT_STREQ(getBcp47FromIso639(code), tag) << code;
}

TEST(LanguageMap, ATagGivesTheCodeOfTheLanguageThatItsFirstSubtagNames)
{
    const Case cases[] = {{"en-GB", "eng"}, {"en_GB", "eng"}, {"EN", "eng"}, {"En-gb", "eng"}, {"ENG", "eng"},
        {"fr", "fra"}, {"nl", "dut"}, {"zh", "chi"}, {"sr", "scc"}, {"hr", "hrv"}, {"nd", "nde"},
        {"est", "est"}, {"est-EE", "est"}, {"fre", "fre"}, {"mol", "mol"}, {"fil", "fil"}, {"FIL_ph", "fil"},
        {"nds-DE", "nds"}, {"gsw", "gsw"}, {"ndl", nullptr}, {"qaa", nullptr}, {"xyz", nullptr},
        {"engl", nullptr}, {"e-GB", nullptr}, {"-en", nullptr}, {"e1", nullptr}, {"bs", nullptr},
        {"e", nullptr}, {"", nullptr}, {nullptr, nullptr}};
    for (const auto& [tag, code] : cases)
        EXPECT_STREQ(getIso639FromBcp47(tag), code) << tag;
}

TEST(LanguageMap, ALanguageMatchesUnderEitherCodeAndNorwegianInEitherWrittenForm)
{
    const struct {
        const char* track;
        const char* preferred;
        LanguageMatch match;
    } cases[] = {{"fre", "fra", LanguageMatch::Same}, {"fra", "fr", LanguageMatch::Same},
        {"fil", "fil", LanguageMatch::Same}, {"nor", "no", LanguageMatch::Same},
        {"nob", "nor", LanguageMatch::Variety}, {"nno", "no", LanguageMatch::Variety},
        {"nb", "nor", LanguageMatch::Variety}, {"nor", "nob", LanguageMatch::None},
        {"nob", "nno", LanguageMatch::None}, {"eng", "deu", LanguageMatch::None},
        {"eng", "", LanguageMatch::None}, {nullptr, "eng", LanguageMatch::None},
        {"", "", LanguageMatch::None}};
    for (const auto& c : cases)
        EXPECT_EQ(MatchLanguage(c.track, c.preferred), c.match) << c.track << " for " << c.preferred;
}

// ---- Against the published list of ISO 639-2 codes, as Debian's iso-codes installs it

struct Language {
    std::string terminology, bibliographic, twoLetters; // the last two may be empty
};

// Each object of the list, such as {"alpha_2": "bo", "alpha_3": "bod", "bibliographic": "tib", ...}.
std::vector<Language> PublishedLanguages()
{
    std::ifstream file(ISO_639_2_JSON);
    std::stringstream text;
    text << file.rdbuf();
    const std::string json = text.str();
    const std::regex object(R"(\{[^{}]*\})"), field(R"re("(\w+)"\s*:\s*"([^"]*)")re");
    std::vector<Language> languages;
    for (auto o = std::sregex_iterator(json.begin(), json.end(), object); o != std::sregex_iterator(); ++o) {
        std::map<std::string, std::string> fields;
        const std::string body = o->str();
        for (auto f = std::sregex_iterator(body.begin(), body.end(), field); f != std::sregex_iterator(); ++f)
            fields[(*f)[1]] = (*f)[2];
        languages.push_back({fields["alpha_3"], fields["bibliographic"], fields["alpha_2"]});
    }
    return languages;
}

// What the map should hold: the list's codes of each language that has a two-letter code, less Bosnian,
// and three codes that the list has withdrawn.
std::map<std::string, std::string> ExpectedMap(const std::vector<Language>& languages)
{
    std::map<std::string, std::string> expected {{"mol", "mo"}, {"scc", "sr"}, {"scr", "hr"}};
    for (const Language& language : languages) {
        if (language.twoLetters.empty() || language.terminology == "bos")
            continue;
        expected[language.terminology] = language.twoLetters;
        if (!language.bibliographic.empty())
            expected[language.bibliographic] = language.twoLetters;
    }
    return expected;
}

class PublishedList : public testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<Language> languages = PublishedLanguages();
        ASSERT_GT(languages.size(), 400u) << "no list in " ISO_639_2_JSON " (the package iso-codes)";
        expected = ExpectedMap(languages);
        ASSERT_EQ(expected.size(), 206u);
        for (const Language& language : languages) {
            for (const std::string& code : {language.terminology, language.bibliographic})
                listed.insert(code);
        }
    }

    std::map<std::string, std::string> expected;
    std::set<std::string> listed; // every code of the list
};

// Every three-letter code, in alphabetical order.
template<typename Check>
void ForEachCode(Check check)
{
    for (int i = 0; i < 26 * 26 * 26; ++i)
        check(std::string {char('a' + i / 676), char('a' + i / 26 % 26), char('a' + i % 26)});
}

TEST_F(PublishedList, ACodeGivesTheTwoLettersOfItsLanguageAndNoneOutsideTheMap)
{
    ForEachCode([&](const std::string& code) {
        const auto found = expected.find(code);
        EXPECT_STREQ(
            getBcp47FromIso639(code.c_str()), found == expected.end() ? nullptr : found->second.c_str())
            << code;
    });
}

// "est" is Estonian, not Spanish, whose two letters begin it; and "fil" is Filipino, which has no two.
TEST_F(PublishedList, AThreeLetterTagNamesItsOwnLanguageOrNone)
{
    ForEachCode([&](const std::string& code) {
        const char* found = getIso639FromBcp47((code + "-XX").c_str());
        EXPECT_STREQ(found, expected.count(code) || listed.count(code) ? code.c_str() : nullptr) << code;
    });
}

TEST_F(PublishedList, ATwoLetterTagGivesTheFirstCodeOfItsLanguage)
{
    std::map<std::string, std::string> first;
    for (const auto& [code, twoLetters] : expected)
        first.emplace(twoLetters, code); // the map iterates in alphabetical order
    for (const auto& [twoLetters, code] : first)
        EXPECT_STREQ(getIso639FromBcp47(twoLetters.c_str()), code.c_str()) << twoLetters;
}

} // namespace
