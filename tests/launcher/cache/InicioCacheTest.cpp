// What a start makes of the folder it finds: leftovers of cut writes, data
// without metadata, wrong sizes and a garbled "uso.txt" serve nothing
// incomplete; the usage total is always the recount; eviction over the
// budget spares the last preload's files first (sparse files stand in for
// hundreds of MiB).
#include "CacheTestSupport.h"

#include "platform/fs/Paths.h"

#include <sys/stat.h>
#include <utime.h>

#include <fstream>
#include <functional>
#include <set>

using namespace cachetest;
using namespace ambrel;

namespace {

// Each test lays out a cache folder by hand, runs a start over it and compares what is left on
// disk, the usage total and what is served. An entry is a pair of files under one key, so "ok.png"
// lives in "ok_2epng.d" (the bytes) and "ok_2epng.m" (four lines, the last being the size of the
// data). The files have to be in place before inicia or reinicia is called, because the clean-up,
// the recount and the eviction checked here belong to the start. Sizes and modification times are
// therefore the real inputs of the eviction tests.
constexpr std::uint64_t MiB = 1024 * 1024;

// Has no SetUp of its own: each test fills the folder first and then makes the start itself.
struct Inicio : CacheTest {
    // A data file of `tamanho` bytes (sparse) modified at `segundos`, with
    // metadata when asked.
    void entrada(const std::string& chave, std::uint64_t tamanho, long segundos, bool comMeta = true) {
        auto d = pasta() / (chave + ".d");
        fs::create_directories(d.parent_path());
        { std::ofstream(d, std::ios::binary); }
        // Extends the empty file just created without writing its bytes, so hundreds of MiB cost
        // almost no disk or time.
        fs::resize_file(d, tamanho);
        struct utimbuf t {
            segundos, segundos
        };
        // Has to follow the resize, which would set the modification time to now and spoil the
        // eviction order.
        ASSERT_EQ(::utime(d.c_str(), &t), 0);
        // The three empty lines are the version, the ETag and the Last-Modified; the size matches
        // the data, so the entry counts as complete.
        if (comMeta) write(pasta() / (chave + ".m"), "\n\n\n" + std::to_string(tamanho));
    }
    bool existe(const std::string& chave) const { return fs::exists(pasta() / (chave + ".d")); }
    // Keys of the data files left, as paths relative to the folder without the ".d": "g/f0_2ejpg".
    // Metadata files are not looked at.
    std::set<std::string> restantes() const {
        std::set<std::string> r;
        for (auto& e : fs::recursive_directory_iterator(pasta()))
            if (e.path().extension() == ".d") r.insert(fs::relative(e.path(), pasta()).replace_extension("").string());
        return r;
    }
};

} // namespace

