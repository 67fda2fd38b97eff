#include "launcher/GravadorCache.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace launcher {

namespace {

// A descriptor that closes itself.
class Descritor {
public:
    explicit Descritor(int fd = -1) : fd_(fd) {}
    ~Descritor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descritor(Descritor&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Descritor& operator=(Descritor&&) = delete;
    Descritor(const Descritor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The folders one batch touches, each opened once.
class Pastas {
public:
    // The cache folder itself (checked when the cache started).
    int raiz(const std::string& pasta) {
        auto it = abertas_.find(pasta);
        if (it != abertas_.end()) return it->second.get();
        int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return -1;
        return abertas_.emplace(pasta, Descritor(fd)).first->second.get();
    }

    // The folder `sub` ("a/b") below it, made when missing; never through a
    // link. -1 when it cannot be had.
    int sub(const std::string& pasta, std::string_view sub) {
        int atual = raiz(pasta);
        std::string caminho = pasta;
        std::size_t inicio = 0;
        while (atual >= 0 && inicio < sub.size()) {
            auto fim = sub.find('/', inicio);
            if (fim == std::string_view::npos) fim = sub.size();
            auto parte = sub.substr(inicio, fim - inicio);
            inicio = fim + 1;
            if (parte.empty()) continue;
            if (parte == "." || parte == "..") return -1;
            caminho += '/';
            caminho += parte;
            auto it = abertas_.find(caminho);
            if (it != abertas_.end()) {
                atual = it->second.get();
                continue;
            }
            const std::string nome(parte);
            int fd = ::openat(atual, nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT) {
                if (::mkdirat(atual, nome.c_str(), 0755) != 0 && errno != EEXIST) return -1;
                fd = ::openat(atual, nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            if (fd < 0) return -1;
            atual = abertas_.emplace(caminho, Descritor(fd)).first->second.get();
        }
        return atual;
    }

private:
    std::unordered_map<std::string, Descritor> abertas_;
};

bool escreveTudo(int fd, ambrel::util::ByteView bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t falta = bytes.size();
    while (falta > 0) {
        ssize_t n = ::write(fd, p, falta);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        falta -= static_cast<std::size_t>(n);
    }
    return true;
}

bool escreveArquivo(int pasta, const std::string& nome, ambrel::util::ByteView bytes) {
    Descritor fd(::openat(pasta, nome.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    return fd.get() >= 0 && escreveTudo(fd.get(), bytes);
}

// A small text file as it is, or none.
std::string leCurto(int pasta, const char* nome) {
    Descritor fd(::openat(pasta, nome, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return {};
    char buf[64];
    ssize_t n;
    do n = ::read(fd.get(), buf, sizeof buf);
    while (n < 0 && errno == EINTR);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

void apaga(int pasta, const std::string& nome) { ::unlinkat(pasta, nome.c_str(), 0); }

// What the old metadata file of an entry was.
enum class MetaAntiga { nenhuma, comSoma, semSoma };

// The entry's metadata file read and removed: from here on the entry is
// absent. None when it cannot be removed (the store then leaves the entry
// as it is).
std::optional<MetaAntiga> largaMetadados(int pasta, const std::string& nome) {
    Descritor fd(::openat(pasta, nome.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0 && errno == ENOENT) return MetaAntiga::nenhuma;
    auto antiga = MetaAntiga::comSoma; // anything that is no old entry needs no stricter order
    struct stat st {};
    if (fd.get() >= 0 && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) <= kMaxMetadadosBytes) {
        std::string texto(static_cast<std::size_t>(st.st_size), '\0');
        ssize_t n;
        do n = ::read(fd.get(), texto.data(), texto.size());
        while (n < 0 && errno == EINTR);
        if (n >= 0) {
            texto.resize(static_cast<std::size_t>(n));
            if (auto m = leMetadados(texto); m && !m->soma) antiga = MetaAntiga::semSoma;
        }
    }
    if (::unlinkat(pasta, nome.c_str(), 0) != 0 && errno != ENOENT) return std::nullopt;
    return antiga;
}

// One entry of a batch on its way.
struct Entrada {
    GravadorCache::Pedido* pedido = nullptr;
    GravadorCache::Resultado resultado;
    int pasta = -1;
    std::string nome; // the key's last part: "<nome>.d", "<nome>.m"
    bool largada = false; // its old metadata is gone
    std::string dados() const { return nome + ".d"; }
    std::string meta() const { return nome + ".m"; }
    std::string dadosTemp() const { return nome + ".d.tmp"; }
};

// Step 1 for one entry: its folder found and its old metadata dropped.
// True when the old metadata had no sum.
bool larga(Entrada& e, Pastas& pastas) {
    const std::string_view chave = e.pedido->chave;
    auto barra = chave.rfind('/');
    e.nome = std::string(barra == std::string_view::npos ? chave : chave.substr(barra + 1));
    if (e.nome.empty() || e.nome == "." || e.nome == "..") return false;
    e.pasta =
        pastas.sub(e.pedido->pasta, barra == std::string_view::npos ? std::string_view() : chave.substr(0, barra));
    if (e.pasta < 0) return false;
    auto antiga = e.pedido->semMeta ? std::optional(MetaAntiga::nenhuma) : largaMetadados(e.pasta, e.meta());
    if (!antiga) return false;
    e.largada = true;
    return *antiga == MetaAntiga::semSoma;
}

// Steps 2 and 3 for one entry whose old metadata is gone: true when its data
// and metadata are in place.
bool escreveEntrada(Entrada& e) {
    const auto& dados = *e.pedido->dados;
    // No data file yet: written in place (until its metadata exists it is
    // no entry, and nobody can be reading it).
    Descritor novo(::openat(e.pasta, e.dados().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (novo.get() >= 0) {
        e.resultado.antigo = 0;
        if (!escreveTudo(novo.get(), dados)) {
            apaga(e.pasta, e.dados());
            return false;
        }
    } else {
        if (errno != EEXIST) return false;
        // A data file to replace: the new one beside it, renamed over it.
        struct stat st {};
        if (::fstatat(e.pasta, e.dados().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
        e.resultado.antigo = static_cast<std::uint64_t>(st.st_size);
        if (!escreveArquivo(e.pasta, e.dadosTemp(), dados) ||
            ::renameat(e.pasta, e.dadosTemp().c_str(), e.pasta, e.dados().c_str()) != 0) {
            apaga(e.pasta, e.dadosTemp());
            return false;
        }
    }
    e.resultado.noLugar = true;
    auto& m = e.pedido->meta;
    if (versaoMd5(m.versao) && !bytesTemMd5(dados, m.versao)) m.versao.clear();
    m.soma = somaDe(dados);
    // The metadata straight into place: until its one write has returned it
    // is empty, which is no entry.
    if (!escreveArquivo(e.pasta, e.meta(), ambrel::util::asBytes(escreveMetadados(m)))) {
        apaga(e.pasta, e.meta());
        return false;
    }
    return true;
}

bool sincronizaRaizes(Pastas& pastas, const std::vector<std::string>& raizes) {
    bool ok = true;
    for (auto& pasta : raizes) {
        int fd = pastas.raiz(pasta);
        ok = fd >= 0 && ::syncfs(fd) == 0 && ok;
    }
    return ok;
}

void junta(std::vector<std::string>& lista, const std::string& pasta) {
    if (std::find(lista.begin(), lista.end(), pasta) == lista.end()) lista.push_back(pasta);
}

} // namespace

struct GravadorCache::Escritos {
    std::uint64_t lote = 0;
    std::vector<Resultado> resultados;
    std::vector<std::string> raizes; // the cache folders it wrote in
};

GravadorCache& GravadorCache::instancia() {
    static GravadorCache g;
    return g;
}

GravadorCache::GravadorCache() = default;

GravadorCache::~GravadorCache() { encerra(); }

void GravadorCache::envia(std::vector<Pedido> pedidos, const std::map<std::string, std::string>& usos) {
    if (pedidos.empty() && usos.empty()) return;
    std::lock_guard lk(m_);
    for (auto& p : pedidos) fila_.push_back(std::move(p));
    for (auto& [pasta, texto] : usos) usos_[pasta] = texto;
    if (!fio_.joinable()) {
        parar_ = false;
        fio_ = std::thread([this] { escreve(); });
        for (auto& t : sincronizadores_) t = std::thread([this] { sincroniza(); });
    }
    temTrabalho_.notify_one();
}

std::vector<GravadorCache::Resultado> GravadorCache::colhe() {
    std::lock_guard lk(m_);
    auto r = std::move(prontos_);
    prontos_.clear();
    return r;
}

bool GravadorCache::parado() const {
    return !escrevendo_ && fila_.empty() && usos_.empty() && escritos_.empty() && sincronizando_ == 0;
}

bool GravadorCache::ocupado() const {
    std::lock_guard lk(m_);
    return !parado() || !prontos_.empty();
}

void GravadorCache::aguarda(double maxMs) {
    std::unique_lock lk(m_);
    if (!prontos_.empty() || parado()) return;
    loteFeito_.wait_for(lk, std::chrono::duration<double, std::milli>(maxMs),
                        [&] { return !prontos_.empty() || parado(); });
}

void GravadorCache::termina() {
    std::unique_lock lk(m_);
    loteFeito_.wait(lk, [&] { return !fio_.joinable() || parado(); });
}

void GravadorCache::encerra() {
    termina();
    std::thread fio, sincronizadores[std::size(sincronizadores_)];
    {
        std::lock_guard lk(m_);
        parar_ = true;
        fio = std::move(fio_);
        for (std::size_t i = 0; i < std::size(sincronizadores_); ++i)
            sincronizadores[i] = std::move(sincronizadores_[i]);
        temTrabalho_.notify_all();
        temEscritos_.notify_all();
    }
    if (fio.joinable()) fio.join();
    for (auto& t : sincronizadores)
        if (t.joinable()) t.join();
}

std::uint64_t GravadorCache::sincronizacoes() const {
    std::lock_guard lk(m_);
    return sincronizacoes_;
}

void GravadorCache::escreve() {
    std::unique_lock lk(m_);
    for (;;) {
        temTrabalho_.wait(lk, [&] { return parar_ || !fila_.empty() || !usos_.empty(); });
        if (fila_.empty() && usos_.empty()) return; // parar_
        auto pedidos = std::move(fila_);
        fila_.clear();
        auto usos = std::move(usos_);
        usos_.clear();
        escrevendo_ = true;
        lk.unlock();

        auto escritos = std::make_unique<Escritos>();
        std::uint64_t syncs = 0;
        std::vector<Entrada> entradas;
        try {
            Pastas pastas;
            // Of two stores of one entry, the later is the one to land.
            std::unordered_map<std::string, std::size_t> ultima;
            for (std::size_t i = 0; i < pedidos.size(); ++i) ultima[pedidos[i].pasta + '\n' + pedidos[i].chave] = i;
            entradas.resize(pedidos.size());
            bool semSoma = false;
            for (std::size_t i = 0; i < pedidos.size(); ++i) {
                auto& e = entradas[i];
                e.pedido = &pedidos[i];
                e.resultado.serial = pedidos[i].serial;
                e.resultado.pasta = pedidos[i].pasta;
                e.resultado.chave = pedidos[i].chave;
                e.resultado.tamanho = pedidos[i].dados ? pedidos[i].dados->size() : 0;
                if (!pedidos[i].dados || ultima[pedidos[i].pasta + '\n' + pedidos[i].chave] != i) continue;
                semSoma = larga(e, pastas) || semSoma;
            }
            // Old metadata without a sum could not tell new data from its
            // own: its removal is made durable before any data moves.
            std::vector<std::string> raizes;
            for (auto& e : entradas)
                if (e.largada) junta(raizes, e.pedido->pasta);
            if (semSoma) {
                sincronizaRaizes(pastas, raizes);
                ++syncs;
            }
            for (auto& e : entradas)
                if (e.largada) e.resultado.completo = escreveEntrada(e);
            // "uso.txt" is only a hint (a start recounts): it asks for no
            // sync of its own and rides on the next one.
            for (auto& [pasta, texto] : usos) {
                int fd = pastas.raiz(pasta);
                if (fd < 0 || leCurto(fd, "uso.txt") == texto) continue;
                if (!escreveArquivo(fd, "uso.txt.tmp", ambrel::util::asBytes(texto)) ||
                    ::renameat(fd, "uso.txt.tmp", fd, "uso.txt") != 0)
                    apaga(fd, "uso.txt.tmp");
            }
            escritos->raizes = std::move(raizes);
        } catch (...) {
            // Out of memory on the way: what was not reached counts as not
            // landed (its entry absent until a start looks).
            if (entradas.size() != pedidos.size()) {
                entradas.clear();
                for (auto& p : pedidos) {
                    Entrada e;
                    e.resultado.serial = p.serial;
                    e.resultado.pasta = p.pasta;
                    e.resultado.chave = p.chave;
                    e.resultado.tamanho = p.dados ? p.dados->size() : 0;
                    entradas.push_back(std::move(e));
                }
            }
        }
        escritos->resultados.reserve(entradas.size());
        for (auto& e : entradas) escritos->resultados.push_back(std::move(e.resultado));
        pedidos.clear(); // the bytes are the frame loop's again
        lk.lock();
        sincronizacoes_ += syncs;
        escritos->lote = ++ultimoEscrito_;
        escritos_.push_back(std::move(escritos));
        escrevendo_ = false;
        temEscritos_.notify_all();
    }
}

void GravadorCache::sincroniza() {
    std::unique_lock lk(m_);
    // A second sync while one is under way only for the last batch: while
    // stores keep coming, one at a time covers more of them.
    auto aSincronizar = [&] {
        return ultimoEscrito_ > cobertoAte_ &&
               (sincronizando_ == 0 || (!escrevendo_ && fila_.empty() && usos_.empty()));
    };
    for (;;) {
        temEscritos_.wait(lk, [&] { return aSincronizar() || (parar_ && parado()); });
        if (!aSincronizar()) return; // parar_
        // Everything written so far is covered by the sync that starts now.
        const auto ate = ultimoEscrito_;
        std::vector<std::string> raizes;
        for (auto& e : escritos_)
            if (e->lote > cobertoAte_)
                for (auto& r : e->raizes) junta(raizes, r);
        cobertoAte_ = ate;
        ++sincronizando_;
        lk.unlock();
        bool duraveis = true;
        if (!raizes.empty()) {
            Pastas pastas;
            duraveis = sincronizaRaizes(pastas, raizes);
        }
        lk.lock();
        --sincronizando_;
        if (!raizes.empty()) ++sincronizacoes_;
        while (!escritos_.empty() && escritos_.front()->lote <= ate) {
            for (auto& r : escritos_.front()->resultados) {
                // Not known durable: absent for this run (a start finds
                // what the disk kept, and its reads check it).
                if (!duraveis) r.completo = false;
                prontos_.push_back(std::move(r));
            }
            escritos_.pop_front();
        }
        loteFeito_.notify_all();
        temEscritos_.notify_all();
    }
}

} // namespace launcher
