/*
 * Measures frame intervals per scene and window, collects error messages, and turns each closed
 * minute into JSON records that a disk queue holds until they are posted. All state sits in one
 * Estado reached through st(). The frame listener adds to the current accumulator, while a timer
 * re-reads the scene and closes the minute or sends when due. fechaMinuto drains accumulators and
 * errors into the queue, and envia posts the oldest batch, whose callback removes it and goes on
 * to the next. inicia has to come first: it loads the queue, installs the listeners and creates
 * the id that new records go under.
 */
#include "launcher/TelemetriaApp.h"

#include "launcher/Aparelho.h"
#include "launcher/Armazem.h"
#include "launcher/CompatGpu.h"
#include "launcher/Configuracao.h"
#include "launcher/MotorAndroid.h"
#include "launcher/PassoGuardado.h"
#include "launcher/PedidoLimitado.h"
#include "launcher/TavCacheDisco.h"
#include "launcher/TelemetriaFila.h"
#include "launcher/TelemetriaJogo.h"

#include "platform/app/Capabilities.h"
#include "platform/app/NativeApplication.h"
#include "platform/app/ProcessMemory.h"
#include "platform/core/Events.h"
#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/display/Stage.h"
#include "platform/loader/Loader.h"
#include "platform/net/URLRequest.h"
#include "platform/util/Json.h"
#include "platform/util/Random.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace launcher {

using namespace ambrel;
using namespace telemetria;
using nlohmann::json;

namespace {

// The owner of telemetry's listeners, for the process: they are bindings of
// its methods (removed with fresh ones), and it holds no state of its own.
class Ouvintes : public Object {
public:
    void quadro() { TelemetriaApp::quadro(); }
    void tique() { TelemetriaApp::tique(); }
    void desativa();
    void ativa();
    void sai();
    void erro(UncaughtErrorEvent& ev) { TelemetriaApp::erro(mensagemDe(ev)); }
};

// The process part outlives a game start; inicia resets the id, scene and minute fields each time,
// after the old minute has been closed.
struct Estado {
    // --- for the process ---
    bool instalada = false; // listeners and timer in place
    // Guards against loading the queue twice, which would append the same saved batches again.
    bool filaLida = false;
    // 1 when the state file still said "rodando" as the queue was first loaded, meaning the last
    // run left without writing a pause or an exit.
    int abrupta = 0;
    std::weak_ptr<Stage> palco;
    std::shared_ptr<Ouvintes> ouvintes;
    std::shared_ptr<Timer> relogio;
    std::shared_ptr<Timer> custo;
    bool custoAgendado = false;
    FilaTelemetria fila;
    std::shared_ptr<PedidoLimitado> envio;

    // --- for the game start ---
    bool iniciada = false;
    std::weak_ptr<Loader> jogo;
    std::string portal;
    RecordRef base;
    std::string id;
    // Set once a batch carrying the start facts was delivered for the current id; batches opened
    // after that go without them.
    bool confirmados = false;
    double inicioJogo = 0;
    int minuto = 0;
    double inicioMinuto = 0;
    double ultimoEnvio = 0;
    // Network byte counter at the last minute close, so that a record carries the difference and
    // not the running total.
    std::int64_t baseRede = 0;
    std::string render;

    // --- sampling ---
    bool ativo = true;
    // Time of the previous frame; 0 means there is none, so the next frame just sets the mark.
    double anterior = 0;
    // Points into acumuladores, or is null when it must be looked up again. Map nodes don't move
    // on insertion, but clearing the map requires resetting this.
    Acumulador* atual = nullptr;
    std::map<std::string, Acumulador> acumuladores;
    std::string cena = "CARREGANDO";
    std::string janela;
    // Milliseconds from the game start to the first named scene; -1 until one is seen.
    double entrada = -1;
    ClassesJogo classes;
    // The filter proxies' running totals at the last tick.
    double compatMs = 0;
    int compatQuadros = 0;
    struct Erro {
        int n;
        std::string c, m;
        int q;
    };
    std::vector<Erro> erros;
    // Maps a message key to its position in erros, so the two must be cleared together.
    std::map<std::string, std::size_t> indiceErros;

