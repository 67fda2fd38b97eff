// Answers the development server does not make, from servers run here: HTTPS
// with a certificate made here (trusted only through the configured bundle),
// redirects (never from https back to http) and bodies of unknown length.
#include "NetTestSupport.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <thread>

using namespace ambrel;
using namespace ambrel::nettest;

namespace {

// A self-signed certificate for 127.0.0.1 and its key.
struct TestCertificate {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;

    // Builds the certificate with the same name as subject and issuer and signs it with its own
    // key. Signing has to stay last: the signature covers the fields and extensions, so a change
    // after it would make the certificate invalid.
    TestCertificate() {
        key = EVP_RSA_gen(2048);
        cert = X509_new();
        // X.509 versions are stored counting from zero, so 2 means version 3, the one that allows
        // extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago until a day from now, which leaves room for small clock
        // differences.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600 * 24);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // The tests connect by address, so the alternative name has to be of type IP; a DNS entry
        // would not match. CA:TRUE lets the certificate stand in the bundle as the authority for
        // itself.
        for (auto [nid, value] :
             {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            // X509_add_ext stores a copy, at the end because of the -1, so the extension made here
            // still has to be freed.
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        X509_sign(cert, key, EVP_sha256());
    }
    ~TestCertificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    void writePem(const std::filesystem::path& file) const {
        FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        PEM_write_X509(f, cert);
        std::fclose(f);
    }
};

// An https server and a plain http one, each answering /go with a redirect
// the test chooses.
class LocalServersTest : public NetTest {
protected:
    // Routes, connection limits and ports are settled before the listening threads start, so the
    // threads never see a half-configured server and the tests can build addresses at once.
    void SetUp() override {
        NetTest::SetUp();
        bundle_ = std::filesystem::temp_directory_path() / ("ambrel-tls-" + std::to_string(::getpid()) + ".pem");
        cert_.writePem(bundle_);
        https_ = std::make_unique<httplib::SSLServer>(cert_.cert, cert_.key);
        https_->Get("/hello",
                    [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
        // The handler captures this and reads the target when a request comes in, so a test can
        // set it after the servers have started, as long as it does so before its fetch.
        https_->Get("/go",
                    [this](const httplib::Request&, httplib::Response& res) { res.set_redirect(httpsRedirect); });
        http_ = std::make_unique<httplib::Server>();
        http_->Get("/go", [this](const httplib::Request&, httplib::Response& res) { res.set_redirect(httpRedirect); });
        // Chunked: no Content-Length. /cut ends the connection mid-body.
        for (std::string path : {"/chunked", "/cut"}) {
            http_->Get(path, [path](const httplib::Request&, httplib::Response& res) {
                // The provider is called again with the bytes sent so far: offsets 0, 1000 and
                // 2000 each send 1000 bytes. At 3000, done() closes /chunked with a proper last
                // chunk, while returning false drops the /cut connection without one.
                res.set_chunked_content_provider("text/plain", [path](size_t offset, httplib::DataSink& sink) {
                    if (offset >= 3000) {
                        if (path == "/cut") return false;
                        sink.done();
                        return true;
                    }
                    std::string piece(1000, 'x');
                    sink.write(piece.data(), piece.size());
                    return true;
                });
            });
        }
        // One request per connection: a connection kept for reuse would hold
        // stop() until the server's keep-alive wait ends.
        https_->set_keep_alive_max_count(1);
        http_->set_keep_alive_max_count(1);
        httpsPort_ = https_->bind_to_any_port("127.0.0.1");
        httpPort_ = http_->bind_to_any_port("127.0.0.1");
        threads_.emplace_back([this] { https_->listen_after_bind(); });
        threads_.emplace_back([this] { http_->listen_after_bind(); });
        // Bound sockets already queue connections; waiting for the loops
        // keeps stop() from racing their start.
        while (!https_->is_running() || !http_->is_running()) std::this_thread::yield();
    }
    // The base class goes first because it stops the execution context and with it requests still
    // in flight; the servers then have no client to wait for. The threads must be joined before
    // the servers they use are destroyed.
    void TearDown() override {
        NetTest::TearDown();
        https_->stop();
        http_->stop();
        for (auto& t : threads_) t.join();
        std::filesystem::remove(bundle_);
    }

    // Has to be called before the fetch. The settings other than the bundle path keep their
    // HttpSettings defaults.
    void trustTestCertificate() {
        HttpSettings s;
        s.caBundlePath = bundle_.string();
        HttpEngine::instance().configure(s);
    }
    std::string httpsUrl(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(httpsPort_) + path;
    }
    std::string httpUrl(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(httpPort_) + path;
    }

    // The recorder is attached before load so that it misses no event, and it is returned by
    // pointer because its listeners hold its address. The loader goes out through the parameter so
    // the test can look at its data afterwards.
    std::unique_ptr<Recorder> fetch(const std::string& address, URLLoaderRef& loader) {
        loader = std::make_shared<URLLoader>();
        auto rec = std::make_unique<Recorder>(loader);
        loader->load(request(address));
        EXPECT_TRUE(runUntil([&] { return rec->finished; }));
        return rec;
    }

    std::string httpsRedirect;
    std::string httpRedirect;

private:
    // Declared before the servers, so it is destroyed after them and its key and certificate
    // outlive the server built from them.
    TestCertificate cert_;
    std::filesystem::path bundle_;
    std::unique_ptr<httplib::SSLServer> https_;
    std::unique_ptr<httplib::Server> http_;
    int httpsPort_ = 0;
    int httpPort_ = 0;
    std::vector<std::thread> threads_;
};

TEST_F(LocalServersTest, AnUntrustedCertificateIsASecurityError) {
    URLLoaderRef loader;
    auto rec = fetch(httpsUrl("/hello"), loader);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"securityError"}));
    EXPECT_TRUE(loader->data.isUndefined());
}

TEST_F(LocalServersTest, ACertificateFromTheConfiguredBundleIsTrusted) {
    trustTestCertificate();
    URLLoaderRef loader;
    auto rec = fetch(httpsUrl("/hello"), loader);
    EXPECT_EQ(rec->last(), "complete");
    EXPECT_EQ(dataText(*loader), "secure");
}

// The redirect leads to the development server, whose log SetUp has cleared, so an empty log
// proves that the refusal came before a request was sent.
TEST_F(LocalServersTest, ARedirectFromHttpsToHttpIsRefused) {
    trustTestCertificate();
    httpsRedirect = url("/a.txt");
    URLLoaderRef loader;
    auto rec = fetch(httpsUrl("/go"), loader);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"securityError"}));
    EXPECT_TRUE(server().log().empty()); // the http address was never asked
}

