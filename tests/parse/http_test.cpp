// The content-type probe and the initiator download, against a real server.
#include "common/captured_log.h"
#include "common/loopback_server.h"
#include "parse/parsing.h"

#include <tvmedia/settings.h>
#include <tvmedia/stream_manager.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <csignal>

using httplib::Request;
using httplib::Response;

namespace {

const std::string kDocument = "<CustomData>custom</CustomData><Content>/a.ism/Manifest</Content>";
constexpr const char* kMediumType = "video/mp4; codecs=avc1";
// The probe answers 1 whether or not it finds a type, so a type still holding this seed is how a
// test sees that none was reported.
constexpr const char* kUnchanged = "unchanged";

void ServeDocument(const Request&, Response& response)
{
    response.set_content(kDocument, kMediumType);
}

std::string Probe(const std::string& url, const char* userAgent = nullptr)
{
    std::string type = kUnchanged;
    EXPECT_EQ(ParseBasic::PreParseContentType(url.c_str(), userAgent, type), 1) << url;
    return type;
}

std::optional<std::string> Download(const std::string& url)
{
    // The parser is a temporary that is gone after this statement, while the text lives on as a
    // block that the caller must free. The copy stops at the first NUL, and a null result becomes
    // nullopt.
    const std::unique_ptr<char, void (*)(void*)> block(
        ParseMss().download_webinitiator_content(url.c_str()), free);
    return block ? std::optional<std::string>(block.get()) : std::nullopt;
}

// A certificate for the loopback address that nobody vouches for.
bool UseSelfSignedCertificate(SSL_CTX& context)
{
    // Both owners may release their objects on return, because the SSL context takes references of
    // its own.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    const std::unique_ptr<X509, decltype(&X509_free)> owner(X509_new(), X509_free);
    X509* certificate = owner.get();
    X509_NAME* name = X509_get_subject_name(certificate);
    const unsigned char host[] = "127.0.0.1";
    // Issuer and subject are the same name and the key signs itself. The validity runs from an
    // hour ago to an hour ahead, so neither date can be the reason for a refusal. Signing follows
    // the other fields because the signature covers them.
    return X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, host, -1, -1, 0)
        && X509_set_issuer_name(certificate, name) && X509_gmtime_adj(X509_getm_notBefore(certificate), -3600)
        && X509_gmtime_adj(X509_getm_notAfter(certificate), 3600) && X509_set_pubkey(certificate, key.get())
        && X509_sign(certificate, key.get(), EVP_sha256()) && SSL_CTX_use_certificate(&context, certificate)
        && SSL_CTX_use_PrivateKey(&context, key.get());
}

class ParserHttp : public testing::Test {
protected:
    void SetUp() override
    {
        const ZEP_STRM_MGR_INIT_T init {};
        ASSERT_EQ(vStrmMgr_Init(&init), 0);

        m_server.Get("/document", ServeDocument);
        m_server.Get("/untyped", [](const Request&, Response&) {});
        // Error statuses carry a body and a type too, so that only the status can make a client
        // reject them.
        m_server.Get("/status/(\\d+)", [](const Request& request, Response& response) {
            response.status = std::stoi(request.matches[1]);
            response.set_content(kDocument, "text/html");
        });
        // The relative target replaces the last path segment: /hops/2 leads to /hops/1 and that to
        // /document, so the number in the path is the count of redirects.
        m_server.Get("/hops/(\\d+)", [](const Request& request, Response& response) {
            const int left = std::stoi(request.matches[1]) - 1;
            response.set_redirect(left ? std::to_string(left) : "/document");
        });
        // The redirect has a type, a body and a cookie of its own, none of which may pass for the
        // medium's or reach the log.
        m_server.Get("/redirect", [](const Request& request, Response& response) {
            response.set_redirect(request.get_param_value("to"));
            response.set_header("Set-Cookie", "session=SECRET");
            response.set_content("moved", "text/html");
        });
        // The answer to a HEAD request has no body, so the echo travels as the content type as
        // well. A download reads the same text from the body.
        m_server.Get("/echo", [](const Request& request, Response& response) {
            const std::string echo = request.method + " " + request.get_header_value("User-Agent");
            response.set_content(echo, echo.c_str());
        });
    }

    // The proxy outlives the manager: a test that sets one leaves none to the next.
    void TearDown() override
    {
        vStrmMgr_SetProxy("");
        vStrmMgr_Uninit();
    }