    // Ready for packing.
    std::vector<json> registrosProntos, errosProntos;
};

Estado& st() {
    static Estado e;
    return e;
}

// Intervals are measured with this clock; the wall clock below supplies the timestamps that go
// into records and posts.
double agora() { return Runtime::instance().nowMs(); }
double agoraEpoca() { return Runtime::instance().wallMs(); }

std::string semEspacos(const std::string& s) {
    std::string t;
    for (unsigned char c : s)
        if (!std::isspace(c)) t += static_cast<char>(c);
    return t;
}

// An absent file and a failed read both give an empty string, which inicia treats as telemetry
// switched on. Whitespace is dropped so that a trailing newline in the file doesn't spoil the
// comparison.
std::string leModo() {
    std::optional<std::string> t;
    if (!tentaPasso("reading the telemetry switch", [&] {
            t = Armazem::leInicioArmazenamento(TelemetriaApp::ARQUIVO_MODO, TelemetriaApp::LIMITE_CHAVE);
        }))
        return "";
    return t ? semEspacos(*t) : "";
}

// The state left in this file is what the next process reads to set abrupta, so each change of
// phase has to be written as it happens.
void gravaEstado(const std::string& estado) {
    tentaPasso("writing the telemetry state",
               [&] { Armazem::gravaArmazenamento(TelemetriaApp::ARQUIVO_ESTADO, estado); });
}

std::string novoId() {
    static constexpr char kLetras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string id;
    for (std::size_t i = 0; i < TelemetriaApp::TAMANHO_ID; ++i) {
        auto k = static_cast<std::size_t>(util::Random::global().random() * 62);
        // The clamp keeps the index on the last letter should the product ever reach 62.
        id += kLetras[std::min<std::size_t>(k, 61)];
    }
    return id;
}

std::int64_t bytesRede() {
    std::int64_t b = 0;
    tentaPasso("reading the cache's network counter", [&] { b = TavCacheDisco::contadores().bytesRede; });
    return b;
}

// Whole numbers go out as JSON integers: 60.0 becomes 60, while 59.94 stays a fraction. The 9e15
// bound keeps the conversion within the range where a double still holds every integer exactly.
// NaN and infinities become null, since JSON has no form for them.
json escalar(const Value& v) {
    if (v.isBoolean()) return v.toBoolean();
    if (v.isNumeric()) {
        double d = v.toNumber();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return static_cast<long long>(d);
        return std::isfinite(d) ? json(d) : json(nullptr);
    }
    if (v.isString()) return v.toString();
    if (v.isNullish()) return nullptr;
    return v.toString();
}

// Keys already in alvo are overwritten, so the order of calls decides which source wins.
void junta(json& alvo, const RecordRef& r) {
    if (!r) return;
    for (auto& k : r->keys()) alvo[k] = escalar(r->get(k));
}

std::string minusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The start facts of the current game start, in their order.
json fatosIniciais() {
    auto& e = st();
    json ini = json::object();
    junta(ini, e.base);
    tentaPasso("gathering the start facts", [&] {
        ini["abi"] = Capabilities::cpuArchitecture();
        ini["tela"] =
            std::to_string(Capabilities::screenResolutionX()) + "x" + std::to_string(Capabilities::screenResolutionY());
        ini["dpi"] = escalar(Value(Capabilities::screenDPI()));
        ini["air"] = Capabilities::version();
        // The stage is held weakly, so this fact is left out when the stage is gone.
        if (auto p = e.palco.lock()) ini["qual"] = minusculas(p->quality()) + "@" + numberToString(p->frameRate());
    });
    ini["abrupta"] = e.abrupta;
    ini["render"] = e.render;
    ini["compat"] = CompatGpu::modo();
    ini["motor"] = MotorAndroid::ligado() ? 1 : 0;
    // Left out until a named scene has been reached, so facts gathered early in a start lack it.
    if (e.entrada >= 0) ini["entrada"] = TelemetriaApp::arredonda(e.entrada);
    tentaPasso("reading the device facts", [&] { junta(ini, Aparelho::dados()); });
    return ini;
}

// Dropping the cached pointer makes the next frame or sample look up the accumulator of the new
// pair; without it, time would go on being added to the old scene.
void tomaCenaJanela(const std::string& cena, const std::string& janela) {
    auto& e = st();
    if (cena == e.cena && janela == e.janela) return;
    e.cena = cena;
    e.janela = janela;
    e.atual = nullptr;
}

void atualizaCena() {
    auto& e = st();
    std::string cena = e.cena, janela;
    // Without a game domain the last known scene stays and the window becomes empty.
    if (auto d = dominioDoJogo(e.jogo.lock())) {
        auto lida = leCena(d, e.classes, e.cena);
        // Taken once per game start, at the first tick that finds a named scene, so it is as
        // coarse as the timer.
        if (lida.nomeada && e.entrada < 0) e.entrada = agora() - e.inicioJogo;
        cena = lida.cena;
        janela = lida.janela;
    }
    tomaCenaJanela(cena, janela);
}

Acumulador& acumuladorAtual() {
    auto& e = st();
    if (!e.atual) {
        auto chave = e.cena + "|" + e.janela;
        // Coming back to a scene and window within the same minute finds the existing entry, so A,
        // B, A yields two accumulators and not three.
        auto [it, novo] = e.acumuladores.try_emplace(chave);
        if (novo) {
            it->second.c = e.cena;
            it->second.j = e.janela;
        }
        e.atual = &it->second;
    }
    return *e.atual;
}

// Runs after atualizaCena in the same tick, so what the filter proxies did since the last tick
// counts towards the scene just read.
void amostra() {
    auto& e = st();
    {
        auto& a = acumuladorAtual();
        const double ms = CompatGpu::msAcum();
        const int quadros = CompatGpu::quadrosAcum();
        // The counters are running totals, so just the growth is added: from 100 to 130 frames
        // adds 30. With no growth the optional fields stay absent and the record omits them.
        if (quadros > e.compatQuadros) {
            a.cm = a.cm.value_or(0) + (ms - e.compatMs);
            a.cq = a.cq.value_or(0) + (quadros - e.compatQuadros);
            a.ci = std::max(a.ci.value_or(0), CompatGpu::itensAgora());
        }
        // Moved forward on each sample, even without growth, so that no stretch is counted twice.
        e.compatMs = ms;
        e.compatQuadros = quadros;
    }
    if (e.cena != "SPACE_SCENE") return;
    auto d = dominioDoJogo(e.jogo.lock());
    if (!d) return;
    auto espaco = amostraEspaco(d, e.classes);
    if (!espaco) return;
    auto& a = acumuladorAtual();
    a.ns = a.ns.value_or(0) + 1;
    // Counts the samples in which figures were not hidden; registroMinuto compares it with the
    // number of samples.
    a.so = a.so.value_or(0) + (espaco->escondidos ? 0 : 1);
    a.sp = a.sp.value_or(0) + espaco->figuras;
}

// Closes and sends at once because the process may not return from the background. Sampling is
// turned off first, and ultimoEnvio is moved so the tick doesn't soon send again.
void Ouvintes::desativa() {
    auto& e = st();
    tentaPasso("telemetry: going to the background", [&] {
        gravaEstado("pausado");
        e.ativo = false;
        TelemetriaApp::fechaMinuto();
        e.ultimoEnvio = agora();
        TelemetriaApp::envia();
    });
}

void Ouvintes::ativa() {
    auto& e = st();
    tentaPasso("telemetry: back from the background", [&] {
        gravaEstado("rodando");
        e.ativo = true;
        // Forgets the last frame, otherwise the whole time in the background would count as one
        // enormous frame.
        e.anterior = 0;
        // The minute starts afresh so that the pause doesn't close it on the next tick.
        e.inicioMinuto = agora();
    });
}

// Nothing is posted here: closing the minute saves the queue, and a later run can send it.
void Ouvintes::sai() {
    tentaPasso("telemetry: exiting", [&] {
        gravaEstado("fechado");
        TelemetriaApp::fechaMinuto();
    });
}

void empacotaFila() {
    auto& e = st();
    // fatosIniciais is passed as a function, so the facts are gathered just when a new batch needs
    // them.
    e.fila.empacota(e.registrosProntos, e.errosProntos, e.id, e.confirmados, fatosIniciais);
}

// Times the real frame callback in a tight loop and writes the average to a file. The live
// accumulator, frame mark and active flag are swapped out and put back, so the artificial frames
// don't enter the records.
void medeCusto() {
    auto& e = st();
    e.custo.reset();
    tentaPasso("measuring the frame callback", [&] {
        auto atual = e.atual;
        auto anterior = e.anterior;
        auto ativo = e.ativo;
        Acumulador rascunho;
        e.atual = &rascunho;
        e.ativo = true;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < TelemetriaApp::CUSTO_QUADROS; ++i) {
            // Any nonzero mark will do: with 0, quadro would return early and the loop would time
            // the short path.
            e.anterior = 1;
            TelemetriaApp::quadro();
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        e.atual = atual;
        e.anterior = anterior;
        e.ativo = ativo;
        char por[64];
        // Milliseconds become microseconds per frame: 50 ms over 200000 frames gives 50 * 1000 /
        // 200000 = 0.250.
        std::snprintf(por, sizeof por, "%.3f", ms * 1000 / TelemetriaApp::CUSTO_QUADROS);
        auto linha = std::to_string(TelemetriaApp::CUSTO_QUADROS) + " quadros em " +
                     std::to_string(TelemetriaApp::arredonda(ms)) + " ms = " + por + " microssegundos por quadro";
        Armazem::gravaArmazenamento(TelemetriaApp::ARQUIVO_CUSTO, linha);
    });
}

void instala(const std::shared_ptr<Stage>& stage) {
    auto& e = st();
    e.palco = stage;
    if (!e.ouvintes) e.ouvintes = std::make_shared<Ouvintes>();
    auto& o = e.ouvintes;
    if (stage)
        stage->addEventListener(Event::ENTER_FRAME, Function::bind(o, &Ouvintes::quadro), false,
                                TelemetriaApp::PRIORIDADE_QUADRO);
    auto app = NativeApplication::nativeApplication();
    app->addEventListener(Event::DEACTIVATE, Function::bind(o, &Ouvintes::desativa));
    app->addEventListener(Event::ACTIVATE, Function::bind(o, &Ouvintes::ativa));
    app->addEventListener(Event::EXITING, Function::bind(o, &Ouvintes::sai));
    e.relogio = std::make_shared<Timer>(TelemetriaApp::TIQUE_MS);
    e.relogio->addEventListener(TimerEvent::TIMER, Function::bind(o, &Ouvintes::tique));
    e.relogio->start();
    // A start made while the app is in the background must not sample until ACTIVATE arrives.
    e.ativo = app->active();
    e.instalada = true;
}

void ouveErros(const std::shared_ptr<Loader>& jogo) {
    jogo->contentLoaderInfo()->uncaughtErrorEvents()->addEventListener(UncaughtErrorEvent::UNCAUGHT_ERROR,
                                                                       Function::bind(st().ouvintes, &Ouvintes::erro));
}

// Works on the loader still held in the state, so it has to run before inicia stores the new one.
void tiraOuvinteDeErros() {
    auto& e = st();
    if (auto j = e.jogo.lock(); j && e.ouvintes)
        j->contentLoaderInfo()->uncaughtErrorEvents()->removeEventListener(UncaughtErrorEvent::UNCAUGHT_ERROR,
                                                                           Function::bind(e.ouvintes, &Ouvintes::erro));
}

// Needs the stage, listener owner and loader from the state, so the state may be cleared only
// afterwards.
void desinstala() {
    auto& e = st();
    if (auto& o = e.ouvintes) {
        if (auto p = e.palco.lock()) p->removeEventListener(Event::ENTER_FRAME, Function::bind(o, &Ouvintes::quadro));
        auto app = NativeApplication::nativeApplication();
        app->removeEventListener(Event::DEACTIVATE, Function::bind(o, &Ouvintes::desativa));
        app->removeEventListener(Event::ACTIVATE, Function::bind(o, &Ouvintes::ativa));
        app->removeEventListener(Event::EXITING, Function::bind(o, &Ouvintes::sai));
    }
    if (e.relogio) e.relogio->stop();
    e.relogio.reset();
    if (e.custo) e.custo->stop();
    e.custo.reset();
    tiraOuvinteDeErros();
    e.instalada = false;
}

} // namespace

