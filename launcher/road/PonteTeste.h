#pragma once
// The headless road's side of the test bridge: it reads the port and the
// token from "app-storage:/ponte-teste.json", as a test page would, and asks
// one callback per connection from a second thread while the frame loop
// steps frames (the port is served by the loop itself).
#include "platform/host/Host.h"

#include <optional>
#include <string>
#include <vector>

namespace road {

class PonteTeste {
public:
    static std::optional<PonteTeste> le();
    int porta() const { return porta_; }
    // The answer; none after an error (its text in *erro) or no answer
    // within 10 s of real time.
    std::optional<std::string> pede(ambrel::Host& host, const std::string& chamada,
                                    const std::vector<std::string>& args = {}, std::string* erro = nullptr) const;

    // One line of tavTree: depth, path, class, bounds, clickable, text.
    struct Linha {
        int profundidade = 0;
        std::string caminho, classe, texto;
        double x = 0, y = 0, largura = 0, altura = 0;
        bool clicavel = false;
    };
    static std::vector<Linha> linhas(const std::string& resposta);

private:
    int porta_ = 0;
    std::string ficha_;
};

} // namespace road