TEST_F(Inicio, NothingIncompleteIsServedAndTheTotalIsTheRecount) {
    write(pasta() / "uso.txt", "garbled\n12x");
    write(pasta() / "ok_2epng.d", "complete");
    write(pasta() / "ok_2epng.m", "\n\"e\"\n\n8");
    write(pasta() / "semmeta_2epng.d", "no metadata");
    // 5 bytes where the metadata says 6; the next entry has 7 for 6, so a mismatch is tried in
    // both directions.
    write(pasta() / "curto_2epng.d", "short");
    write(pasta() / "curto_2epng.m", "\n\"e\"\n\n6");
    write(pasta() / "longo_2epng.d", "longer!");
    write(pasta() / "longo_2epng.m", "\n\"e\"\n\n6");
    write(pasta() / "cinco_2epng.d", "12345");
    // The size is right, but the line break after it is enough to make the metadata unusable.
    write(pasta() / "cinco_2epng.m", "\n\"e\"\n\n5\n");
    write(pasta() / "texto_2epng.d", "12345");
    write(pasta() / "texto_2epng.m", "\n\"e\"\n\ncinco");
    // Here data and metadata agree on 0 bytes, and the entry is still not served.
    write(pasta() / "vazio_2epng.d", "");
    write(pasta() / "vazio_2epng.m", "\n\"e\"\n\n0");
    write(pasta() / "semdados_2epng.m", "\n\"e\"\n\n4");
    write(pasta() / "ui" / "a_2epng.d.17.tmp", "half of a st");
    write(pasta() / ".atomic-Ab12Cd", "half of metadata");
    write(pasta() / "ui" / "deep" / ".atomic-x1y2z3", "x");
    TavCacheDisco::inicia();
    ASSERT_TRUE(TavCacheDisco::ativo());

    EXPECT_FALSE(fs::exists(pasta() / "ui" / "a_2epng.d.17.tmp"));
    EXPECT_FALSE(fs::exists(pasta() / ".atomic-Ab12Cd"));
    EXPECT_FALSE(fs::exists(pasta() / "ui" / "deep" / ".atomic-x1y2z3"));
    // Data files count whether or not they can be served, in the order written above; metadata and
    // the deleted temporary files do not.
    const std::uint64_t total = 8 + 11 + 5 + 7 + 5 + 5 + 0;
    EXPECT_EQ(TavCacheDisco::uso(), total);
    EXPECT_EQ(read(pasta() / "uso.txt"), std::to_string(total));

    EXPECT_EQ(copia("ok.png"), "complete");
    for (auto nome : {"semmeta.png", "curto.png", "longo.png", "cinco.png", "texto.png", "vazio.png", "semdados.png"}) {
        auto [cb, r] = anota();
        EXPECT_FALSE(TavCacheDisco::leCopia(nome, cb, true)) << nome;
        EXPECT_FALSE(TavCacheDisco::prontoAssinc(nome, Value(), cb)) << nome;
        EXPECT_TRUE(TavCacheDisco::cabecalhos(nome, Value()).isNull()) << nome;
        EXPECT_FALSE(TavCacheDisco::tem(nome, "")) << nome;
        EXPECT_EQ(TavCacheDisco::arquivoLocal(nome), std::nullopt) << nome;
        // Lets pending work run before the count is checked, so that a late callback would show: a
        // call that returned false must never call back.
        assenta();
        EXPECT_EQ(r->vezes, 0) << nome;
    }
}

