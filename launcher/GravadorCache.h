#pragma once
// The disk cache's writer: small threads of its own that land the cache's
// stores, so the frame loop hands a store over and never waits on a write or
// a sync. One writes, batch after batch (whatever was handed over while the
// previous batch was being written); the others sync what has been written,
// while the next batches are written: one at a time while stores keep
// coming, and a second at once for the last batch when the writer has
// nothing left, so the last store waits for one sync, not for the rest of
// another. For each entry, in this order:
//
//   1. the old metadata dropped: from here on the entry is absent;
//   2. the new data written: straight into "<key>.d" when the entry has no
//      data file, else beside it ("<key>.d.tmp") and renamed over it, so a
//      read under way keeps the old file whole;
//   3. the new metadata written into "<key>.m", naming the data by its size
//      and its CRC-32;
//   4. one sync of the file system covers every entry written before it
//      began; only then is an entry reported whole. "uso.txt", only a hint,
//      asks for no sync and rides on the next.
//
// So after a kill at any moment an entry is its old complete self or absent:
// metadata only ever appears after its data is whole, and a metadata write
// that fails leaves no entry, since the old metadata went first. Data and
// metadata land under one sync: across a power cut a file system may keep
// one without the other, and the metadata's size and sum find that out when
// the entry is read (the read drops it). Metadata of earlier versions has no
// sum: an entry overwritten over such metadata keeps the stricter order, the
// old metadata's removal synced before its new data moves in. Leftover
// temporary files are the start's to delete.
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
        // Shared with the frame loop, which answers reads of the entry from
        // them until the store has landed; nobody changes them.
        std::shared_ptr<const ambrel::util::Bytes> dados;
        // Line 1 pins the copy only when the bytes are what an md5 version
        // names: the writer checks it, so the frame loop hashes nothing.
        Metadados meta;
        // The entry has no metadata file to drop: the cache knows every one
        // in its folder (the start listed them, and its own stores and drops
        // followed), so the writer need not look.
        bool semMeta = false;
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
    // Stores written and not yet covered by a sync, one group per batch.
    struct Escritos;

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

    // Syncs the writer made (each covers every batch written before it).
    std::uint64_t sincronizacoes() const;

    ~GravadorCache();

private:
    GravadorCache();
    void escreve();
    void sincroniza();
    bool parado() const; // with m_ held: nothing handed over is on its way

    mutable std::mutex m_;
    std::condition_variable temTrabalho_;
    std::condition_variable temEscritos_;
    std::condition_variable loteFeito_;
    std::vector<Pedido> fila_;
    std::map<std::string, std::string> usos_;
    bool escrevendo_ = false;
    // Written batches in order; a sync started after a batch was written
    // covers it and every one before.
    std::deque<std::unique_ptr<Escritos>> escritos_;
    std::uint64_t ultimoEscrito_ = 0; // the last batch written
    std::uint64_t cobertoAte_ = 0;    // the last batch a sync under way or done covers
    int sincronizando_ = 0;           // syncs under way
    std::vector<Resultado> prontos_;
    bool parar_ = false;
    std::uint64_t sincronizacoes_ = 0;
    std::thread fio_;
    std::thread sincronizadores_[2];
};

} // namespace launcher
