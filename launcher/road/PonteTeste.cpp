/*
 * Talks to the launcher's test bridge over loopback: the port and `ficha` come from the JSON file
 * in the storage directory, and each request is one line of JSON on a connection of its own. The
 * socket work blocks, so pede hands it to a second thread and keeps stepping the host meanwhile.
 * linhas then splits an answer's text into typed records.
 */
#include "launcher/road/PonteTeste.h"

#include "platform/fs/Paths.h"
#include "platform/util/Json.h"

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace road {

namespace {

// Reads until the other side closes, an error occurs or 10 seconds pass without data, and returns
// what has arrived by then. A failed connection or send gives an empty string, which pede reports
// as "no answer".
std::string troca(int porta, const std::string& linha) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    timeval limite{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(porta));
    std::string resposta;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::send(fd, linha.data(), linha.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(linha.size())) {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            resposta.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return resposta;
}

} // namespace

std::optional<PonteTeste> PonteTeste::le() {
    std::ifstream in(ambrel::Paths::storageDirectory() / "ponte-teste.json");
    if (!in) return std::nullopt;
    const std::string texto{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto doc = ambrel::util::Json::parse(texto);
    if (!doc || !doc->is_object() || !doc->contains("porta") || !doc->contains("ficha")) return std::nullopt;
    PonteTeste p;
    p.porta_ = (*doc)["porta"].get<int>();
    p.ficha_ = (*doc)["ficha"].get<std::string>();
    return p;
}

std::optional<std::string> PonteTeste::pede(ambrel::Host& host, const std::string& chamada,
                                            const std::vector<std::string>& args, std::string* erro) const {
    // dump() without indentation escapes line breaks inside strings, so the one added here is the
    // only one and marks the request's end.
    const std::string linha =
        nlohmann::json{{"ficha", ficha_}, {"chamada", chamada}, {"args", args}}.dump() + "\n";
    // Port and line are copied into the task, so the second thread does not touch this object.
    auto pedido = std::async(std::launch::async, [porta = porta_, linha] { return troca(porta, linha); });
    // Counted in real time: on the road the Runtime's clock is virtual and jumps over waits.
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    while (pedido.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        if (std::chrono::steady_clock::now() > fim) break;
        host.step(1);
    }
    const std::string resposta = pedido.get();
    auto doc = ambrel::util::Json::parse(resposta);
    // A `resposta` that is not a string counts as a failure, and `erro` then receives the answer's
    // own error as JSON text, if there is one.
    if (doc && doc->is_object() && doc->contains("resposta") && (*doc)["resposta"].is_string())
        return (*doc)["resposta"].get<std::string>();
    if (erro) *erro = doc && doc->is_object() && doc->contains("erro") ? (*doc)["erro"].dump() : "no answer";
    return std::nullopt;
}

std::vector<PonteTeste::Linha> PonteTeste::linhas(const std::string& resposta) {
    std::vector<Linha> out;
    std::size_t at = 0;
    while (at < resposta.size()) {
        // "a~~~b" gives two records; a closing "~~~" adds no empty one, because the loop ends once
        // `at` reaches the length.
        auto fim = resposta.find("~~~", at);
        const std::string l = resposta.substr(at, fim == std::string::npos ? std::string::npos : fim - at);
        at = fim == std::string::npos ? resposta.size() : fim + 3;
        std::vector<std::string> f;
        std::size_t p = 0;
        for (;;) {
            auto t = l.find('\t', p);
            f.push_back(l.substr(p, t == std::string::npos ? std::string::npos : t - p));
            if (t == std::string::npos) break;
            p = t + 1;
        }
        // Empty fields are kept, so the count shows whether a record is whole; others are skipped
        // without failing the rest.
        if (f.size() != 6) continue;
        Linha linha;
        linha.profundidade = std::atoi(f[0].c_str());
        linha.caminho = f[1];
        linha.classe = f[2];
        // "10,20,50,40" gives x 10, y 20, width 50 and height 40; with fewer than four numbers the
        // record is dropped.
        if (std::sscanf(f[3].c_str(), "%lf,%lf,%lf,%lf", &linha.x, &linha.y, &linha.largura, &linha.altura) != 4)
            continue;
        linha.clicavel = f[4] == "1";
        linha.texto = f[5];
        out.push_back(linha);
    }
    return out;
}

} // namespace road
