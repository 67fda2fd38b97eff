#pragma once
// One proxied object of CompatGpu: it hides the object (alpha OCULTO), draws
// it in software with its filters into the proxy image shown right above it
// in the same parent, keeps the proxy in place as the object moves, and
// decides cheaply, frame by frame, whether the drawing must be made again
// (a light hash every third frame, a full signature every 8th check or when
// the hash moved). Private to the service.
#include "platform/display/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace launcher {

// The proxy image: a bitmap of its own type, so scans and reports know it.
// It is never hit: a press goes to what lies beneath, as without proxies.
class ImagemCompat : public ambrel::Bitmap {
public:
    ImagemCompat();
    bool hitTestContent(double localX, double localY, bool shapeFlag) const override;

protected:
    std::string nativeClassName() const override { return "ImagemCompat"; }
};

class Item {
public:
    static constexpr double OCULTO = 0.004;
    static constexpr double TOLERANCIA_ALFA = 0.002;
    static constexpr int COMPLETA = 8;
    static constexpr int LADO_MAXIMO = 2048;
    static constexpr double ESCALA_MINIMA = 0.05;
    static constexpr double LIMIAR_ESCALA = 0.005;
    static constexpr std::size_t LIMITE_PARTES = 400;
    static constexpr int LIMITE_NOS = 400;

    explicit Item(const ambrel::DisplayObjectRef& objeto);
    ~Item();

    // One frame's update; true when it drew. Raises an error for a drawing
    // too large (the service then refuses the object).
    bool atualiza(bool checa);
    bool vivo() const;
    void desfaz();
    std::string descreve() const;

    ambrel::DisplayObjectRef objeto() const { return objeto_.lock(); }
    const std::shared_ptr<ImagemCompat>& proxy() const { return proxy_; }
    int redesenhos() const { return redesenhos_; }
    bool pendente() const { return pendente_; }
    double alfaGuardado() const { return alfaGuardado_; }

    // The signatures (public for tests of what they see).
    std::uint32_t hashLeve(const ambrel::DisplayObject& o);
    std::string assinatura(const ambrel::DisplayObject& o);

private:
    bool leveMudou(const ambrel::DisplayObject& o);
    std::uint32_t subLeve(const ambrel::DisplayObject& o, std::uint32_t h, int nivel);
    void sub(const ambrel::DisplayObject& o, int nivel, std::vector<std::string>& partes);
    void espera(ambrel::DisplayObject& o);
    void desenha(ambrel::DisplayObject& o, const ambrel::Rectangle& r, double s);
    void posiciona(ambrel::DisplayObject& o, bool forcado);
    void liberaPixels();

    std::weak_ptr<ambrel::DisplayObject> objeto_;
    std::shared_ptr<ImagemCompat> proxy_;
    double alfaGuardado_ = 1;
    bool desenhado_ = false;
    std::string assinatura_;
    double escalaDesenho_ = 1;
    double deslocX_ = 0, deslocY_ = 0;
    int indice_ = -1;
    bool posto_ = false; // the last placed values below are set
    double ultX_ = 0, ultY_ = 0, ultSX_ = 0, ultSY_ = 0, ultRot_ = 0;
    bool posicaoDevida_ = true;
    std::uint32_t hash_ = 0;
    std::vector<std::string> textos_;
    std::size_t indiceTexto_ = 0;
    int nos_ = 0;
    bool textosMudaram_ = false;
    int checagens_ = 0;
    int rapido_ = 0;
    double escalaAnterior_ = -1;
    bool pendente_ = false;
    int redesenhos_ = 0;
    std::string erro_;
    std::size_t bytes_ = 0;
};

// Texts of the report: line breaks and tabs become blanks, cut to `max`
// characters (never inside a UTF-8 sequence).
std::string textoRelatorio(const std::string& texto, std::size_t max);
// "(x=X, y=Y, w=W, h=H)".
std::string textoRetangulo(const ambrel::Rectangle& r);

} // namespace launcher
