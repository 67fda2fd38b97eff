#pragma once
// A scripted stand-in for the updater extension, registered under the
// launcher's identifier: it records every call and sends the phases a test
// gives it.
#include "launcher/Configuracao.h"

#include "platform/app/ExtensionRegistry.h"
#include "platform/app/NativeExtension.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace launcher::teste {

class ExtensaoRoteirizada : public ambrel::NativeExtension {
public:
    struct Chamada {
        std::string nome;
        ambrel::Args args;
    };

    ambrel::Value call(const std::string& nome, const ambrel::Args& args) override {
        chamadas.push_back({nome, args});
        if (nome == "reiniciar") return ambrel::Value(aceitaReinicio);
        if (nome == "aparelho") return ambrel::Value(std::string(R"({"modelo":"Roteiro"})"));
        return ambrel::Value();
    }
    void envia(const std::string& fase, const std::string& mensagem, int progresso) {
        sendStatus("estado", nlohmann::json{{"fase", fase}, {"mensagem", mensagem}, {"progresso", progresso}}.dump());
    }
    void enviaNivel(const std::string& codigo, const std::string& nivel) { sendStatus(codigo, nivel); }
    int quantas(const std::string& nome) const {
        int n = 0;
        for (auto& c : chamadas) n += c.nome == nome;
        return n;
    }
    const Chamada* ultima(const std::string& nome) const {
        for (auto it = chamadas.rbegin(); it != chamadas.rend(); ++it)
            if (it->nome == nome) return &*it;
        return nullptr;
    }

    std::vector<Chamada> chamadas;
    bool aceitaReinicio = false;

    // Registers a new double; every context of the extension reaches it.
    static std::shared_ptr<ExtensaoRoteirizada> registra() {
        auto dupla = std::make_shared<ExtensaoRoteirizada>();
        ambrel::ExtensionRegistry::add(
            Configuracao::atual().atualizador,
            [dupla](const std::string&) -> std::shared_ptr<ambrel::NativeExtension> { return dupla; });
        return dupla;
    }
};

} // namespace launcher::teste
