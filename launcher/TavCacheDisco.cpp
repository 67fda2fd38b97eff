#include "launcher/TavCacheDisco.h"

#include "launcher/CaminhoCache.h"
#include "launcher/GravadorCache.h"
#include "launcher/PassoGuardado.h"
#include "launcher/RegrasCache.h"

#include "platform/core/ByteArray.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"
#include "platform/fs/FileStream.h"
#include "platform/net/URLVariables.h"
#include "platform/util/Text.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace launcher {

using namespace ambrel;

namespace {

constexpr const char* kUso = "uso.txt";
constexpr const char* kAssinatura = "precarga.sig";
constexpr const char* kLista = "precarga.lista";
constexpr const char* kInexistente = "_nao_existe_.flv";
constexpr std::size_t kMaxAssinaturaBytes = 64 * 1024;
constexpr std::size_t kMaxListaBytes = 16 * 1024 * 1024;
// No answer the fetcher accepts is larger, so a bigger data file was not
// stored by the cache and is not read into memory.
constexpr std::uint64_t kMaxDadosBytes = 256ull * 1024 * 1024;
// Past this many bytes waiting for the writer (a disk slower than the
// network), a new store is abandoned as a failed one is: the entry keeps what
// it has, and memory stays bounded.
constexpr std::uint64_t kMaxBytesEmEspera = 256ull * 1024 * 1024;
// Past this many remembered 404s, the expired ones are dropped at the next mark.
constexpr std::size_t kMarcasAntesDeLimpar = 4096;

struct Estado {
    FileRef pasta;     // none: inactive
    std::string lugar; // where it is on disk, to tell starts on other storage apart
    // The launcher's context: file work started in it outlives the shell.
    ContextRef contexto;
    std::uint64_t uso = 0;
    std::unordered_set<std::string> validados;
    // The keys whose metadata file is on disk, as the start found them and
    // this run's stores and drops left them: the folder is this process's
    // alone, so a key not in it has no entry and no request looks at the
    // disk for it (the writer is busy creating files in those folders).
    std::unordered_set<std::string> comMeta;
    std::unordered_map<std::string, double> marcas404;
    TavCacheDisco::Contadores contadores;
    bool usoPendente = false;
    // Work started before the last start (or reset) changes nothing of it.
    int geracao = 0;
};

Estado& estado() {
    static Estado e;
    return e;
}

// Stores under way belong to the process, not to one start: one begun
// before a start (a second start in the same process) still lands, and
// supersedes or is superseded as any other.
struct EmCurso {
    // The latest store of each entry (folder and key) not yet landed; a
    // later store of the entry supersedes the one in progress.
    std::unordered_map<std::string, std::uint64_t> gravacoes;
    // What this frame hands over to the writer.
    std::vector<GravadorCache::Pedido> aEnviar;
    std::map<std::string, std::string> usos;
    // Bytes handed over and not yet landed.
    std::uint64_t bytesEmEspera = 0;
    // Never reset, so results of earlier stores are told apart.
    std::uint64_t proxima = 1;
};

EmCurso& emCurso() {
    static EmCurso c;
    return c;
}

double agora() { return Runtime::instance().nowMs(); }

bool terminaEm(const std::string& s, std::string_view fim) {
    return s.size() >= fim.size() && std::string_view(s).substr(s.size() - fim.size()) == fim;
}

// What a process that ended mid-write leaves: a store's data or metadata on
// its way ("<key>.d.tmp", "<key>.m.tmp", "uso.txt.tmp"; earlier versions
// wrote "<key>.d.<n>.tmp") or an atomic replace's ".atomic-XXXXXX".
bool temporario(const std::string& nome) { return terminaEm(nome, ".tmp") || nome.rfind(".atomic-", 0) == 0; }

// The key as the path below the folder: no leading "/", no empty part (the
// key's alphabet has no "." to begin with).
std::string chaveRelativa(const std::string& chave) {
    std::string rel;
    rel.reserve(chave.size());
    for (char c : chave)
        if (c != '/' || (!rel.empty() && rel.back() != '/')) rel += c;
    if (!rel.empty() && rel.back() == '/') rel.pop_back();
    return rel;
}

// A key names a path below the folder also when it begins with "/".
FileRef arquivoDa(const std::string& chave, std::string_view sufixo) {
    std::string_view rel = chave;
    while (!rel.empty() && rel.front() == '/') rel.remove_prefix(1);
    return estado().pasta->resolvePath(std::string(rel) + std::string(sufixo));
}

std::optional<std::string> leTextoLimitado(const File& f, std::size_t max) {
    if (!f.exists() || f.isDirectory() || f.size() > max) return std::nullopt;
    auto texto = readText(f);
    if (!texto || texto->size() > max) return std::nullopt;
    return texto;
}

struct Entrada {
    ChaveCache chave;
    std::string rel; // the key below the folder, without a leading "/"
    std::string textoMeta;
    Metadados metadados;
};

// A key with readable, well-formed metadata (the data file is not looked at).
// Read from the folder the start checked, part by part, so the many calls
// per request resolve no whole path.
std::optional<Entrada> entradaDe(const std::string& url) {
    auto& e = estado();
    if (!e.pasta) return std::nullopt;
    auto chave = chaveDe(url);
    if (!chave) return std::nullopt;
    auto rel = chaveRelativa(chave->texto);
    // Being stored: absent until the new copy is whole.
    if (!e.comMeta.count(rel) || emCurso().gravacoes.count(e.lugar + '\n' + rel)) return std::nullopt;
    auto texto = leArquivoDaPasta(e.lugar, rel + ".m", kMaxMetadadosBytes);
    if (!texto) return std::nullopt;
    auto m = leMetadados(*texto);
    if (!m) return std::nullopt;
    return Entrada{*chave, std::move(rel), std::move(*texto), std::move(*m)};
}

bool dadosCompletos(const Entrada& e) {
    auto tamanho = tamanhoNaPasta(estado().lugar, e.rel + ".d");
    return tamanho && *tamanho == e.metadados.tamanho;
}

// The entry stops being one, unless a store has written new metadata since
// it was read.
void esqueceMetadados(const Entrada& e) {
    tentaPasso("disk cache: dropping an entry's metadata", [&] {
        auto meta = arquivoDa(e.chave.texto, ".m");
        if (readText(*meta) == e.textoMeta) {
            meta->deleteFile();
            estado().comMeta.erase(e.rel);
        }
    });
}

void gravaUsoAgora() {
    auto& e = estado();
    e.usoPendente = false;
    if (!e.pasta) return;
    tentaPasso("disk cache: writing the usage total", [&] {
        auto arquivo = e.pasta->resolvePath(kUso);
        auto texto = std::to_string(e.uso);
        if (readText(*arquivo) != texto) writeFileAtomic(*arquivo, texto);
    });
}

void gravaUsoAtras();

// Stores that land in one frame write "uso.txt" once, through the writer; it
// is only a hint (every start recounts), so a process that ends first loses
// nothing.
void gravaUsoDepois() {
    auto& e = estado();
    if (e.usoPendente) return;
    e.usoPendente = true;
    ExecutionContext::Scope escopo(e.contexto);
    Runtime::instance().post([geracao = e.geracao] {
        if (estado().geracao == geracao) gravaUsoAtras();
    });
}

// --- the request's side of the calls by name ---

std::optional<std::string> rndDe(const Value& vars) {
    auto obj = vars.toObject();
    if (!obj) return std::nullopt;
    if (auto v = std::dynamic_pointer_cast<URLVariables>(obj)) return v->get("rnd");
    Value rnd;
    tentaPasso("disk cache: reading the request's version", [&] {
        if (hasMember(obj, "rnd")) rnd = getMember(obj, "rnd");
    });
    if (rnd.isUndefined()) return std::nullopt;
    return rnd.toString();
}

std::string versaoDoPedido(const std::string& url, const Value& vars) { return versaoDe(url, rndDe(vars)); }

// ETag and Last-Modified of an answer; names in any case, the later of two wins.
std::pair<std::string, std::string> validadores(const Value& headers) {
    std::pair<std::string, std::string> v;
    auto um = [&](const Value& nome, const Value& valor) {
        if (nome.isNullish()) return;
        auto n = util::toLower(nome.toString());
        auto texto = valor.isNullish() ? std::string() : valor.toString();
        if (n == "etag") v.first = texto;
        else if (n == "last-modified") v.second = texto;
    };
    auto obj = headers.toObject();
    if (auto lista = std::dynamic_pointer_cast<Array>(obj)) {
        for (auto& item : lista->items()) {
            auto o = item.toObject();
            if (!o) continue;
            if (auto par = std::dynamic_pointer_cast<Array>(o)) um(par->at(0), par->at(1));
            else um(getMember(o, "name"), getMember(o, "value"));
        }
    } else if (auto registro = std::dynamic_pointer_cast<Record>(obj)) {
        for (auto& [nome, valor] : registro->entries()) um(Value(nome), valor);
    }
    return v;
}

// --- reads ---

// A read of an entry's data file. The stream is the read: it listens to
// itself (its bindings hold it weakly), the frame loop owns it while it has
// work, and nothing owns it back.
struct Leitura : FileStream {
    Entrada entrada;
    FunctionRef cb;
    bool valida = false;
    int geracao = 0;
    double inicio = 0;
    bool feito = false;