// The hops are http /go, https /go, then http /a.txt. A check of the starting address alone would
// let the last one through, since the chain began on http; each hop has to be compared with the
// one before it.
TEST_F(LocalServersTest, AChainThroughHttpsNeverFallsBackToHttp) {
    trustTestCertificate();
    httpRedirect = httpsUrl("/go");
    httpsRedirect = url("/a.txt");
    URLLoaderRef loader;
    auto rec = fetch(httpUrl("/go"), loader);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"securityError"}));
    EXPECT_TRUE(server().log().empty());
}

TEST_F(LocalServersTest, RedirectsWithinTheSameSecurityAreFollowed) {
    trustTestCertificate();
    httpRedirect = httpsUrl("/hello");
    URLLoaderRef loader;
    auto rec = fetch(httpUrl("/go"), loader);
    // Folded, because the number of progress events depends on how the body arrives. A single 200
    // shows that the redirect's own status is not reported.
    EXPECT_EQ(rec->folded(),
              (std::vector<std::string>{"httpResponseStatus:200", "httpStatus:200", "progress", "complete"}));
    EXPECT_EQ(rec->responseStatus->responseURL, httpsUrl("/hello"));
    EXPECT_EQ(dataText(*loader), "secure");
}

// The relative target resolves to the same address each time, so only the limit on redirects can
// end this. The caller sees no status event for the answers on the way.
TEST_F(LocalServersTest, MoreThanTenRedirectsAreAnIoError) {
    httpRedirect = "/go"; // forever to itself
    URLLoaderRef loader;
    auto rec = fetch(httpUrl("/go"), loader);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"ioError"}));
}

// The three pieces of 1000 bytes give 3000 loaded, while the total stays at 0 even in the last
// progress event.
TEST_F(LocalServersTest, ABodyOfUnknownLengthReportsATotalOfZero) {
    URLLoaderRef loader;
    auto rec = fetch(httpUrl("/chunked"), loader);
    EXPECT_EQ(rec->last(), "complete");
    EXPECT_EQ(rec->lastLoaded, 3000);
    EXPECT_EQ(rec->lastTotal, 0);
    EXPECT_EQ(dataText(*loader), std::string(3000, 'x'));
}

// As many bytes are sent as for /chunked, so only the missing end of the body tells the two apart.
// What had arrived by then is not handed to the caller as data.
TEST_F(LocalServersTest, AChunkedBodyCutOffIsAnError) {
    URLLoaderRef loader;
    auto rec = fetch(httpUrl("/cut"), loader);
    EXPECT_EQ(rec->last(), "ioError");
    EXPECT_TRUE(loader->data.isUndefined());
}

} // namespace