// Bounds are inclusive: 20 ms falls in band 0, 20.5 in band 1, and anything over 500 in band 6,
// the last of the seven slots in Acumulador::f.
int TelemetriaApp::faixa(double d) {
    for (std::size_t i = 0; i < FAIXAS.size(); ++i)
        if (d <= FAIXAS[i]) return static_cast<int>(i);
    return static_cast<int>(FAIXAS.size());
}

TelemetriaApp::Resultado TelemetriaApp::resultadoEnvio(const Desfecho& d) {
    if (d.tipo == Desfecho::Tipo::Resposta && (d.status == 200 || d.status == 0)) return Resultado::Entregue;
    // A 404 would fail again with the same batch, so it is dropped; 429 and 503 may pass later, so
    // they keep it.
    if (d.tipo == Desfecho::Tipo::Erro && d.status >= 400 && d.status <= 499 && d.status != 429)
        return Resultado::Recusado;
    return Resultado::Mantido;
}

void TelemetriaApp::empacota(std::vector<json> registros, std::vector<json> erros) {
    auto& e = st();
    for (auto& r : registros) e.registrosProntos.push_back(std::move(r));
    for (auto& r : erros) e.errosProntos.push_back(std::move(r));
    empacotaFila();
}

long long TelemetriaApp::arredonda(double x) { return static_cast<long long>(std::floor(x + 0.5)); }

