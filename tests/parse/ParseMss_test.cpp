// Smooth Streaming without a server. The download is in http_test.cpp.
#include "common/captured_log.h"
#include "parse/parsing.h"
#include "parse/system_tools.h"

namespace {

// The smallest document that parses. Tests put other elements or blanks around it when only those
// matter.
const std::string kContent = "<Content>http://cdn.test/a.ism/Manifest</Content>";

// The body is appended as it is, so that callers can also pass Base64 that is broken or lacks its
// padding.
std::string DataUrl(const std::string& body)
{
    return std::string("data:") + kInitiatorType + ";base64," + body;
}

// With a registered document nothing is fetched, whatever the URL.
int ParseDocument(
    Parsing<ParseMss>& parsing, const std::string& document, const std::string& url = "http://a.test")
{
    // A named object, so that the document stays registered until Parse has returned.
    const RegisteredToken token(ZEP_DRM_PLAYREADY, document);
    return parsing.Parse(url, kInitiatorType);
}

} // namespace

// A type that is not for this parser still gives 1, but leaves the protocol at 0 and the previous
// URL in place. The manifest's type is recognised in any case and with parameters behind it, and
// its URL is kept with the fragment.
TEST(ParseMss, TakesAManifestAsItIsAndIgnoresOtherTypes)
{
    Parsing<ParseMss> parsing;
    EXPECT_EQ(parsing.Parse("a.mp4", "video/mp4"), 1);
    EXPECT_EQ(parsing.Parse("a.mp4", nullptr), 1);
    EXPECT_EQ(parsing.param.eProtocol, 0);
    EXPECT_STREQ(parsing.url, kPreviousUrl);

    EXPECT_EQ(parsing.Parse("a.ism/Manifest#t=1", "Application/vnd.MS-sstr+xml; charset=utf-8"), 1);
    EXPECT_EQ(parsing.param.eProtocol, 3);
    EXPECT_STREQ(parsing.url, "a.ism/Manifest#t=1");
}

// In the header the line breaks are removed and "%26" becomes "&amp;". The one that a line break
// splits is joined again but stays "%26", and the lone "%2" is left as it is. Custom data is kept
// to the letter, with its blank and its line break. The URL also holds a document, but the
// registered one wins.
TEST(ParseMss, ReadsHeaderCustomDataAndContentWithoutLoggingThem)
{
    const CapturedLog log;
    Parsing<ParseMss> parsing;
    ASSERT_EQ(
        ParseDocument(parsing,
            "<?xml?><WRMHEADER v=\"4\">\r\n<LA_URL>?SECRET%26%26%26%26%26%26%26%26%26%2\n6%2</LA_URL>\n"
            "</WRMHEADER><CustomData> SECRET%26\n</CustomData><Content>http://cdn.test/a?SECRET</Content>",
            DataUrl(Base64(kContent))),
        1);
    EXPECT_EQ(parsing.param.eProtocol, 3);
    EXPECT_STREQ(parsing.mss.psWRMHeader,
        "<WRMHEADER "
        "v=\"4\"><LA_URL>?SECRET&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;%26%2</LA_URL></WRMHEADER>");
    EXPECT_STREQ(parsing.mss.psCustomData, " SECRET%26\n");
    EXPECT_STREQ(parsing.url, "http://cdn.test/a?SECRET");
    EXPECT_FALSE(log.Contains("SECRET"));
}

// An element counts only if its first closing tag follows its opening tag, so in the last row a
// stray "</Content>" hides the complete element behind it and the result is 2. An empty element
// gives an empty text, a missing one null. Custom data found before the failure is still stored.
TEST(ParseMss, OnlyTheContentElementIsRequired)
{
    const struct {
        std::string document;
        int result;
        const char* customData;
    } cases[] = {
        {kContent, 1, nullptr},
        {"</WRMHEADER><WRMHEADER></CustomData><CustomData>" + kContent, 1, nullptr},
        {"<WRMHEADER><CustomData></CustomData>" + kContent, 1, ""},
        {"<CustomData>a</CustomData><Content>http://cdn.test/", 2, "a"},
        {"</Content>" + kContent, 2, nullptr},
    };
    for (const auto& [document, result, customData] : cases) {
        Parsing<ParseMss> parsing;
        EXPECT_EQ(ParseDocument(parsing, document), result) << document;
        EXPECT_STREQ(parsing.mss.psWRMHeader, nullptr) << document;
        EXPECT_STREQ(parsing.mss.psCustomData, customData) << document;
    }
}

