#include "parse/parsing.h"

#include <tvmedia/hls_info_tag.h>

namespace {

// A text of this length cannot be copied, beyond the copies that a test allows.
constexpr size_t kDoomedLength = 777;
const std::string kDoomed(kDoomedLength, 'x');
int copiesAllowed = 0;

} // namespace

extern "C" void* __real_malloc(size_t size);

extern "C" void* __wrap_malloc(size_t size)
{
    return size == kDoomedLength + 1 && copiesAllowed-- <= 0 ? nullptr : __real_malloc(size);
}

template<typename Parser>
void ExpectNoUrl(int result, const std::string& source, const char* mime = kManifestType)
{
    Parsing<Parser> parsing;
    EXPECT_EQ(parsing.Parse(source, mime), result);
    EXPECT_EQ(parsing.url, nullptr);
}

TEST(ParserOutOfMemory, AUrlThatCannotBeCopiedFailsTheParse)
{
    ExpectNoUrl<ParseHttp>(2, kDoomed);
    ExpectNoUrl<ParseDash>(0, kDoomed);
    ExpectNoUrl<ParseHls>(2, kDoomed);
    ExpectNoUrl<ParseMss>(2, kDoomed);
    ExpectNoUrl<ParseWv>(2, kDoomed + "|");

    const RegisteredToken token(ZEP_DRM_PLAYREADY, "<Content>http://" + kDoomed.substr(7) + "</Content>");
    ExpectNoUrl<ParseMss>(2, "u", kInitiatorType);
}

TEST(ParserOutOfMemory, AMarlinTokenThatCannotBeCopiedFailsTheParse)
{
    const RegisteredToken token(ZEP_DRM_MARLIN, kDoomed);
    copiesAllowed = 1; // the one that the store hands out
    Parsing<ParseDash> parsing;
    EXPECT_EQ(parsing.Parse("x.mpd"), 0);
    EXPECT_EQ(parsing.dash.uParamDrmInfo.tDRMBBInfo.pu1DrmToken, nullptr);
    EXPECT_EQ(parsing.url, nullptr); // not the previous medium's
}

// The stream would start without the secret that it needs.
TEST(ParserOutOfMemory, AnHlsTextThatCannotBeCopiedFailsTheParse)
{
    for (const std::string& items : {"STIME=\"" + kDoomed + "\"", "SEC_TYPE=1&SEC_TOKEN=\"" + kDoomed + "\"",
             "SEC_TYPE=2&SEC_TOKEN=\"" + kDoomed + "|q\"", "SEC_TYPE=2&SEC_TOKEN=\"f|" + kDoomed + "\""}) {
        hlsXraxoInfoItems tag {"a.m3u8", "", 0, 0, 0, 0, 0, 0, 0, ""};
        int error = 0;
        ASSERT_EQ(hlsParseItems(items, tag, &error), 0);
        tag.url = "a.m3u8";
        ASSERT_EQ(hlsCreateXraxoInfo(&tag, &error), 0);
        EXPECT_EQ(Parsing<ParseHls>().Parse(tag.url), 2) << items.substr(0, 20);
    }
}

TEST(ParserOutOfMemory, AnInitiatorsTextThatCannotBeCopiedFailsTheParse)
{
    const std::string content = "<Content>http://cdn.test/a.ism/Manifest</Content>";
    const std::string header = "<WRMHEADER>" + std::string(kDoomedLength - 23, 'h') + "</WRMHEADER>";
    ASSERT_EQ(header.size(), kDoomedLength);
    for (const std::string& document :
        {header + content, "<CustomData>" + kDoomed + "</CustomData>" + content}) {
        const RegisteredToken token(ZEP_DRM_PLAYREADY, document);
        Parsing<ParseMss> parsing;
        EXPECT_EQ(parsing.Parse("http://a.test/init.xml", kInitiatorType), 2) << document.substr(0, 12);
    }
}

TEST(ParserOutOfMemory, AWidevineItemThatCannotBeCopiedFailsTheParse)
{
    EXPECT_EQ(Parsing<ParseWv>().Parse("u|deviceId=D|userData=" + kDoomed), 2);
}