TEST_F(Inicio, AStoreCutAtAnyStepLeavesTheOldCompleteEntryOrNone) {
    const std::string velho = "old complete bytes";
    const std::string novo = "the new version of the file, longer";
    const auto d = pasta() / "ui" / "f_2epng.d";
    const auto m = pasta() / "ui" / "f_2epng.m";
    const auto tmp = pasta() / "ui" / "f_2epng.d.9.tmp";
    // Metadata for the body `s`, with the size taken from it, so a refusal in a step below never
    // comes from a wrong size.
    auto metaDe = [](const std::string& s) { return "\n\"e\"\n\n" + std::to_string(s.size()); };
    // What the disk holds after each step of a store of `novo` over `velho`.
    struct Passo {
        const char* nome;
        std::function<void()> deixa;
        // What a start must serve after this step; nullopt when it must serve nothing.
        std::optional<std::string> servido;
    };
    const std::vector<Passo> passos =
        {
            {"before the store",
             [&] {
        write(d, velho);
        write(m, metaDe(velho));
             },
             velho},
            {"metadata dropped", [&] { write(d, velho); }, std::nullopt},
            {"data half written",
             [&] {
        write(d, velho);
        write(tmp, novo.substr(0, 10));
             },
             std::nullopt},
                             {"data whole beside the entry",
                              [&] {
        // Even a whole temporary file is not taken up: the start deletes it, and the old data
        // stays unserved because its metadata went first.
        write(d, velho);
        write(tmp, novo);
                              },
                              std::nullopt},
        {"renamed, metadata not yet written", [&] { write(d, novo); }, std::nullopt},
        {"renamed, metadata waiting beside the entry",
         [&] {
        write(d, novo);
        // Complete metadata under its temporary name does not count either; only the final ".m"
        // makes the entry servable.
        write(pasta() / "ui" / "f_2epng.m.tmp", metaDe(novo));
         },
         std::nullopt},
        {"metadata written",
         [&] {
        write(d, novo);
        write(m, metaDe(novo));
         },
         novo},
        };
    for (auto& p : passos) {
        // Each step starts from an empty folder, so no file of the step before can complete this
        // one.
        fs::remove_all(pasta());
        p.deixa();
        reinicia();
        EXPECT_EQ(copia("ui/f.png"), p.servido) << p.nome;
        EXPECT_FALSE(fs::exists(tmp)) << p.nome;
        EXPECT_FALSE(fs::exists(pasta() / "ui" / "f_2epng.m.tmp")) << p.nome;
        // Each step leaves a data file, and its size is the whole total even when it is not
        // served: 18 bytes for `velho`, 35 for `novo`.
        EXPECT_EQ(TavCacheDisco::uso(), fs::file_size(d)) << p.nome;
    }

    // And a real store cut right after guarda returned: the store is handed
    // to the writer in the next frame, so the disk still holds the old
    // entry whole.
    fs::remove_all(pasta());
    write(d, velho);
    write(m, metaDe(velho));
    reinicia();
    TavCacheDisco::guarda("ui/f.png", Value(), 200, Value(), Value(bytes(novo)));
    EXPECT_EQ(copia("ui/f.png"), std::nullopt); // being stored: not served
    const auto copiaDaPasta = root / "cut";
    // Has to come before assenta: no frame has run since guarda, so the copy is the disk as a
    // process ending here would leave it.
    fs::copy(storage, copiaDaPasta, fs::copy_options::recursive);
    assenta();
    EXPECT_EQ(copia("ui/f.png"), novo);
    // From here the copied folder is the storage, so the start sees the cut state while the
    // original already holds `novo`.
    TavCacheDisco::redefine();
    Paths::setStorageDirectory(copiaDaPasta);
    TavCacheDisco::inicia();
    EXPECT_EQ(copia("ui/f.png"), velho);
    EXPECT_EQ(read(copiaDaPasta / "cache_jogo" / "ui" / "f_2epng.m"), metaDe(velho));
}

TEST_F(Inicio, OverTheBudgetWithEveryFileInThePreloadTheOldestGoUntilTheTarget) {
    // 13 x 50 MiB = 650 MiB, all in the last preload list.
    std::string lista;
    for (int i = 0; i < 13; ++i) {
        auto chave = "p/f" + std::to_string(i) + "_2epng";
        // Ten seconds apart, so f0 is the oldest and f12 the newest.
        entrada(chave, 50 * MiB, 1600000000 + i * 10);
        lista += (i ? "\n" : "") + chave;
    }
    write(pasta() / "precarga.lista", lista);
    write(pasta() / "precarga.sig", "sig");
    write(pasta() / "uso.txt", std::to_string(TavCacheDisco::LIMITE + 1));
    TavCacheDisco::inicia();
    ASSERT_TRUE(TavCacheDisco::ativo());
    // Pass 1 spares them all; pass 2 takes the four oldest: 450 MiB is the
    // target itself.
    EXPECT_EQ(TavCacheDisco::uso(), 450 * MiB);
    EXPECT_EQ(TavCacheDisco::uso(), TavCacheDisco::ALVO_LIMPEZA);
    for (int i = 0; i < 13; ++i) {
        auto chave = "p/f" + std::to_string(i) + "_2epng";
        // 650 - 4 x 50 = 450 MiB, so f0 to f3 go, and their metadata with them.
        EXPECT_EQ(existe(chave), i >= 4) << chave;
        EXPECT_EQ(fs::exists(pasta() / (chave + ".m")), i >= 4) << chave;
    }
    // The signature goes once preloaded files have been evicted.
    EXPECT_FALSE(fs::exists(pasta() / "precarga.sig"));
    EXPECT_EQ(read(pasta() / "uso.txt"), std::to_string(450 * MiB));
}

