#include "launcher/GravadorCache.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <deque>
#include <memory>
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
    Descritor& operator=(Descritor&& o) noexcept {
        if (this != &o) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = o.fd_;
            o.fd_ = -1;
        }
        return *this;
    }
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

bool escreveArquivo(int pasta, const std::string& nome, ambrel::util::ByteView bytes, int modo = O_TRUNC) {
    Descritor fd(::openat(pasta, nome.c_str(), O_WRONLY | O_CREAT | modo | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) return false;
    const std::uint8_t* p = bytes.data();
    std::size_t falta = bytes.size();
    while (falta > 0) {
        ssize_t n = ::write(fd.get(), p, falta);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        falta -= static_cast<std::size_t>(n);
    }
    return true;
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

// One entry of a batch on its way.
struct Entrada {
    bool superada = false;   // a later batch stores the same entry: this one's metadata never goes in
    GravadorCache::Pedido* pedido = nullptr;
    GravadorCache::Resultado resultado;
    int pasta = -1;
    std::string nome; // the key's last part: "<nome>.d", "<nome>.m"
    bool largouMeta = false; // it removed an old metadata file
    bool preparada = false;  // its data and metadata wait beside it
    bool direta = false;     // its data went straight into place (there was no old entry)
    std::string dados() const { return nome + ".d"; }
    std::string meta() const { return nome + ".m"; }
    std::string dadosTemp() const { return nome + ".d.tmp"; }
    std::string metaTemp() const { return nome + ".m.tmp"; }
};

// Step 1 for one entry: true when its data and metadata wait beside it and
// its old metadata is gone.
bool prepara(Entrada& e, Pastas& pastas) {
    const std::string_view chave = e.pedido->chave;
    auto barra = chave.rfind('/');
    e.nome = std::string(barra == std::string_view::npos ? chave : chave.substr(barra + 1));
    if (e.nome.empty() || e.nome == "." || e.nome == "..") return false;
    e.pasta =
        pastas.sub(e.pedido->pasta, barra == std::string_view::npos ? std::string_view() : chave.substr(0, barra));
    if (e.pasta < 0) return false;
    struct stat st {};
    bool semDados = false;
    if (::fstatat(e.pasta, e.dados().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode)) return false;
        e.resultado.antigo = static_cast<std::uint64_t>(st.st_size);
    } else if (errno == ENOENT) {
        semDados = true;
    } else {
        return false;
    }
    // From here on the entry is absent on disk until the new one is whole.
    if (::unlinkat(e.pasta, e.meta().c_str(), 0) == 0)
        e.largouMeta = true;
    else if (errno != ENOENT)
        return false;
    auto& m = e.pedido->meta;
    if (versaoMd5(m.versao) && !bytesTemMd5(e.pedido->dados, m.versao)) m.versao.clear();
    const auto textoMeta = escreveMetadados(m);
    // With neither data nor metadata there before, nobody reads the data
    // file and no metadata can name it until this store's own goes in after
    // the sync: the data is written in place (a file left half written is
    // data without metadata, an absent entry, as after a failed store), and
    // the rename is saved. Otherwise it goes beside the entry and replaces
    // the old data in one rename, so an open reader keeps the old bytes.
    e.direta = semDados && !e.largouMeta;
    const std::string destino = e.direta ? e.dados() : e.dadosTemp();
    if (!escreveArquivo(e.pasta, destino, e.pedido->dados, e.direta ? O_EXCL : O_TRUNC)) {
        // A data file that appeared meanwhile is not this store's to delete.
        if (!e.direta || errno != EEXIST) apaga(e.pasta, destino);
        return false;
    }
    if (!escreveArquivo(e.pasta, e.metaTemp(), ambrel::util::asBytes(textoMeta))) {
        apaga(e.pasta, destino);
        apaga(e.pasta, e.metaTemp());
        return false;
    }
    return true;
}

} // namespace

// A batch written and waiting for the sync that makes its data durable; its
// folders stay open until its metadata is in.
struct GravadorCache::Lote {
    std::uint64_t numero = 0;
    std::vector<Pedido> pedidos;
    std::vector<Entrada> entradas;
    Pastas pastas;
    bool precisaSincronia = false; // some data of it went into place
    int sincronia = 0;             // 1 once a sync covers it, -1 when that sync failed
};

GravadorCache& GravadorCache::instancia() {
    static GravadorCache g;
    return g;
}

GravadorCache::~GravadorCache() { encerra(); }

