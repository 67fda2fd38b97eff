#pragma once
// A real stage on the headless host with a fresh storage folder and the
// build's package folder (translations and pictures), for the launcher's
// screens. Taps go through the stage's pointer input at stage coordinates.
#include "launcher/Botao.h"
#include "launcher/Idiomas.h"
#include "launcher/TelaLogin.h"

#include "platform/app/Browser.h"
#include "platform/core/Runtime.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"
#include "platform/fs/Paths.h"
#include "platform/host/HeadlessHost.h"
#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace launcher::teste {

inline std::filesystem::path pacote() { return std::filesystem::path(AMBREL_OUT_DIR) / "app"; }

// Where the screens' pictures go for a person to look at.
inline std::filesystem::path pastaCapturas() {
    auto d = std::filesystem::path(AMBREL_OUT_DIR) / "shots";
    std::filesystem::create_directories(d);
    return d;
}

// A fresh package folder of the test's own, with the build's translations.
inline std::filesystem::path pacoteProprio() {
    std::string modelo = (std::filesystem::temp_directory_path() / "ambrel-pacote-XXXXXX").string();
    if (!mkdtemp(modelo.data())) throw std::runtime_error("no temporary folder");
    std::filesystem::path dir = modelo;
    std::filesystem::create_directories(dir / "assets");
    std::filesystem::copy_file(pacote() / "assets" / "idiomas.json", dir / "assets" / "idiomas.json");
    return dir;
}

// Counts the events of the given types that a dispatcher sends.
class Eventos {
public:
    void ouve(ambrel::EventDispatcher& d, const std::vector<std::string>& tipos) {
        for (auto& t : tipos) {
            auto n = contagem_;
            d.addEventListener(t, ambrel::Function::make([n, t] { ++(*n)[t]; }));
        }
    }
    int operator[](const std::string& tipo) const {
        auto it = contagem_->find(tipo);
        return it == contagem_->end() ? 0 : it->second;
    }
    int total() const {
        int s = 0;
        for (auto& [k, v] : *contagem_) s += v;
        return s;
    }

private:
    std::shared_ptr<std::map<std::string, int>> contagem_ = std::make_shared<std::map<std::string, int>>();
};

class Cena {
    // First, so that the fresh process brackets every member below.
    ambrel::testsupport::FreshLauncher limpo_;

public:
    explicit Cena(const std::filesystem::path& app = pacote(), int largura = 1600, int altura = 720) {
        ambrel::Paths::setApplicationDirectory(app);
        Idiomas::inicia();
        auto abertos = abertos_;
        ambrel::Browser::setHandler([abertos](const std::string& url) { abertos->push_back(url); });
        ambrel::HostOptions o;
        o.headless = true;
        o.screenWidth = largura;
        o.screenHeight = altura;
        host = std::make_unique<ambrel::HeadlessHost>(o);
    }
    ~Cena() {
        if (tela_) tela_->descarta();
        host.reset();
    }
    Cena(const Cena&) = delete;
    Cena& operator=(const Cena&) = delete;

    const std::shared_ptr<ambrel::Stage>& palco() const { return host->stage(); }

    // A login screen on the stage, built as its owner builds it, with the
    // pictures arrived.
    std::shared_ptr<TelaLogin> tela(const std::string& urlCadastro = "https://portal.test/criar-conta?lang=pt") {
        tela_ = std::make_shared<TelaLogin>(urlCadastro);
        tela_->constroi();
        eventos.ouve(*tela_, {"complete", "verificar", "ajuda", "limparcache", "idioma"});
        palco()->addChild(tela_);
        tela_->versao("1.4.2");
        host->step(2);
        return tela_;
    }

    // A tap at the middle of the object's bounds, through the stage.
    void toca(const std::shared_ptr<ambrel::DisplayObject>& obj) {
        auto b = obj->getBounds(*palco());
        host->tap(b.x + b.width / 2, b.y + b.height / 2);
    }
    // Focus by a tap, then text as the keyboard sends it.
    void digita(const std::shared_ptr<ambrel::DisplayObject>& campo, const std::string& texto) {
        toca(campo);
        host->type(texto);
    }

    // Writes what the stage shows as <nome>.png in the pictures' folder; a
    // drawn screen never makes a nearly empty file.
    void grava(const std::string& nome) {
        auto caminho = pastaCapturas() / (nome + ".png");
        host->renderPng(caminho.string());
        EXPECT_GT(std::filesystem::file_size(caminho), 1000u) << nome;
    }

    const std::vector<std::string>& abertos() const { return *abertos_; }

    ambrel::testsupport::TempStorage armazem;
    std::unique_ptr<ambrel::HeadlessHost> host;
    Eventos eventos;

private:
    std::shared_ptr<TelaLogin> tela_;
    std::shared_ptr<std::vector<std::string>> abertos_ = std::make_shared<std::vector<std::string>>();
};

} // namespace launcher::teste