json TelemetriaApp::registroMinuto(const Acumulador& a, int n, double t, std::uint64_t memBytes, int kb) {
    json r{{"n", n},
           {"t", arredonda(t)},
           {"c", a.c},
           {"j", a.j},
           {"q", a.q},
           {"ms", a.ms},
           {"f", a.f},
           {"mx", arredonda(a.mx)},
           {"mem", arredonda(static_cast<double>(memBytes) / 1048576.0)},
           {"kb", kb}};
    // Guards the division below and keeps the filter fields out of minutes that had no proxy
    // frames.
    if (a.cq.value_or(0) > 0) {
        // Hundredths of a millisecond per frame, to keep precision in an integer: 12.5 ms over 50
        // frames gives 25.
        r["cms"] = arredonda(100.0 * a.cm.value_or(0) / *a.cq);
        r["cit"] = a.ci.value_or(0);
    }
    if (a.ns.value_or(0) > 0) {
        // 1 when figures were visible in at least half the samples: 3 of 6 gives 1, 2 of 5 gives
        // 0. Doubling avoids a rounded division.
        r["olho"] = a.so.value_or(0) * 2 >= *a.ns ? 1 : 0;
        r["pers"] = arredonda(static_cast<double>(a.sp.value_or(0)) / *a.ns);
    }
    return r;
}