    // Starts the server on first use, so that a test can add routes before.
    std::string Url(const std::string& path, const std::string& scheme = "http")
    {
        EXPECT_TRUE(m_server.is_running() || m_server.Start());
        return m_server.Url(path, scheme);
    }

    LoopbackServer<> m_server;
};

} // namespace

TEST_F(ParserHttp, TheProbeSendsAHeadRequestWithTheGivenUserAgent)
{
    EXPECT_EQ(Probe(Url("/echo"), "Television/1"), "HEAD Television/1");
    // Without a user agent the echo is "HEAD " and the trailing space is lost in the header value.
    EXPECT_EQ(Probe(Url("/echo")), "HEAD");
    std::string type;
    EXPECT_EQ(ParseBasic::PreParseContentType(nullptr, nullptr, type), 0);
}

TEST_F(ParserHttp, TheProbeFollowsTenRedirects)
{
    EXPECT_EQ(Probe(Url("/hops/10")), kMediumType);
    EXPECT_EQ(Probe(Url("/hops/11")), kUnchanged);
}

TEST_F(ParserHttp, TheProbeReportsOnlyTheMediumsOwnType)
{
    // Both statuses and both redirects come with text/html, which must not be reported in place of
    // the missing type.
    for (const char* path : {"/status/404", "/status/500", "/untyped", "/redirect?to=/untyped",
             "/redirect?to=http://127.0.0.1:1/"})
        EXPECT_EQ(Probe(Url(path)), kUnchanged) << path;
    EXPECT_EQ(Probe("http://127.0.0.1:1/"), kUnchanged);
}

TEST_F(ParserHttp, ADownloadedInitiatorGivesAPathOnItsServer)
{
    Parsing<ParseMss> parsing;
    ASSERT_EQ(parsing.Parse(Url("/document?a=1"), kInitiatorType), 1);
    // The path from the document is joined to the scheme, host and port of the initiator's URL,
    // whose own path and query are dropped.
    EXPECT_EQ(parsing.url, Url("/a.ism/Manifest"));
    EXPECT_STREQ(parsing.mss.psCustomData, "custom");
}

TEST_F(ParserHttp, TheDownloadNeedsASuccessStatus)
{
    // Any 2xx would do, as 203 shows, and 300 is the first status past that range. Unlike the
    // probe, the download does not follow a redirect: /hops/1 would otherwise reach the document
    // and give 1.
    for (const auto& [path, result] :
        {std::pair("/status/203", 1), {"/status/404", 2}, {"/status/300", 2}, {"/hops/1", 2}})
        EXPECT_EQ(Parsing<ParseMss>().Parse(Url(path), kInitiatorType), result) << path;
}

TEST_F(ParserHttp, TheDownloadRefusesABodyThatDoesNotFit)
{
    m_server.Get("/size/(\\d+)", [](const Request& request, Response& response) {
        response.set_content(std::string(std::stoi(request.matches[1]), 'x'), "text/xml");
    });
    // Chunked encoding announces no length, and zeros have no text length, so the limit has to
    // count the bytes as they arrive.
    m_server.Get("/endless-zeros", [](const Request&, Response& response) {
        response.set_chunked_content_provider("text/xml", [](size_t, httplib::DataSink& sink) {
            const char zeros[1000] = {};
            return sink.write(zeros, sizeof zeros);
        });
    });
    const CapturedLog log;
    EXPECT_EQ(Download(Url("/endless-zeros")), std::nullopt);
    EXPECT_TRUE(log.Contains("curl_easy_perform error = 23")); // refused, not timed out
    // 102399 bytes, one less than 100 * 1024, is the largest body accepted.
    EXPECT_EQ(Download(Url("/size/102399")).value_or("").size(), 102399u);
    EXPECT_EQ(Download(Url("/size/102400")), std::nullopt);
}

TEST_F(ParserHttp, TheDownloadGoesThroughTheManagersProxy)
{
    // A client sends a proxy the absolute URL, which this route matches. The .invalid host never
    // resolves, so an answer can only have come through the proxy.
    m_server.Get("http://origin.invalid/init.xml", [](const Request& request, Response& response) {
        response.set_content(request.get_header_value("Proxy-Authorization"), "text/xml");
    });
    vStrmMgr_SetProxy(Url("").insert(strlen("http://"), "user:pass@").c_str());
    EXPECT_EQ(Download("http://origin.invalid/init.xml"), "Basic dXNlcjpwYXNz");

    vStrmMgr_SetProxy("");
    EXPECT_EQ(Download(Url("/document")), kDocument);
}