    void chegou() { termina(true); }
    void falhou() { termina(false); }
    void termina(bool chegou);
};

void Leitura::termina(bool chegou) {
    if (feito) return;
    feito = true;
    std::shared_ptr<ByteArray> bytes;
    if (chegou) {
        tentaPasso("disk cache: reading a data file", [&] {
            auto lidos = readBytes();
            if (lidos.size() == entrada.metadados.tamanho) bytes = std::make_shared<ByteArray>(std::move(lidos));
        });
    }
    tentaPasso("disk cache: closing a data file", [&] { close(); });
    removeAllListeners();

    auto& e = estado();
    bool destaVez = e.geracao == geracao;
    if (destaVez) {
        ++e.contadores.leituras;
        e.contadores.msLeituras += static_cast<std::int64_t>(agora() - inicio);
    }
    // A copy stored under an md5 version has exactly those bytes; anything
    // else is a damaged file, which goes to the network and is not offered
    // again.
    const auto& md5 = entrada.metadados.versao;
    if (bytes && versaoMd5(md5) && !bytesTemMd5(bytes->bytes, md5)) {
        esqueceMetadados(entrada);
        bytes.reset();
    }
    if (bytes && destaVez) {
        if (valida) {
            e.validados.insert(entrada.chave.texto);
            ++e.contadores.revalidados;
        } else {
            ++e.contadores.acertos;
        }
    }
    cb->callGuarded({bytes ? Value(bytes) : Value::null()});
}

bool leAssinc(Entrada entrada, const FunctionRef& cb, bool valida) {
    if (!cb || entrada.metadados.tamanho > kMaxDadosBytes || !dadosCompletos(entrada)) return false;
    auto& e = estado();
    auto l = std::make_shared<Leitura>();
    l->entrada = std::move(entrada);
    l->cb = cb;
    l->valida = valida;
    l->geracao = e.geracao;
    bool aberto = tentaPasso("disk cache: opening a data file", [&] {
        ExecutionContext::Scope escopo(e.contexto);
        l->addEventListener(Event::COMPLETE, Function::bind(l, &Leitura::chegou));
        l->addEventListener(IOErrorEvent::IO_ERROR, Function::bind(l, &Leitura::falhou));
        l->inicio = agora();
        l->openAsync(arquivoDa(l->entrada.chave.texto, ".d"), FileMode::Read);
    });
    if (!aberto) {
        l->removeAllListeners();
        return false;
    }
    return true;
}

// --- stores ---

// The stores are the writer's (launcher/GravadorCache): the frame loop hands
// each over in the pump phase of the frame after guarda and takes the
// results back there, so nothing of a store touches the disk on the frame
// loop. Until its result is back, an entry being stored is not served.
std::string caminhoEmCurso(const std::string& lugar, const std::string& chave) { return lugar + '\n' + chave; }

void aplicaResultados() {
    auto resultados = GravadorCache::instancia().colhe();
    auto& e = estado();
    auto& curso = emCurso();
    for (auto& r : resultados) {
        curso.bytesEmEspera -= std::min(curso.bytesEmEspera, r.tamanho);
        auto it = curso.gravacoes.find(caminhoEmCurso(r.pasta, r.chave));
        if (it != curso.gravacoes.end() && it->second == r.serial) curso.gravacoes.erase(it);
        if (e.pasta && e.lugar == r.pasta) {
            // A store that did not end whole may have dropped the old
            // metadata: the entry counts as absent until a start looks.
            if (r.completo) e.comMeta.insert(r.chave);
            else e.comMeta.erase(r.chave);
        }
        if (r.noLugar && e.pasta && e.lugar == r.pasta) {
            e.uso = e.uso + r.tamanho > r.antigo ? e.uso + r.tamanho - r.antigo : 0;
            gravaUsoDepois();
        }
    }
}

// Hands the frame's stores to the writer and takes its results back; with
// the frame loop only while there is some of either, so busy() is exact,
// and its wait is the writer's next result.
class BombaDoGravador : public FramePump {
public:
    static BombaDoGravador& instancia() {
        static BombaDoGravador b;
        return b;
    }
    void liga() { Runtime::instance().addPump(this); }