void TelemetriaApp::quadro() {
    auto& e = st();
    double now = agora();
    // While inactive the mark still moves, but no interval is recorded.
    if (!e.ativo || e.anterior == 0) {
        e.anterior = now;
        return;
    }
    double d = now - e.anterior;
    e.anterior = now;
    auto& a = acumuladorAtual();
    a.q += 1;
    a.ms += d;
    if (d > a.mx) a.mx = d;
    a.f[static_cast<std::size_t>(faixa(d))] += 1;
}

void TelemetriaApp::tique() {
    auto& e = st();
    tentaPasso("telemetry: the tick", [&] {
        // The timer goes on while inactive; sampling stops, but the minute can still close and a
        // send can still fall due.
        if (e.ativo) {
            atualizaCena();
            amostra();
        }
        double now = agora();
        if (now - e.inicioMinuto >= MINUTO_MS) fechaMinuto();
        if (now - e.ultimoEnvio >= ENVIO_MS) {
            e.ultimoEnvio = now;
            envia();
        }
    });
}

// Keeps one entry per distinct message and minute, with a count. The scene and minute stored are
// those of the first occurrence.
void TelemetriaApp::erro(const std::string& mensagem) {
    auto& e = st();
    // Cut by code points: a message is never split inside a character.
    std::string m;
    std::size_t pontos = 0;
    for (std::size_t i = 0; i < mensagem.size() && pontos <= 300; ++i) {
        auto c = static_cast<unsigned char>(mensagem[i]);
        // UTF-8 continuation bytes have the form 10xxxxxx, so just leading bytes are counted. The
        // loop stops at the 301st leading byte, which lets the 300th character keep all its bytes:
        // 300 two-byte letters give 600 bytes.
        if ((c & 0xC0) != 0x80) {
            if (pontos == 300) break;
            ++pontos;
        }
        m += mensagem[i];
    }
    auto chave = "e:" + m;
    if (auto it = e.indiceErros.find(chave); it != e.indiceErros.end()) {
        e.erros[it->second].q += 1;
        return;
    }
    // Checked after the lookup, so when the list is full a new message is dropped but repeats of
    // known ones still count.
    if (e.erros.size() >= ERROS_MINUTO) return;
    // The index must be taken before the push, while size() is still the position of the new
    // entry.
    e.indiceErros[chave] = e.erros.size();
    e.erros.push_back({e.minuto, e.cena, m, 1});
}