void GravadorCache::envia(std::vector<Pedido> pedidos, const std::map<std::string, std::string>& usos) {
    if (pedidos.empty() && usos.empty()) return;
    std::lock_guard lk(m_);
    for (auto& p : pedidos) fila_.push_back(std::move(p));
    for (auto& [pasta, texto] : usos) usos_[pasta] = texto;
    if (!fio_.joinable()) {
        parar_ = false;
        fio_ = std::thread([this] { corre(); });
    }
    temTrabalho_.notify_one();
}

std::vector<GravadorCache::Resultado> GravadorCache::colhe() {
    std::lock_guard lk(m_);
    auto r = std::move(prontos_);
    prontos_.clear();
    return r;
}

bool GravadorCache::ocupado() const {
    std::lock_guard lk(m_);
    return trabalhando_ || !fila_.empty() || !usos_.empty() || !prontos_.empty();
}

void GravadorCache::aguarda(double maxMs) {
    std::unique_lock lk(m_);
    if (!prontos_.empty()) return;
    if (!trabalhando_ && fila_.empty() && usos_.empty()) return;
    loteFeito_.wait_for(lk, std::chrono::duration<double, std::milli>(maxMs),
                        [&] { return !prontos_.empty() || (!trabalhando_ && fila_.empty() && usos_.empty()); });
}

void GravadorCache::termina() {
    std::unique_lock lk(m_);
    loteFeito_.wait(lk, [&] { return !fio_.joinable() || (!trabalhando_ && fila_.empty() && usos_.empty()); });
}

void GravadorCache::encerra() {
    termina();
    std::thread fio;
    {
        std::lock_guard lk(m_);
        parar_ = true;
        fio = std::move(fio_);
        temTrabalho_.notify_one();
    }
    if (fio.joinable()) fio.join();
}

std::uint64_t GravadorCache::sincronizacoes() const {
    std::lock_guard lk(m_);
    return sincronizacoes_;
}

// Step 1 for a batch (see the header): its entries prepared, old metadata
// durably dropped where there was some, the data in place, "uso.txt". Runs
// on the writer's thread; `pendentes` are the batches still waiting for
// their sync.
void GravadorCache::escreve(Lote& lote, std::map<std::string, std::string>& usos,
                            std::deque<std::unique_ptr<Lote>>& pendentes) {
    auto& pedidos = lote.pedidos;
    auto& entradas = lote.entradas;
    std::uint64_t syncs = 0;
    try {
        auto& pastas = lote.pastas;
        // Of two stores of one entry, the later is the one to land: in this
        // batch, and over a batch still waiting for its sync (whose
        // temporary metadata the later store writes again).
        std::unordered_map<std::string, std::size_t> ultima;
        for (std::size_t i = 0; i < pedidos.size(); ++i) ultima[pedidos[i].pasta + '\n' + pedidos[i].chave] = i;
        if (!pendentes.empty())
            for (auto& anterior : pendentes)
                for (auto& e : anterior->entradas)
                    if (e.pedido && ultima.count(e.pedido->pasta + '\n' + e.pedido->chave)) e.superada = true;
        entradas.resize(pedidos.size());
        std::vector<int> raizesLargadas;
        for (std::size_t i = 0; i < pedidos.size(); ++i) {
            auto& e = entradas[i];
            e.pedido = &pedidos[i];
            e.resultado.serial = pedidos[i].serial;
            e.resultado.pasta = pedidos[i].pasta;
            e.resultado.chave = pedidos[i].chave;
            e.resultado.tamanho = pedidos[i].dados.size();
            if (ultima[pedidos[i].pasta + '\n' + pedidos[i].chave] != i) continue;
            if (!prepara(e, pastas)) continue;
            e.preparada = true;
            if (e.largouMeta) {
                int fd = pastas.raiz(pedidos[i].pasta);
                if (fd >= 0 && std::find(raizesLargadas.begin(), raizesLargadas.end(), fd) == raizesLargadas.end())
                    raizesLargadas.push_back(fd);
            }
        }
        // An old entry's metadata is gone for good before its data is
        // replaced: a power cut can then never leave the old metadata
        // naming new data.
        if (!raizesLargadas.empty()) {
            bool largadas = true;
            for (int fd : raizesLargadas) largadas = ::syncfs(fd) == 0 && largadas;
            ++syncs;
            // Removals not known durable: those entries keep their old
            // data (and stay absent, their metadata gone).
            if (!largadas)
                for (auto& e : entradas)
                    if (e.preparada && e.largouMeta) {
                        apaga(e.pasta, e.dadosTemp());
                        apaga(e.pasta, e.metaTemp());
                        e.preparada = false;
                    }
        }
        // The data goes into place as soon as it is whole: the old
        // metadata is already gone, so the entry stays absent.
        for (auto& e : entradas) {
            if (!e.preparada) continue;
            if (!e.direta && ::renameat(e.pasta, e.dadosTemp().c_str(), e.pasta, e.dados().c_str()) != 0) {
                apaga(e.pasta, e.dadosTemp());
                apaga(e.pasta, e.metaTemp());
                continue;
            }
            e.resultado.noLugar = true;
            lote.precisaSincronia = true;
        }
        // "uso.txt" is only a hint (a start recounts): it needs no sync of
        // its own and rides on the next one.
        for (auto& [pasta, texto] : usos) {
            int fd = pastas.raiz(pasta);
            if (fd < 0 || leCurto(fd, "uso.txt") == texto) continue;
            if (!escreveArquivo(fd, "uso.txt.tmp", ambrel::util::asBytes(texto)) ||
                ::renameat(fd, "uso.txt.tmp", fd, "uso.txt") != 0)
                apaga(fd, "uso.txt.tmp");
        }
    } catch (...) {
        // Out of memory on the way: what was not reached counts as not
        // landed (its entry absent until a start looks), and no metadata of
        // the batch goes in.
        if (entradas.size() != pedidos.size()) {
            entradas.clear();
            for (auto& p : pedidos) {
                Entrada e;
                e.resultado.serial = p.serial;
                e.resultado.pasta = p.pasta;
                e.resultado.chave = p.chave;
                e.resultado.tamanho = p.dados.size();
                entradas.push_back(std::move(e));
            }
        }
        for (auto& e : entradas) e.preparada = false;
        lote.precisaSincronia = false;
    }
    if (syncs) {
        std::lock_guard lk(m_);
        sincronizacoes_ += syncs;
    }
}