// A content element that is present but unusable gives 0 and a null URL, unlike a missing one,
// which gives 2. A path that begins with "/" is put behind the initiator's scheme, host and port,
// and the host ends at "?" as well as at "/". Bytes above 0x7f pass, but blanks and control
// characters do not, and a line break in the initiator's own URL is refused too.
TEST(ParseMss, TheContentIsAnHttpUrlOrAPathOnTheInitiatorsServer)
{
    const struct {
        const char* initiator;
        std::string content;
        const char* url;
    } cases[] = {
        {"", "HTTPS://cdn.test/a", "HTTPS://cdn.test/a"},
        {"", "http://cdn.test/\xc3\xa9", "http://cdn.test/\xc3\xa9"},
        {"http://a.test:81/path/init.xml", "/b.ism/Manifest", "http://a.test:81/b.ism/Manifest"},
        {"HTTPS://a.test/init.xml", "/b", "HTTPS://a.test/b"},
        {"http://a.test", "/b", "http://a.test/b"},
        {"http://a.test?from=c/d", "/b", "http://a.test/b"},
        {"http://a.test/", "b.ism/Manifest", nullptr},
        {"http://a.test/", " http://cdn.test/", nullptr},
        {"http://a.test/", "file:///etc/passwd", nullptr},
        {"http://a.test/", "", nullptr},
        {"file:///init.xml", "/etc/passwd", nullptr},
        {"data:application/xml,", "/b", nullptr},
        {"u", "/b", nullptr},
        // The middleware's HTTP client would send what follows a line break as a header of its own.
        {"", "http://cdn.test/a\r\nCookie: x=1", nullptr},
        {"", "http://cdn.test/a ", nullptr},
        {"", "http://cdn.test/a\tb", nullptr},
        {"", "http://cdn.test/a\x01", nullptr},
        {"", "http://cdn.test/a\x7f", nullptr},
        {"http://a\n.test/init.xml", "/c", nullptr},
    };
    for (const auto& [initiator, content, url] : cases) {
        Parsing<ParseMss> parsing;
        EXPECT_EQ(ParseDocument(parsing, "<Content>" + content + "</Content>", initiator), url ? 1 : 0)
            << content;
        EXPECT_STREQ(parsing.url, url) << initiator;
    }
}

TEST(ParseMss, DecodesADataUrlInOnePiece)
{
    const std::string customData = "\xc3\xbb\xc3\xbb\xc3\xbb~~~"; // puts "+" inside a quantum
    std::string document = "<CustomData>" + customData + "</CustomData>" + kContent;
    // Each pass puts one more blank in front, so the three lengths leave every remainder of a
    // division by 3 and the bodies end in none, one and two "=".
    for (int shift = 0; shift < 3; ++shift, document.insert(0, " ")) {
        const std::string body = Base64(document);
        // Without padding this is npos, and substr then returns the whole body. The variant with a
        // fragment is tried only behind padding.
        const size_t padding = body.find('=');
        for (const std::string& variant :
            {body, body.substr(0, padding), padding == std::string::npos ? body : body + "#t=1"}) {
            Parsing<ParseMss> parsing;
            EXPECT_EQ(parsing.Parse(DataUrl(variant), kInitiatorType), 1) << variant;
            EXPECT_STREQ(parsing.mss.psCustomData, customData.c_str());
        }
    }
}

// Any other URL is for a server, and a data URL is no URL that the download takes.
TEST(ParseMss, ADataUrlIsReadOnlyWhenItSaysThatItHoldsAnInitiatorInBase64)
{
    const std::string body = Base64(kContent);
    EXPECT_EQ(Parsing<ParseMss>().Parse(DataUrl(body), kInitiatorType), 1);
    // The first URL names another media type and the second does not say base64. Each holds a
    // document that would parse, so only the prefix can be the cause of the 2.
    for (const std::string& url :
        {"data:application/xml;base64," + body, std::string("data:") + kInitiatorType + "," + body})
        EXPECT_EQ(Parsing<ParseMss>().Parse(url, kInitiatorType), 2) << url;
}

TEST(ParseMss, RefusesADataUrlThatIsBrokenOrTooLarge)
{
    const auto parse = [](const std::string& body) {
        return Parsing<ParseMss>().Parse(DataUrl(body), kInitiatorType);
    };
    // Fills the document with blanks to exactly the given size. The size must not be below the 49
    // characters of kContent, or the subtraction would wrap around.
    const auto documentOf = [](size_t size) {
        return Base64(kContent + std::string(size - kContent.size(), ' '));
    };
    // 102399 decoded bytes are the most that is accepted. The 60 bytes of a later case encode to
    // 80 digits without padding, so the added "Q" is a digit on its own, which cannot make a byte.
    EXPECT_EQ(parse(documentOf(102399)), 1);
    for (const std::string& body :
        {documentOf(102400), documentOf(60) + "Q", std::string(), std::string("====")})
        EXPECT_EQ(parse(body), 2) << body.size();
}