// Drains the current minute into the ready lists, resets the counters and has the queue saved. It
// may run early, on a pause, exit or new start, so a record can cover less than a minute; its ms
// field tells the measured time.
void TelemetriaApp::fechaMinuto() {
    auto& e = st();
    tentaPasso("telemetry: closing the minute", [&] {
        double t = agoraEpoca();
        std::uint64_t mem = 0;
        tentaPasso("reading the process memory", [&] { mem = ProcessMemory::residentBytes(); });
        auto rede = bytesRede();
        bool primeiro = true;
        for (auto& [chave, a] : e.acumuladores) {
            // An accumulator made by a sample alone has no frames and gives no record.
            if (a.q <= 0) continue;
            int kb = 0;
            // Network use belongs to the whole minute, so one record carries it and the others
            // have 0, which keeps sums right. 2560 bytes give 2.5, rounded to 3; a counter that
            // went back gives 0.
            if (primeiro) kb = static_cast<int>(std::max<long long>(0, arredonda((rede - e.baseRede) / 1024.0)));
            primeiro = false;
            e.registrosProntos.push_back(registroMinuto(a, e.minuto, t, mem, kb));
        }
        for (auto& er : e.erros) e.errosProntos.push_back({{"n", er.n}, {"c", er.c}, {"m", er.m}, {"q", er.q}});
        e.acumuladores.clear();
        // Must go with the clear above, since the pointer refers to an entry of that map.
        e.atual = nullptr;
        e.erros.clear();
        e.indiceErros.clear();
        e.baseRede = rede;
        e.minuto += 1;
        e.inicioMinuto = agora();
        empacotaFila();
    });
}

void TelemetriaApp::envia() {
    auto& e = st();
    // One post at a time: a nonzero serial means a batch is still on its way.
    if (!e.instalada || e.fila.emEnvio() != 0 || e.fila.lotes().empty() || e.portal.empty()) return;
    auto url = e.portal + CAMINHO;
    // The batch carries the portal token: only to an address that may have it.
    if (!enderecoPermitido(url)) return;
    const auto& lote = e.fila.lotes().front();
    json corpo{{"v", 1},
               {"s", lote.corpo["s"]},
               {"agora", arredonda(agoraEpoca())},
               {"m", lote.corpo["m"]},
               {"e", lote.corpo["e"]}};
    bool comFatos = lote.corpo.contains("ini");
    if (comFatos) corpo["ini"] = lote.corpo["ini"];
    // Copied out because the callback runs later, when the batch may have left the queue and the
    // reference would dangle.
    auto serie = lote.serie;
    auto s = lote.corpo["s"].get<std::string>();
    auto req = std::make_shared<URLRequest>(url);
    req->method = URLRequestMethod::POST;
    req->contentType = "application/json";
    req->requestHeaders.push_back({"Accept", "application/json"});
    req->data = Value(util::Json::dump(corpo));
    // Marks the batch before posting, so that records closed meanwhile open a new batch and don't
    // join one whose contents were already copied.
    e.fila.emEnvio(serie);
    tentaPasso("telemetry: posting a batch", [&] {
        e.envio = PedidoLimitado::envia(req, LIMITE_ENVIO_MS, [serie, s, comFatos](const Desfecho& d) {
            auto& e = st();
            e.fila.emEnvio(0);
            auto r = resultadoEnvio(d);
            bool sucesso = r == Resultado::Entregue;
            // The batch stays at the front and waits for the next scheduled send, so a failing
            // network causes no retry loop.
            if (r == Resultado::Mantido) return;
            e.fila.tira(serie);
            // The id is compared because a new game start may have begun during the post; its own
            // facts would still be undelivered.
            if (sucesso && comFatos && s == e.id && !e.confirmados) {
                e.confirmados = true;
                e.fila.confirma(e.id);
            }
            e.fila.grava();
            // Works through the backlog one batch after another, stopping at the first that isn't
            // delivered.
            if (sucesso) envia();
        });
    });
    if (!e.envio) e.fila.emEnvio(0);
}