// The sync thread: whenever batches were written since its last sync
// started, one sync of the file systems they went into; every batch written
// before that start (and every metadata rename counted before it) is
// durable once it returns.
void GravadorCache::sincroniza() {
    std::unique_lock lk(m_);
    for (;;) {
        pedeSincronia_.wait(lk, [&] { return pararSincronia_ || escrito_ > pedido_; });
        if (escrito_ <= pedido_) return;
        const auto ate = escrito_;
        const auto renomes = renomes_;
        auto pastas = std::move(aSincronizar_);
        aSincronizar_.clear();
        pedido_ = ate;
        lk.unlock();
        bool ok = true;
        for (auto& pasta : pastas) {
            // A folder gone meanwhile (the cache cleared) holds nothing to
            // make durable; any rename into it fails.
            Descritor fd(::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (fd.get() < 0 && errno == ENOENT) continue;
            ok = fd.get() >= 0 && ::syncfs(fd.get()) == 0 && ok;
        }
        lk.lock();
        ++sincronizacoes_;
        sincronias_.push_back({ate, renomes, ok});
        temTrabalho_.notify_one();
    }
}

void GravadorCache::corre() {
    // Batches written and waiting for their sync, in the order handed over:
    // a batch's results go out only after those of the batches before it.
    std::deque<std::unique_ptr<Lote>> pendentes;
    // Folders metadata was renamed into, with the count of renames then: a
    // sync started after that covers them; what no sync covers gets a sync
    // of its folders of its own when the writer has nothing else to do
    // (their bytes were written before their batch's sync; only the renames
    // are left), which waits for no one else's data.
    std::vector<std::pair<Descritor, std::uint64_t>> renomeadas;
    std::uint64_t renomesDuraveis = 0;
    std::thread fioSincronia;
    auto pronta = [&] {
        return !pendentes.empty() && (!pendentes.front()->precisaSincronia || pendentes.front()->sincronia != 0);
    };
    std::unique_lock lk(m_);
    // Batches are numbered on from an earlier run of the thread, which the
    // sync thread's counts still remember.
    std::uint64_t numero = std::max(escrito_, pedido_);
    for (;;) {
        temTrabalho_.wait(lk, [&] {
            return parar_ || !fila_.empty() || !usos_.empty() || !sincronias_.empty() || pronta() ||
                   (pendentes.empty() && !renomeadas.empty());
        });
        // Syncs that finished: the batches they cover may finish.
        for (auto& s : sincronias_) {
            for (auto& lote : pendentes)
                if (lote->numero <= s.ate && lote->precisaSincronia && lote->sincronia == 0)
                    lote->sincronia = s.ok ? 1 : -1;
            if (s.ok) renomesDuraveis = std::max(renomesDuraveis, s.renomes);
        }
        sincronias_.clear();
        std::erase_if(renomeadas, [&](const auto& r) { return r.second <= renomesDuraveis; });

        if (pronta()) {
            // Step 3 for the finished batches at the head: metadata only for
            // data durable in place; without it the entry stays absent.
            std::vector<Resultado> resultados;
            std::vector<std::string> pastasRenomeadas;
            std::uint64_t renomes = 0;
            std::vector<std::unique_ptr<Lote>> feitos;
            while (pronta()) {
                feitos.push_back(std::move(pendentes.front()));
                pendentes.pop_front();
            }
            lk.unlock();
            std::vector<int> vistas;
            for (auto& lote : feitos) {
                for (auto& e : lote->entradas) {
                    if (e.resultado.noLugar && !e.superada) {
                        if (lote->sincronia == 1 &&
                            ::renameat(e.pasta, e.metaTemp().c_str(), e.pasta, e.meta().c_str()) == 0) {
                            e.resultado.completo = true;
                            ++renomes;
                            if (std::find(pastasRenomeadas.begin(), pastasRenomeadas.end(), e.pedido->pasta) ==
                                pastasRenomeadas.end())
                                pastasRenomeadas.push_back(e.pedido->pasta);
                            if (std::find(vistas.begin(), vistas.end(), e.pasta) == vistas.end()) {
                                vistas.push_back(e.pasta);
                                renomeadas.emplace_back(Descritor(::fcntl(e.pasta, F_DUPFD_CLOEXEC, 0)), 0);
                            }
                        } else {
                            apaga(e.pasta, e.metaTemp());
                        }
                    }
                    resultados.push_back(std::move(e.resultado));
                }
            }
            feitos.clear();
            lk.lock();
            renomes_ += renomes;
            for (auto& r : renomeadas)
                if (r.second == 0) r.second = renomes_;
            for (auto& pasta : pastasRenomeadas)
                if (std::find(aSincronizar_.begin(), aSincronizar_.end(), pasta) == aSincronizar_.end())
                    aSincronizar_.push_back(pasta);
            for (auto& r : resultados) prontos_.push_back(std::move(r));
            loteFeito_.notify_all();
        }

        if (!fila_.empty() || !usos_.empty()) {
            auto lote = std::make_unique<Lote>();
            lote->pedidos = std::move(fila_);
            fila_.clear();
            auto usos = std::move(usos_);
            usos_.clear();
            trabalhando_ = true;
            lk.unlock();
            escreve(*lote, usos, pendentes);
            lk.lock();
            lote->numero = ++numero;
            if (lote->precisaSincronia) {
                escrito_ = lote->numero;
                for (auto& e : lote->entradas)
                    if (e.resultado.noLugar &&
                        std::find(aSincronizar_.begin(), aSincronizar_.end(), e.pedido->pasta) == aSincronizar_.end())
                        aSincronizar_.push_back(e.pedido->pasta);
                if (!fioSincronia.joinable()) {
                    pararSincronia_ = false;
                    fioSincronia = std::thread([this] { sincroniza(); });
                }
                pedeSincronia_.notify_one();
            }
            pendentes.push_back(std::move(lote));
        } else if (pendentes.empty() && !renomeadas.empty()) {
            // Nothing follows: the last metadata's own sync. No batch waits
            // for one, so the folders left for the next sync are only those
            // renamed into, which this covers.
            auto pastas = std::move(renomeadas);
            renomeadas.clear();
            aSincronizar_.clear();
            lk.unlock();
            for (auto& r : pastas) ::fsync(r.first.get());
            pastas.clear();
            lk.lock();
            ++sincronizacoes_;
        }
        trabalhando_ = !pendentes.empty() || !renomeadas.empty() || !fila_.empty() || !usos_.empty();
        loteFeito_.notify_all();
        if (parar_ && !trabalhando_) {
            pararSincronia_ = true;
            pedeSincronia_.notify_one();
            lk.unlock();
            if (fioSincronia.joinable()) fioSincronia.join();
            return;
        }
    }
}

} // namespace launcher