TEST_F(Inicio, PassOneSparesThePreloadAndLeavesItsSignature) {
    // 7 x 100 MiB; the two oldest were preloaded.
    for (int i = 0; i < 7; ++i) entrada("g/f" + std::to_string(i) + "_2ejpg", 100 * MiB, 1600000000 + i);
    // A line outside the key alphabet protects nothing.
    write(pasta() / "precarga.lista", "g/f0_2ejpg\n/g/f1_2ejpg\ng/F2_2ejpg\n../g/f3_2ejpg");
    write(pasta() / "precarga.sig", "sig");
    TavCacheDisco::inicia(); // no uso.txt at all: the recount still finds 700 MiB
    // 700 MiB is over the budget. f0 and f1 are spared, the leading slash of f1's line being
    // accepted, while the upper-case and "../" lines protect nothing. Of the rest the oldest go
    // first: f2, f3 and f4 bring the total to 600, 500 and then 400 MiB, the first value not above
    // the 450 MiB target.
    EXPECT_EQ(restantes(), (std::set<std::string>{"g/f0_2ejpg", "g/f1_2ejpg", "g/f5_2ejpg", "g/f6_2ejpg"}));
    EXPECT_EQ(TavCacheDisco::uso(), 400 * MiB);
    // No preloaded file was evicted, so the signature still holds.
    EXPECT_EQ(read(pasta() / "precarga.sig"), "sig");
}

TEST_F(Inicio, DataWithoutMetadataCountsAndIsEvicted) {
    // The older of the two, and without metadata: removing it alone takes 700 MiB down to 300.
    entrada("velho_2epng", 400 * MiB, 1500000000, false);
    entrada("novo_2epng", 300 * MiB, 1600000000);
    write(pasta() / "uso.txt", "0"); // a lost total does not let the folder grow
    TavCacheDisco::inicia();
    EXPECT_EQ(restantes(), (std::set<std::string>{"novo_2epng"}));
    EXPECT_EQ(TavCacheDisco::uso(), 300 * MiB);
}

TEST_F(Inicio, ATotalAboveTheBudgetThatTheRecountDoesNotConfirmDeletesNothing) {
    entrada("a_2epng", 200 * MiB, 1600000000);
    entrada("b/c_2epng", 400 * MiB, 1600000001);
    write(pasta() / "uso.txt", std::to_string(TavCacheDisco::LIMITE + 5));
    TavCacheDisco::inicia();
    // 600 MiB is above the clean-up target but within the budget, and only passing the budget
    // starts an eviction.
    EXPECT_EQ(restantes(), (std::set<std::string>{"a_2epng", "b/c_2epng"}));
    EXPECT_EQ(read(pasta() / "uso.txt"), std::to_string(600 * MiB));
    EXPECT_TRUE(TavCacheDisco::tem("a.png", ""));
}

TEST_F(Inicio, ADataFileLargerThanAnyAnswerIsNeverReadIntoMemory) {
    // The metadata agrees with the data, so the size alone is what makes the reads below refuse
    // it.
    entrada("enorme_2eswf", 300 * MiB, 1600000000);
    TavCacheDisco::inicia();
    auto [cb, r] = anota();
    EXPECT_FALSE(TavCacheDisco::leCopia("enorme.swf", cb));
    EXPECT_FALSE(TavCacheDisco::prontoAssinc("enorme.swf", Value(), cb));
    // The entry still exists for tem, which answers without delivering any bytes.
    EXPECT_TRUE(TavCacheDisco::tem("enorme.swf", ""));
    assenta();
    EXPECT_EQ(r->vezes, 0);
}
