#pragma once
// The disk cache's writer: a small thread of its own that lands the cache's
// stores in batches, so the frame loop hands a store over and never waits on
// a write or a sync. A batch is whatever was handed over while the previous
// one was on its way; for each of its entries, in this order:
//
//   1. the old metadata dropped; the new data and metadata written beside
//      the entry ("<key>.d.tmp", "<key>.m.tmp"); when the batch dropped old metadata,
//      a sync makes those removals durable; then the data renamed over the
//      entry's data file; "uso.txt" replaced. An entry that had neither data
//      nor metadata gets its data written in place ("<key>.d") at once: until
//      its metadata goes in, it is data without metadata, an absent entry;
//   2. one sync of the file system, on a thread of its own, that started
//      after the batch was written: the data in place (and every metadata
//      renamed in before it started) is durable. Meanwhile the writer goes
//      on with the next batch, so writes never wait for a sync; a sync
//      covers every batch written before it started;
//   3. the metadata renamed into place: the entry is whole again. A later
//      sync makes it durable, or, when none follows, a sync of the folders
//      it went into before the writer says it is idle. Batches finish in
//      the order they were handed over; a later store of an entry whose
//      batch still waits for its sync writes the entry again, and the
//      earlier one's metadata never goes in.
//
// So after a kill at any moment an entry is its old complete self or absent,
// and metadata only ever names data that is durable in place: a metadata
// write that fails after the data moved leaves no entry, since the old
// metadata went first. Across a power cut the same holds: old metadata is
// durably gone before new data replaces old, and new metadata is renamed in
// only after its data is durable. Leftover temporary files are the start's to delete.
//
// Paths: the cache folder was checked when the cache started; below it the
// writer opens the key's folders one by one without following links
// (openat with O_NOFOLLOW), so a link planted in the folder fails the store
// instead of leading it elsewhere, and nothing is resolved twice per store.
#include "launcher/RegrasCache.h"

#include "platform/util/Bytes.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace launcher {

class GravadorCache {
public:
    struct Pedido {
        std::uint64_t serial = 0;
        std::string pasta; // the cache folder on disk
        std::string chave; // the entry's path below it ("/"-separated, no "." or "..")
        ambrel::util::Bytes dados;
        // Line 1 pins the copy only when the bytes are what an md5 version
        // names: the writer checks it, so the frame loop hashes nothing.
        Metadados meta;
    };
    struct Resultado {
        std::uint64_t serial = 0;
        std::string pasta;
        std::string chave;
        std::uint64_t tamanho = 0;
        std::uint64_t antigo = 0; // size of the data file it replaced (0 when none)
        bool noLugar = false;     // the entry's data file is the new one
        bool completo = false;    // and its metadata names it: the entry is whole and durable
    };

    static GravadorCache& instancia();

    // Hands stores and "uso.txt" texts (folder -> text) over; the latest text
    // of a folder wins. Of two stores of one entry in one batch only the
    // later is written; the earlier reports nothing landed.
    void envia(std::vector<Pedido> pedidos, const std::map<std::string, std::string>& usos);
    // The results of finished batches, in the order of their stores.
    std::vector<Resultado> colhe();
    // Work handed over and not yet landed, or results not yet taken.
    bool ocupado() const;
    // Until a batch ends, nothing is pending or maxMs pass.
    void aguarda(double maxMs);
    // Until everything handed over has landed (the results stay to be taken).
    void termina();
    // termina(), then the thread ends; a later envia starts it again.
    void encerra();

    // Syncs the writer made (each covers a whole batch).
    std::uint64_t sincronizacoes() const;

    ~GravadorCache();

private:
    struct Lote;
    GravadorCache() = default;
    void corre();
    void escreve(Lote& lote, std::map<std::string, std::string>& usos, std::deque<std::unique_ptr<Lote>>& pendentes);
    void sincroniza();

    mutable std::mutex m_;
    std::condition_variable temTrabalho_;
    std::condition_variable loteFeito_;
    std::vector<Pedido> fila_;
    std::map<std::string, std::string> usos_;
    std::vector<Resultado> prontos_;
    bool trabalhando_ = false;
    bool parar_ = false;
    std::uint64_t sincronizacoes_ = 0;
    std::thread fio_;
    // Between the writer and its sync thread.
    struct Sincronia {
        std::uint64_t ate = 0;     // batches up to this one are durable...
        std::uint64_t renomes = 0; // ...and the metadata renames up to this count
        bool ok = false;
    };
    std::condition_variable pedeSincronia_;
    std::uint64_t escrito_ = 0; // the last batch written that needs a sync
    std::uint64_t pedido_ = 0;  // the last batch a started sync covers
    std::uint64_t renomes_ = 0; // metadata renames so far
    std::vector<std::string> aSincronizar_; // cache folders written into since the last sync started
    std::vector<Sincronia> sincronias_;     // finished syncs the writer has not seen
    bool pararSincronia_ = false;
};

} // namespace launcher