void TelemetriaApp::inicia(const std::shared_ptr<Stage>& stage, const std::shared_ptr<Loader>& jogo,
                           const std::string& portal, const RecordRef& base) {
    auto& e = st();
    tentaPasso("starting telemetry", [&] {
        auto modo = leModo();
        // Off: this start starts nothing. What an earlier start installed
        // stays for the process and goes on with that start.
        if (modo == "desligada") return;
        // The cost run belongs to the first start only (the one that installs
        // the sampling), not to a later start that finds the switch.
        if (modo == "custo" && !e.instalada && !e.custoAgendado) {
            e.custoAgendado = true;
            e.custo = Timer::once(CUSTO_ESPERA_MS, [] { medeCusto(); });
        }
        if (e.instalada) {
            // The previous game start's last records go under its own id.
            fechaMinuto();
        } else {
            if (!e.filaLida) {
                e.fila.carrega();
                std::optional<std::string> estado;
                tentaPasso("reading the telemetry state",
                           [&] { estado = Armazem::leInicioArmazenamento(ARQUIVO_ESTADO, LIMITE_CHAVE); });
                // Read before "rodando" is written further down, which would otherwise hide how
                // the last run ended.
                e.abrupta = estado && *estado == "rodando" ? 1 : 0;
                e.filaLida = true;
            }
            instala(stage);
        }
        // Detaches from the previous loader before e.jogo is replaced; with the same loader, this
        // also precedes adding the listener again.
        tiraOuvinteDeErros();
        e.jogo = jogo;
        e.portal = portal;
        e.base = base;
        // From here on new records go into batches of their own, since the queue doesn't mix ids
        // in a batch.
        e.id = novoId();
        e.confirmados = false;
        e.inicioJogo = agora();
        e.anterior = 0;
        e.atual = nullptr;
        e.cena = "CARREGANDO";
        e.janela = "";
        e.entrada = -1;
        e.classes = {};
        e.minuto = 0;
        e.inicioMinuto = agora();
        e.ultimoEnvio = agora();
        e.baseRede = bytesRede();
        e.render = MotorAndroid::renderMode();
        gravaEstado("rodando");
        tentaPasso("reading the device facts", [] { Aparelho::dados(); });
        if (jogo) ouveErros(jogo);
        e.iniciada = true;
    });
}

// Does nothing before the first successful start. Listeners and timer stay in place, so sampling
// goes on until the process ends or reinicia runs.
void TelemetriaApp::encerra(const std::string& motivo) {
    if (!st().iniciada) return;
    tentaPasso("telemetry: closing", [&] {
        gravaEstado(motivo);
        fechaMinuto();
    });
}

bool TelemetriaApp::iniciada() { return st().iniciada; }
const std::string& TelemetriaApp::idJogo() { return st().id; }
const std::string& TelemetriaApp::cena() { return st().cena; }
const std::string& TelemetriaApp::janela() { return st().janela; }
double TelemetriaApp::entrada() { return st().entrada; }
const std::map<std::string, Acumulador>& TelemetriaApp::acumuladores() { return st().acumuladores; }
std::size_t TelemetriaApp::errosNoMinuto() { return st().erros.size(); }
bool TelemetriaApp::enviando() { return st().fila.emEnvio() != 0; }

json TelemetriaApp::fila() {
    json a = json::array();
    for (auto& l : st().fila.lotes()) a.push_back(l.corpo);
    return a;
}

void TelemetriaApp::reinicia() {
    // Has to come first: a fresh Estado no longer knows what the listeners were attached to.
    desinstala();
    st() = Estado{};
}

} // namespace launcher