    void poll() override {
        entrega();
        aplicaResultados();
        if (!busy()) Runtime::instance().removePump(this);
    }
    bool busy() const override {
        auto& curso = emCurso();
        return !curso.aEnviar.empty() || !curso.usos.empty() || GravadorCache::instancia().ocupado();
    }
    // A loop waiting for pending work waits on one busy pump, this one only
    // when no other is busy (the network's answers come first); it wakes
    // as soon as a batch ends.
    void wait(double maxMs) override { GravadorCache::instancia().aguarda(maxMs); }
    bool background() const override { return true; }

    static void entrega() {
        auto& curso = emCurso();
        if (curso.aEnviar.empty() && curso.usos.empty()) return;
        auto pedidos = std::move(curso.aEnviar);
        curso.aEnviar.clear();
        auto usos = std::move(curso.usos);
        curso.usos.clear();
        GravadorCache::instancia().envia(std::move(pedidos), usos);
    }
};

// Every store handed over has landed and its result is taken (a start, and
// the end of the process).
void assentaGravacoes() {
    BombaDoGravador::entrega();
    GravadorCache::instancia().termina();
    aplicaResultados();
}

void gravaUsoAtras() {
    auto& e = estado();
    e.usoPendente = false;
    if (!e.pasta) return;
    emCurso().usos[e.lugar] = std::to_string(e.uso);
    BombaDoGravador::instancia().liga();
}

void comecaGravacao(const std::string& url, const Value& vars, const Value& headers, ByteArray& bytes,
                    const ChaveCache& chave) {
    auto& e = estado();
    auto& curso = emCurso();
    bytes.position = 0;
    if (curso.bytesEmEspera > 0 && curso.bytesEmEspera + bytes.length() > kMaxBytesEmEspera) return;
    auto [etag, ultimaModificacao] = validadores(headers);
    Metadados m;
    // Line 1 pins the copy only when the bytes are what it names (the writer
    // checks); otherwise the copy is only ever revalidated.
    m.versao = versaoDoPedido(url, vars);
    m.etag = etag;
    m.ultimaModificacao = ultimaModificacao;
    m.tamanho = bytes.length();

    GravadorCache::Pedido p;
    p.serial = curso.proxima++;
    p.pasta = e.lugar;
    p.chave = chaveRelativa(chave.texto);
    p.dados = bytes.bytes; // the one copy: the caller may hand its buffer on
    p.meta = std::move(m);
    // From here on the entry is not served, until the new copy is whole.
    curso.gravacoes[caminhoEmCurso(p.pasta, p.chave)] = p.serial;
    curso.bytesEmEspera += bytes.length();
    curso.aEnviar.push_back(std::move(p));
    BombaDoGravador::instancia().liga();
    e.validados.insert(chave.texto);
    ++e.contadores.baixados;
    e.contadores.bytesRede += static_cast<std::int64_t>(bytes.length());
}

// --- start ---

struct ArquivoDeDados {
    std::string chave;
    std::uint64_t tamanho = 0;
    std::int64_t data = 0; // modification time, only ever compared
};

// Every data file below the folder; leftover temporary files are deleted on
// the way. Links are not the cache's and are neither followed nor counted.
// The folder was checked once at start; below it each folder is opened
// from its parent without following links, the listing gives each name's
// kind, and a data file costs one stat (its size and time).
void percorre(int pasta, const std::string& prefixo, std::vector<ArquivoDeDados>& achados,
              std::unordered_set<std::string>& metas) {
    DIR* lista = ::fdopendir(pasta);
    if (!lista) {
        ::close(pasta);
        return;
    }
    const int fd = ::dirfd(lista);
    std::vector<std::string> subpastas;
    while (auto* item = ::readdir(lista)) {
        const std::string nome = item->d_name;
        if (nome == "." || nome == "..") continue;
        auto tipo = item->d_type;
        struct stat st {};
        bool temStat = false;
        if (tipo == DT_UNKNOWN) {
            if (::fstatat(fd, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            temStat = true;
            tipo = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
        }
        if (tipo == DT_DIR) {
            subpastas.push_back(nome);
        } else if (tipo != DT_REG) {
            continue;
        } else if (temporario(nome)) {
            ::unlinkat(fd, nome.c_str(), 0);
        } else if (terminaEm(nome, ".m")) {
            metas.insert(prefixo + nome.substr(0, nome.size() - 2));
        } else if (terminaEm(nome, ".d")) {
            if (!temStat && ::fstatat(fd, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (!S_ISREG(st.st_mode)) continue;
            achados.push_back({prefixo + nome.substr(0, nome.size() - 2), static_cast<std::uint64_t>(st.st_size),
                               static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
        }
    }
    for (auto& nome : subpastas) {
        int sub = ::openat(fd, nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) percorre(sub, prefixo + nome + "/", achados, metas);
    }
    ::closedir(lista);
}

std::unordered_set<std::string> chavesDaPrecarga() {
    std::unordered_set<std::string> chaves;
    tentaPasso("disk cache: reading the preload list", [&] {
        auto texto = leTextoLimitado(*estado().pasta->resolvePath(kLista), kMaxListaBytes);
        if (!texto) return;
        std::string_view resto = *texto;
        while (!resto.empty()) {
            auto fim = resto.find('\n');
            if (auto chave = chaveDaLista(resto.substr(0, fim))) chaves.insert(std::move(*chave));
            if (fim == std::string_view::npos) break;
            resto.remove_prefix(fim + 1);
        }
    });
    return chaves;
}

// Oldest first down to the eviction target: first sparing the files of the
// last preload, then, only if that was not enough, those too (and the
// preload signature goes, so the next preload runs again).
void despeja(std::vector<ArquivoDeDados>& arquivos) {
    auto& e = estado();
    auto precarga = chavesDaPrecarga();
    std::stable_sort(arquivos.begin(), arquivos.end(),
                     [](const ArquivoDeDados& a, const ArquivoDeDados& b) { return a.data < b.data; });
    std::vector<bool> apagado(arquivos.size(), false);
    for (int passo = 1; passo <= 2 && e.uso > TavCacheDisco::ALVO_LIMPEZA; ++passo) {
        for (std::size_t i = 0; i < arquivos.size() && e.uso > TavCacheDisco::ALVO_LIMPEZA; ++i) {
            auto& a = arquivos[i];
            if (apagado[i] || (passo == 1 && precarga.count(a.chave))) continue;
            if (!tentaPasso("disk cache: evicting a data file", [&] { arquivoDa(a.chave, ".d")->deleteFile(); }))
                continue;
            apagado[i] = true;
            e.comMeta.erase(a.chave);
            e.uso -= std::min(e.uso, a.tamanho);
            tentaPasso("disk cache: evicting an entry's metadata", [&] {
                auto meta = arquivoDa(a.chave, ".m");
                if (meta->exists()) meta->deleteFile();
            });
            if (passo == 2) {
                tentaPasso("disk cache: dropping the preload signature", [&] {
                    auto sig = e.pasta->resolvePath(kAssinatura);
                    if (sig->exists()) sig->deleteFile();
                });
            }
        }
    }
}

// "uso.txt" is only a hint: the data files themselves are the total.
void recontaEDespeja() {
    auto& e = estado();
    std::vector<ArquivoDeDados> arquivos;
    int raiz = ::open(e.lugar.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (raiz >= 0) percorre(raiz, "", arquivos, e.comMeta);
    e.uso = 0;
    for (auto& a : arquivos) e.uso += a.tamanho;
    if (e.uso > TavCacheDisco::LIMITE) despeja(arquivos);
    gravaUsoAgora();
}

Value comoCabecalhos(const std::vector<std::pair<std::string, std::string>>& lista) {
    auto arr = std::make_shared<Array>();
    for (auto& [nome, valor] : lista) arr->push(Value(makeRecord({{"name", Value(nome)}, {"value", Value(valor)}})));
    return Value(arr);
}

} // namespace

void TavCacheDisco::redefine() {
    // What was handed over lands first, so a start recounts what is on disk
    // and finds no temporary file of a store still under way.
    assentaGravacoes();
    auto& e = estado();
    int geracao = e.geracao + 1;
    e = Estado{};
    e.geracao = geracao;
}

void TavCacheDisco::inicia() {
    redefine();
    auto& e = estado();
    e.contexto = ExecutionContext::current();
    FileRef pasta;
    bool iniciado = tentaPasso("disk cache: start", [&] {
        auto raiz = File::applicationStorageDirectory();
        auto p = raiz->resolvePath(PASTA);
        auto pedido = raiz->resolvePath(PEDIDO_LIMPEZA);
        if (pedido->exists()) {
            // The request stays until the folder is gone, so a start that
            // cannot delete it tries again next time.
            if (p->exists()) p->deleteDirectory(true);
            pedido->deleteFile();
        }
        p->createDirectory();
        auto nomedia = p->resolvePath(".nomedia");
        if (!nomedia->exists()) writeFileAtomic(*nomedia, std::string_view());
        pasta = p;
        e.lugar = p->nativePath();
    });
    if (!iniciado) return;
    e.pasta = pasta;
    recontaEDespeja();
}

void TavCacheDisco::encerra() {
    assentaGravacoes();
    GravadorCache::instancia().encerra();
}

bool TavCacheDisco::ativo() { return static_cast<bool>(estado().pasta); }

bool TavCacheDisco::pedirLimpeza() {
    return tentaPasso("disk cache: writing the clear request", [] {
        auto agoraMs = static_cast<std::int64_t>(Runtime::instance().wallMs());
        writeFileAtomic(*File::applicationStorageDirectory()->resolvePath(PEDIDO_LIMPEZA), std::to_string(agoraMs));
    });
}

bool TavCacheDisco::naoExiste(const std::string& url) {
    auto& marcas = estado().marcas404;
    auto it = marcas.find(semQuery(url));
    if (it == marcas.end()) return false;
    if (agora() - it->second > NAO_EXISTE_MS) {
        marcas.erase(it);
        return false;
    }
    ++estado().contadores.semRede404;
    return true;
}

void TavCacheDisco::marcaNaoExiste(const std::string& url) {
    auto& marcas = estado().marcas404;
    auto t = agora();
    if (marcas.size() >= kMarcasAntesDeLimpar)
        std::erase_if(marcas, [t](const auto& m) { return t - m.second > NAO_EXISTE_MS; });
    marcas[semQuery(url)] = t;
}

bool TavCacheDisco::validado(const std::string& url) {
    if (!ativo()) return false;
    auto chave = chaveDe(url);
    return chave && estado().validados.count(chave->texto) > 0;
}

void TavCacheDisco::marcaValidado(const std::string& url) {
    if (!ativo()) return;
    auto chave = chaveDe(url);
    if (!chave) return;
    estado().validados.insert(chave->texto);
    ++estado().contadores.revalidados;
}

bool TavCacheDisco::prontoAssinc(const std::string& url, const Value& vars, const FunctionRef& cb) {
    auto entrada = entradaDe(url);
    if (!entrada) return false;
    bool validada = estado().validados.count(entrada->chave.texto) > 0;
    if (!podeServir(versaoDoPedido(url, vars), entrada->metadados, entrada->chave.binario, validada)) return false;
    return leAssinc(std::move(*entrada), cb, false);
}

bool TavCacheDisco::leCopia(const std::string& url, const FunctionRef& cb, bool valida) {
    auto entrada = entradaDe(url);
    if (!entrada) return false;
    return leAssinc(std::move(*entrada), cb, valida);
}

Value TavCacheDisco::cabecalhos(const std::string& url, const Value& vars) {
    auto entrada = entradaDe(url);
    if (!entrada) return Value::null();
    auto lista = cabecalhosCondicionais(versaoDoPedido(url, vars), entrada->metadados);
    if (lista.empty() || !dadosCompletos(*entrada)) return Value::null();
    return comoCabecalhos(lista);
}

Value TavCacheDisco::guarda(const std::string& url, const Value& vars, int status, const Value& headers,
                            const Value& bytes) {
    auto dados = bytes.as<ByteArray>();
    if (!ativo() || status != 200 || !dados || dados->length() == 0) return bytes;
    auto chave = chaveDe(url);
    if (!chave) return bytes;
    tentaPasso("disk cache: storing an answer", [&] { comecaGravacao(url, vars, headers, *dados, *chave); });
    return bytes;
}

bool TavCacheDisco::tem(const std::string& caminho, const std::string& versao) {
    auto entrada = entradaDe(caminho);
    if (!entrada || !dadosCompletos(*entrada)) return false;
    return !versaoMd5(versao) || entrada->metadados.versao == versao;
}

std::optional<std::string> TavCacheDisco::arquivoLocal(const std::string& url) {
    auto entrada = entradaDe(url);
    if (!entrada || !dadosCompletos(*entrada)) return std::nullopt;
    std::optional<std::string> local;
    tentaPasso("disk cache: the address of an entry", [&] { local = arquivoDa(entrada->chave.texto, ".d")->url(); });
    return local;
}

std::string TavCacheDisco::urlInexistente() {
    auto& pasta = estado().pasta;
    auto lugar = pasta ? pasta : File::applicationStorageDirectory();
    std::string url;
    if (!tentaPasso("disk cache: the address of a missing file",
                    [&] { url = lugar->resolvePath(kInexistente)->url(); }))
        url = std::string("app-storage:/") + kInexistente;
    return url;
}

std::string TavCacheDisco::assinaturaPrecarga() {
    auto& e = estado();
    if (!e.pasta) return {};
    std::string texto;
    tentaPasso("disk cache: reading the preload signature",
               [&] { texto = leTextoLimitado(*e.pasta->resolvePath(kAssinatura), kMaxAssinaturaBytes).value_or(""); });
    return texto;
}

void TavCacheDisco::gravaAssinaturaPrecarga(const std::string& texto) {
    auto& e = estado();
    if (!e.pasta) return;
    tentaPasso("disk cache: writing the preload signature",
               [&] { writeFileAtomic(*e.pasta->resolvePath(kAssinatura), texto); });
}

void TavCacheDisco::gravaListaPrecarga(const Value& itens) {
    auto& e = estado();
    if (!e.pasta) return;
    tentaPasso("disk cache: writing the preload list", [&] {
        std::string texto;
        if (auto lista = itens.as<Array>()) {
            for (auto& item : lista->items()) {
                auto caminho = item.as<Array>() ? item.as<Array>()->at(0) : item;
                if (!caminho.isString()) continue;
                auto chave = chaveDe(caminho.stringRef());
                if (!chave) continue;
                if (!texto.empty()) texto += '\n';
                texto += chave->texto;
            }
        }
        writeFileAtomic(*e.pasta->resolvePath(kLista), texto);
    });
}

const TavCacheDisco::Contadores& TavCacheDisco::contadores() { return estado().contadores; }

std::uint64_t TavCacheDisco::uso() { return estado().uso; }

ClassRef TavCacheDisco::declareClass(ApplicationDomain& domain) {
    // All static: the class has no instances, only what the fetcher and the
    // download hook call.
    return ClassBuilder<Object>(kClassName)
        .staticProperty("ativo", &TavCacheDisco::ativo)
        .staticMethod("naoExiste", &TavCacheDisco::naoExiste)
        .staticMethod("marcaNaoExiste", &TavCacheDisco::marcaNaoExiste)
        .staticMethod("validado", &TavCacheDisco::validado)
        .staticMethod("marcaValidado", &TavCacheDisco::marcaValidado)
        .staticMethod("prontoAssinc", &TavCacheDisco::prontoAssinc)
        .staticMethod("leCopia", &TavCacheDisco::leCopia)
        .staticMethod("cabecalhos", &TavCacheDisco::cabecalhos)
        .staticMethod("guarda", &TavCacheDisco::guarda)
        .staticMethodRaw(
            "arquivoLocal",
            [](const Args& a) {
        auto local = arquivoLocal(fromValue<std::string>(argAt(a, 0)));
        return local ? Value(*local) : Value::null();
            })
        .staticMethod("urlInexistente", &TavCacheDisco::urlInexistente)
        // What this run's starts did, for the headless road's report.
        .staticProperty("acertos", +[]() -> int { return contadores().acertos; })
        .staticProperty("revalidados", +[]() -> int { return contadores().revalidados; })
        .staticProperty("baixados", +[]() -> int { return contadores().baixados; })
        .staticProperty("semRede404", +[]() -> int { return contadores().semRede404; })
        .registerIn(domain);
}

} // namespace launcher
