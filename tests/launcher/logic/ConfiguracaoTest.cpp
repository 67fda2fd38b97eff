// Which portal addresses may carry the sign-in: https, or plain http to this
// machine, as libcurl (the parser that connects) reads the address.
#include "launcher/Configuracao.h"

#include <gtest/gtest.h>

TEST(Configuracao, OnlyHttpsOrPlainHttpToThisMachineCarriesTheSignIn) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://portal.ambrel.online/api/launcher", true},
        {"HTTPS://Portal.Example:8443/api", true},
        {"https://a@b/api", true}, // over TLS to host b, whose certificate is checked
        {"https://", false},
        {"http://127.0.0.1:8080/api/launcher", true},
        {"http://127.255.255.254/", true},
        {"http://localhost:1/", true},
        {"http://LocalHost/", true},
        {"http://[::1]:8080/api", true},
        {"http://[0:0:0:0:0:0:0:1]/", true},
        {"http://2130706433/", true}, // 127.0.0.1 written as one number: where libcurl connects
        {"http://127.0.0.1.evil.example/", false},
        {"http://127.0.0.1@evil.example/", false},
        {"http://evil.example@127.0.0.1/", false},
        {"http://user:pass@localhost/", false},
        {"http://evil.example#@127.0.0.1/", false},
        {"http://evil.example?@127.0.0.1/", false},
        {"http://127.0.0.1:99999/", false},
        {"http://127.0.0.1:abc/", false},
        {"http://[::2]/", false},
        {"http://[::1/", false},
        {"http://128.0.0.1/", false},
        {"http://10.0.0.1/", false},
        {"http://portal.example/", false},
        {"http://localhost.evil.example/", false},
        {"ftp://127.0.0.1/", false},
        {"127.0.0.1:8080", false},
        {"//127.0.0.1/", false},
        {"http:///api", false},
        {"", false},
    };
    for (auto& c : cases) EXPECT_EQ(launcher::enderecoPermitido(c.url), c.allowed) << c.url;
}
