#pragma once
// The preload's downloader: fetches the listed game files from the portal
// into the disk cache, PARALELOS at a time with up to TENTATIVAS tries each
// (a 404 is not retried; a retry goes to the end of the queue). It reports
// "precargaProgresso" on every tick of its 250 ms clock and once at the end,
// then "precargaFim" once. Used once: created, running after inicia(), ended
// when every item has finished or after cancela().
//
// Only a download that completed with status 200, a body and no transport
// error reaches the cache; one that went quiet for LIMITE_SILENCIO_MS, grew
// past LIMITE_CORPO, was truncated or cancelled never does.
#include "launcher/RegrasPrecarga.h"

#include "platform/core/EventDispatcher.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ambrel {
class Event;
class LimitedRequest;
class ProgressEvent;
class Timer;
} // namespace ambrel

namespace launcher {

class TavPrecarga : public ambrel::EventDispatcher {
public:
    static constexpr const char* PROGRESSO = "precargaProgresso";
    static constexpr const char* FIM = "precargaFim";
    static constexpr int PARALELOS = 8;
    static constexpr int TENTATIVAS = 3;
    static constexpr double RELOGIO_MS = 250;
    // A try that brings no byte for this long has failed.
    static constexpr double LIMITE_SILENCIO_MS = 30000;
    // No game file is larger; a longer answer fails its try.
    static constexpr std::uint64_t LIMITE_CORPO = 128ull * 1024 * 1024;

    TavPrecarga(std::string base, std::vector<ItemPrecarga> itens);
    ~TavPrecarga() override;

    void inicia();
    void cancela();

    int n() const { return _n; }
    int feitos() const { return _feitos; }
    int falhas() const { return _falhas; }
    double bytesTotal() const { return _bytesTotal; }
    // Listed sizes of finished items plus bytes received by running
    // downloads, at most bytesTotal.
    double bytesFeitos() const;
    bool cancelada() const { return _cancelada; }
    bool terminou() const { return _fim; }
    // Downloads running now.
    int emAndamento() const { return _emAndamento; }
    // The address of every try started, in the order they started.
    const std::vector<std::string>& iniciados() const { return _iniciados; }

protected:
    std::string nativeClassName() const override { return "TavPrecarga"; }

private:
    struct NaFila {
        ItemPrecarga item;
        int tentativa = 0;
    };
    struct Ativo {
        // Its silence limit, body cap and one outcome (dropping it ends it).
        std::shared_ptr<ambrel::LimitedRequest> pedido;
        NaFila item;
        std::string endereco;
    };

    void proximo();
    // The running download an event of a request is about.
    std::map<std::uint64_t, Ativo>::iterator ativoDe(const ambrel::Event& e);
    void aoProgresso(ambrel::ProgressEvent& e);
    void aoCompletar(ambrel::Event& e);
    void aoFalhar(ambrel::Event& e);
    void acabou(std::uint64_t id, bool sucesso);
    void termina();
    void tique();

    std::string _base;
    std::deque<NaFila> _fila;
    int _n = 0;
    int _feitos = 0;
    int _falhas = 0;
    double _bytesTotal = 0;
    double _concluido = 0;
    int _emAndamento = 0;
    bool _cancelada = false;
    bool _iniciada = false;
    bool _fim = false;
    std::uint64_t _proximoId = 1;
    std::map<std::uint64_t, Ativo> _ativos;
    std::map<std::uint64_t, double> _parcial;
    std::vector<std::string> _iniciados;
    std::shared_ptr<ambrel::Timer> _relogio;
};

} // namespace launcher