TEST_F(ParserHttp, TheDownloadSendsAWholeUserAgentWhileTheHostReplacesIt)
{
    // The agents differ in letter and in length, so a mixed or shortened one equals neither.
    const std::string agents[] = {std::string(300, 'a'), std::string(200, 'b')};
    vStrmMgr_SetUserAgent(agents[0].c_str());
    std::atomic<bool> done {false};
    std::thread host([&] {
        for (size_t i = 0; !done; ++i, std::this_thread::yield())
            vStrmMgr_SetUserAgent(agents[i % 2].c_str());
    });
    // A failed expectation must not leave the loop by returning, since destroying the unjoined
    // thread would end the process.
    for (int i = 0; i < 20; ++i)
        EXPECT_THAT(Download(Url("/echo")), testing::AnyOf("GET " + agents[0], "GET " + agents[1]));
    done = true;
    host.join();
}

TEST_F(ParserHttp, OtherSchemesOpenNoConnection)
{
    const std::string redirect = Url("/redirect?to=ftp://127.0.0.1:1/");
    const CapturedLog log;
    for (const std::string& url : {std::string("file:///etc/passwd"), std::string("gopher://127.0.0.1:1/")}) {
        EXPECT_EQ(Probe(url), kUnchanged);
        EXPECT_EQ(Download(url), std::nullopt);
    }
    EXPECT_EQ(Probe(redirect), kUnchanged);
    // This attempt, made for the redirect itself, proves that the log records connections, which
    // gives the next check its meaning. The full stop there keeps a server port that merely begins
    // with 1 from matching.
    EXPECT_TRUE(log.Contains("Trying 127.0.0.1:"));
    EXPECT_FALSE(log.Contains("Trying 127.0.0.1:1."));
    EXPECT_FALSE(log.Contains("response code error"));
}

TEST_F(ParserHttp, AnUntrustedCertificateIsRefused)
{
    LoopbackServer<httplib::SSLServer> server(UseSelfSignedCertificate);
    server.Get("/document", ServeDocument);
    ASSERT_TRUE(server.is_valid() && server.Start());
    const CapturedLog log;
    EXPECT_EQ(Probe(server.Url("/document", "https")), kUnchanged);
    EXPECT_EQ(Download(server.Url("/document", "https")), std::nullopt);
    // Error 60 is libcurl's failed peer verification, which tells this refusal from a server that
    // could not be reached.
    EXPECT_TRUE(log.Contains("curl_easy_perform error = 60"));
}

// Left to itself, libcurl ignores SIGPIPE for the length of a transfer, in the whole process.
TEST_F(ParserHttp, RequestsLeaveTheHostsSignalHandlersAlone)
{
    // The server shares the process with the client, so its handler can read the signal's
    // disposition in the middle of a transfer.
    m_server.Get("/sigpipe", [](const Request&, Response& response) {
        struct sigaction action { };
        sigaction(SIGPIPE, nullptr, &action);
        const char* state = action.sa_handler == SIG_IGN ? "ignored" : "handled";
        response.set_content(state, state);
    });
    const auto previous = signal(SIGPIPE, [](int) {});
    EXPECT_EQ(Probe(Url("/sigpipe")), "handled");
    EXPECT_EQ(Download(Url("/sigpipe")), "handled");
    // The disposition belongs to the whole process and would otherwise carry over into later
    // tests.
    signal(SIGPIPE, previous);
}

TEST_F(ParserHttp, TheTraceTellsOfTheConnectionAndOfNoSecret)
{
    const std::string credentials = "SECRET:SECRET@";
    // The %3F decodes to a question mark, so the redirect leads to /document?SECRET. The word is
    // then in the credentials, the redirect's target and its cookie.
    const std::string url = Url("/redirect?to=/document%3FSECRET").insert(strlen("http://"), credentials);
    {
        const CapturedLog quiet(0);
        Probe(url);
        EXPECT_EQ(quiet.Text(), "");
    }
    const CapturedLog log;
    EXPECT_EQ(Probe(url), kMediumType);
    EXPECT_TRUE(log.Contains("* Connected to 127.0.0.1"));
    vStrmMgr_SetProxy(Url("").insert(strlen("http://"), credentials).c_str());
    Download(url);
    EXPECT_TRUE(log.Contains("proxy url = " + Url("")));
    EXPECT_FALSE(log.Contains("SECRET"));
    // Basic credentials are sent in base64, where a search for the plain word would miss them, so
    // the header's name is looked for too.
    EXPECT_FALSE(log.Contains("Authorization"));
}
