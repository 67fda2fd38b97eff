#pragma once
// Shared pieces of the launcher's screens: the colours that carry meaning,
// text fields in the launcher's look, rounded boxes and packaged pictures.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ambrel {
class Bitmap;
class BitmapData;
class DisplayObject;
class Graphics;
class TextField;
struct Rectangle;
} // namespace ambrel

namespace launcher {

namespace cor {
constexpr std::uint32_t ERRO = 0xFF7B6B;
constexpr std::uint32_t CREME = 0xECDAA8;
constexpr std::uint32_t OURO = 0xE8C277;
constexpr std::uint32_t REMOVER = 0xFF9B8B;
constexpr std::uint32_t VERSAO = 0x9C8A66;
constexpr std::uint32_t IDIOMA_ATUAL = 0x6B451A;
constexpr std::uint32_t ESCURO = 0x150B06;
constexpr std::uint32_t BORDA = 0xB08A3E;
constexpr std::uint32_t BRANCO = 0xFFFFFF;
} // namespace cor

struct Desenho {
    // A dynamic, unselectable "_sans" text. largura > 0: wraps words inside
    // that width and grows downwards; otherwise one line sized to its text.
    static std::shared_ptr<ambrel::TextField> texto(double tamanho, std::uint32_t cor, bool negrito = false,
                                                    double largura = 0, const std::string& alinhar = "left");
    // Fits a one-line text into a width: shrunk down to `escalaMinima`, then
    // cut with an ellipsis.
    static void encaixa(ambrel::TextField& campo, double largura, double escalaMinima = 0.75);
    // Body texts read from the right in Arabic.
    static std::string alinhamentoCorpo();
    // The launcher's panels: dark fill, gold ring.
    static void caixa(ambrel::Graphics& g, double x, double y, double largura, double altura, double raio = 18,
                      double opacidade = 0.92);
    // The dark veil under a panel: far larger than the canvas, it takes
    // every tap around the panel.
    static void veu(ambrel::Graphics& g, double opacidade);
    // The part of the screen that shows, in the object's own coordinates:
    // the stage and the bands its scale mode leaves beside it (the stage's
    // rectangle while the screen has no size; empty off the stage).
    static ambrel::Rectangle areaVisivel(const ambrel::DisplayObject& obj);
    // & < > as entities, so a translated text can sit inside markup.
    static std::string escapaHtml(const std::string& texto);
    // Reads and decodes a packaged picture on a thread of its own and hands
    // it over on a later frame; `pronto` gets the bitmap data, or is not
    // called when the picture is missing or bad.
    static void carregaImagem(const std::string& url, std::function<void(std::shared_ptr<ambrel::BitmapData>)> pronto);
};

} // namespace launcher
