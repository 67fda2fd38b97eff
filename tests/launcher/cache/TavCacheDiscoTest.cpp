// The disk cache on real files: what a store leaves, what is served from
// disk alone and what only after a revalidation, what a damaged or
// incomplete entry gives, the 404 memory on a virtual clock, and the clear
// request.
#include "CacheTestSupport.h"

#include "launcher/GravadorCache.h"

#include "platform/core/Errors.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"
#include "platform/fs/Paths.h"

#include <fstream>
#include <functional>

using namespace cachetest;
using namespace ambrel;

namespace {

// Stores, damages and reads back entries through TavCacheDisco's calls and compares the answers
// with the files on disk. A store returns its body at once and does its file work later, so a test
// runs assenta before it looks at the result. reinicia stands for a new process: the files stay,
// while what was validated in the run before is forgotten. doDisco asks for a copy that may be
// served without the network, copia for any whole copy, as after a 304 or when a stale one will
// do.
const std::string kUrl = "https://res.example.com/UI/Mod-1.PNG?lang=pt";
const std::string kCorpo = "PNG bytes of the module";

struct Disco : CacheTest {
    // The cache is already running on its folder when a test body begins; a test that changes
    // files to see what a start makes of them calls reinicia.
    void SetUp() override { TavCacheDisco::inicia(); }
    // The key of kUrl: host and query cut, "Mod-1.PNG" lower-cased, "-" written as "_2d" and the
    // full stop as "_2e".
    fs::path dados() const { return pasta() / "ui" / "mod_2d1_2epng.d"; }
    fs::path meta() const { return pasta() / "ui" / "mod_2d1_2epng.m"; }
};

} // namespace

TEST_F(Disco, StartMakesTheFolderWithItsNoMediaFile) {
    EXPECT_TRUE(TavCacheDisco::ativo());
    EXPECT_TRUE(fs::is_directory(pasta()));
    // Android's media scanner skips a folder that holds this file, so cached pictures and sounds
    // do not turn up in the gallery.
    EXPECT_TRUE(fs::exists(pasta() / ".nomedia"));
    EXPECT_EQ(read(pasta() / "uso.txt"), "0");
}

TEST_F(Disco, AStoredMd5CopyIsServedOnceItsMetadataIsWritten) {
    const auto v = md5(kCorpo);
    auto b = bytes(kCorpo);
    // Moved off zero so that the check below can tell a rewound body from an untouched one.
    b->position = 5;
    auto devolvido = TavCacheDisco::guarda(kUrl, vars(v), 200, Value(), Value(b));
    // The caller gets the very object it passed in, not a copy, set back to its first byte.
    EXPECT_EQ(devolvido.as<ByteArray>(), b);
    EXPECT_EQ(b->position, 0u);
    // Until the write has closed, the key is validated but nothing is served.
    EXPECT_TRUE(TavCacheDisco::validado(kUrl));
    auto [cb, r] = anota();
    EXPECT_FALSE(TavCacheDisco::prontoAssinc(kUrl, vars(v), cb));
    // Metadata comes last, so its absence is what keeps a half-written entry from being served.
    EXPECT_FALSE(fs::exists(meta()));
    assenta();

    EXPECT_EQ(read(dados()), kCorpo);
    EXPECT_EQ(read(meta()), v + "\n\n\n" + std::to_string(kCorpo.size()));
    EXPECT_EQ(read(pasta() / "uso.txt"), std::to_string(kCorpo.size()));
    EXPECT_EQ(doDisco(kUrl, vars(v)), kCorpo);
    // The same file under its bare path, in a new process: still pinned.
    reinicia();
    EXPECT_EQ(doDisco("ui/mod-1.png", vars(v)), kCorpo);
    // With no version from the caller, the one in the URL's "rnd" counts and pins the copy just
    // the same.
    EXPECT_EQ(doDisco("ui/mod-1.png?rnd=" + v, Value()), kCorpo);
    // Only the two reads since reinicia; the one served before it belongs to the earlier run.
    EXPECT_EQ(TavCacheDisco::contadores().acertos, 2);
    EXPECT_EQ(TavCacheDisco::contadores().leituras, 2);
    EXPECT_EQ(TavCacheDisco::uso(), kCorpo.size());
}

TEST_F(Disco, AHeaderNamingThePayloadsMd5PinsTheCopyToo) {
    const std::string payload = "the module's code";
    const auto v = md5(payload);
    const std::string arquivo = "wave9" + v + payload;
    guarda(kUrl, arquivo, vars(v));
    EXPECT_EQ(read(meta()).substr(0, 32), v);
    reinicia();
    // The header is part of the stored bytes and comes back with them.
    EXPECT_EQ(doDisco(kUrl, vars(v)), arquivo);
}

TEST_F(Disco, BytesWithoutTheListedMd5AreStoredUnpinnedAndNeverServedFromDiskAlone) {
    const auto listado = md5("what the list promised");
    guarda(kUrl, kCorpo, vars(listado), Value(makeRecord({{"ETag", "\"e1\""}})));
    EXPECT_EQ(read(meta()), "\n\"e1\"\n\n" + std::to_string(kCorpo.size()));
    reinicia();
    EXPECT_EQ(doDisco(kUrl, vars(listado)), std::nullopt);
    // The listed md5 is not the stored one: the whole file is fetched again.
    EXPECT_TRUE(TavCacheDisco::cabecalhos(kUrl, vars(listado)).isNull());
    // Without a version the copy is only revalidated.
    auto h = TavCacheDisco::cabecalhos(kUrl, vars("9wave")).as<Array>();
    ASSERT_TRUE(h);
    ASSERT_EQ(h->length(), 1u);
    EXPECT_EQ(getMember(h->at(0).toObject(), "name").toString(), "If-None-Match");
    EXPECT_EQ(getMember(h->at(0).toObject(), "value").toString(), "\"e1\"");
}

TEST_F(Disco, ADamagedDataFileOfTheRightSizeIsNotServedAndLosesItsMetadata) {
    const auto v = md5(kCorpo);
    guarda(kUrl, kCorpo, vars(v), Value(makeRecord({{"etag", "\"e1\""}})));
    std::string estragado = kCorpo;
    // Changes one bit and keeps the length, so the size check passes and only the md5 can tell.
    estragado[3] ^= 0x20;
    write(dados(), estragado);
    reinicia();
    auto [cb, r] = anota();
    ASSERT_TRUE(TavCacheDisco::prontoAssinc(kUrl, vars(v), cb)); // the size is right: the read starts
    assenta();
    EXPECT_EQ(r->vezes, 1);
    // The call above had already returned true, so the failure can only reach the caller as one
    // callback without bytes.
    EXPECT_TRUE(r->nenhum);
    // With the metadata gone later questions are refused at once, and no validator is sent that
    // could bring a 304 for damaged data.
    EXPECT_FALSE(fs::exists(meta()));
    EXPECT_EQ(TavCacheDisco::contadores().acertos, 0);
    EXPECT_EQ(doDisco(kUrl, vars(v)), std::nullopt);
    EXPECT_TRUE(TavCacheDisco::cabecalhos(kUrl, vars(v)).isNull());
    EXPECT_FALSE(TavCacheDisco::tem(kUrl, v));
    // Nor is it handed out as a stale copy.
    guarda(kUrl, kCorpo, vars(v));
    write(dados(), estragado);
    // The read of a stale copy checks a pinned entry's md5 as well; the size alone would have let
    // this one through.
    EXPECT_EQ(copia(kUrl), std::nullopt);
}

TEST_F(Disco, A9waveCopyIsServedFromDiskOnlyAfterItsRevalidationInThisRun) {
    // Headers come in three shapes across these tests: a list of name and value records as here, a
    // plain record as in the next store, and a list of two-element arrays.
    guarda(
        "http://h/img/a.png?rnd=9wave", "picture", Value(),
        Value(std::make_shared<Array>(std::vector<Value>{Value(makeRecord({{"name", "ETag"}, {"value", "\"p\""}}))})));
    guarda("http://h/cfg/a.xml", "<a/>", vars("9wave"), Value(makeRecord({{"ETag", "\"x\""}})));
    // Stored in this run: validated.
    EXPECT_EQ(doDisco("img/a.png", vars("9wave")), "picture");
    reinicia();
    // Validation lives in memory only, so the files that survive the restart are no proof that the
    // server still has this version.
    EXPECT_FALSE(TavCacheDisco::validado("img/a.png"));
    EXPECT_EQ(doDisco("img/a.png", vars("9wave")), std::nullopt);
    EXPECT_EQ(doDisco("img/a.png", Value()), std::nullopt);
    auto h = TavCacheDisco::cabecalhos("img/a.png", vars("9wave")).as<Array>();
    ASSERT_TRUE(h);
    EXPECT_EQ(getMember(h->at(0).toObject(), "value").toString(), "\"p\"");
    // The 304's copy read validates it.
    EXPECT_EQ(copia("img/a.png", true), "picture");
    EXPECT_EQ(TavCacheDisco::contadores().revalidados, 1);
    EXPECT_EQ(doDisco("img/a.png", vars("9wave")), "picture");
    EXPECT_EQ(doDisco("img/a.png", Value()), "picture");
    // A text never from disk alone, validated or not.
    EXPECT_EQ(copia("cfg/a.xml", true), "<a/>");
    EXPECT_EQ(doDisco("cfg/a.xml", vars("9wave")), std::nullopt);
    // A random version never.
    EXPECT_EQ(doDisco("img/a.png", vars("4821")), std::nullopt);
    // A random version rules out serving from disk alone but not asking the server, so the stored
    // ETag is still offered.
    EXPECT_FALSE(TavCacheDisco::cabecalhos("img/a.png", vars("4821")).isNull());
}

// revalidados counts the keys a 304 validated, by the fetcher's mark or by
// the 304's copy read; acertos the copies served as they were.
TEST_F(Disco, TheCountersTellValidationsByA304FromCopiesServed) {
    guarda("http://h/img/a.png", "picture", vars("9wave"));
    reinicia();
    struct Case {
        const char* what;
        std::function<void()> act;
        int revalidados, acertos;
    } cases[] = {
        {"the fetcher's mark after a 304", [] { TavCacheDisco::marcaValidado("img/a.png"); }, 1, 0},
        {"the 304's copy read", [] { EXPECT_EQ(copia("img/a.png", true), "picture"); }, 1, 0},
        {"a copy read without validating", [] { EXPECT_EQ(copia("img/a.png"), "picture"); }, 0, 1},
        {"a validated copy served from disk alone", [] { EXPECT_EQ(doDisco("img/a.png", vars("9wave")), "picture"); },
         0, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto antes = TavCacheDisco::contadores();
        c.act();
        EXPECT_EQ(TavCacheDisco::contadores().revalidados - antes.revalidados, c.revalidados);
        EXPECT_EQ(TavCacheDisco::contadores().acertos - antes.acertos, c.acertos);
    }
}

TEST_F(Disco, OnlyAWhole200AnswerIsStored) {
    struct Case {
        int status;
        std::string corpo;
    };
    // A 200 without a body is refused like the other statuses: a size of zero could not be read
    // back as an entry.
    const Case cases[] = {{206, "part"}, {304, "x"}, {200, ""}, {404, "missing"}, {500, "oops"}};
    for (auto& c : cases) {
        auto b = bytes(c.corpo);
        // A stored body is rewound to 0, so a position still at 1 shows that the refused one was
        // left alone.
        b->position = 1;
        auto devolvido = TavCacheDisco::guarda(kUrl, Value(), c.status, Value(), Value(b));
        EXPECT_EQ(devolvido.as<ByteArray>(), b) << c.status;
        EXPECT_EQ(b->position, 1u) << c.status; // untouched
    }
    auto n = TavCacheDisco::guarda(kUrl, Value(), 200, Value(), Value::null());
    EXPECT_TRUE(n.isNull());
    // No key: a .json, or a path of 201 characters.
    TavCacheDisco::guarda("http://h/a/b.json", Value(), 200, Value(), Value(bytes("{}")));
    TavCacheDisco::guarda(std::string(197, 'a') + ".png", Value(), 200, Value(), Value(bytes("x")));
    assenta();
    EXPECT_FALSE(fs::exists(dados()));
    EXPECT_EQ(TavCacheDisco::contadores().baixados, 0);
    EXPECT_EQ(TavCacheDisco::uso(), 0u);
    // No key, so there is nothing that could be marked as validated, even after an answer of 200.
    EXPECT_FALSE(TavCacheDisco::validado("http://h/a/b.json"));
}

TEST_F(Disco, ValidatorsWithLineBreaksOrOver1KiBAreKeptEmptyAndNeverSent) {
    // Sent back as it stands, the first value would put a second header line into a later request;
    // the other is one character over the limit of 1024.
    auto cabecalhos = std::make_shared<Array>(std::vector<Value>{
        Value(std::make_shared<Array>(std::vector<Value>{Value("etag"), Value("\"a\"\r\nX-Evil: 1")})),
        Value(std::make_shared<Array>(std::vector<Value>{Value("Last-Modified"), Value(std::string(1025, 'd'))})),
    });
    guarda(kUrl, kCorpo, vars("9wave\nline"), Value(cabecalhos));
    // The version is emptied as well, for its line feed would shift the lines after it. The entry
    // itself is kept and can be served, only without validators.
    EXPECT_EQ(read(meta()), "\n\n\n" + std::to_string(kCorpo.size()));
    EXPECT_TRUE(TavCacheDisco::cabecalhos(kUrl, Value()).isNull());
    // A metadata file edited to hold one is read the same way.
    write(meta(), "9wave\n\"a\"\rX\n" + std::string(2000, 'd') + "\n" + std::to_string(kCorpo.size()));
    EXPECT_TRUE(TavCacheDisco::cabecalhos(kUrl, Value()).isNull());
    // The later of two names wins, in any case.
    auto dois = makeRecord({{"ETag", "\"one\""}, {"ETAG", "\"two\""}, {"last-modified", "Tue, 1 Jan 2030"}});
    guarda(kUrl, kCorpo, Value(), Value(dois));
    EXPECT_EQ(read(meta()), "\n\"two\"\nTue, 1 Jan 2030\n" + std::to_string(kCorpo.size()));
}

TEST_F(Disco, HostilePathsStayInsideTheFolder) {
    guarda("http://h/../../outside.png", "x");
    // Percent signs are not decoded but escaped themselves: "%2e" becomes "_252e", an ordinary
    // folder name.
    guarda("http://h/%2e%2e/..%2foutside.png", "y");
    EXPECT_FALSE(fs::exists(storage / "outside.png"));
    EXPECT_FALSE(fs::exists(storage.parent_path() / "outside.png"));
    // Each ".." became a folder called "_2e_2e" inside the cache, so the path goes down two levels
    // instead of up.
    EXPECT_EQ(read(pasta() / "_2e_2e" / "_2e_2e" / "outside_2epng.d"), "x");
    EXPECT_EQ(TavCacheDisco::arquivoLocal("http://h/../../outside.png"),
              "app-storage:/cache_jogo/_2e_2e/_2e_2e/outside_2epng.d");
}

TEST_F(Disco, LocalAddressesOfEntries) {
    // Asked before anything is stored: a caller gets no address for a file that is not there.
    EXPECT_EQ(TavCacheDisco::arquivoLocal(kUrl), std::nullopt);
    guarda(kUrl, kCorpo);
    EXPECT_EQ(TavCacheDisco::arquivoLocal(kUrl), "app-storage:/cache_jogo/ui/mod_2d1_2epng.d");
    // The address must lead File back to the very data file, since a caller opens it by that
    // address and not through the cache.
    EXPECT_EQ(File::fromUrl(*TavCacheDisco::arquivoLocal(kUrl))->nativePath(), dados().string());
    EXPECT_EQ(TavCacheDisco::urlInexistente(), "app-storage:/cache_jogo/_nao_existe_.flv");
    // This address is meant to fail when opened. Data files end in ".d", so no stored entry can
    // take its name.
    EXPECT_FALSE(fs::exists(pasta() / "_nao_existe_.flv"));
    EXPECT_TRUE(TavCacheDisco::tem("ui/mod-1.png", "9wave"));
    // The copy was stored without a version: good enough for "9wave", but not for an md5 it is not
    // known to have.
    EXPECT_FALSE(TavCacheDisco::tem("ui/mod-1.png", md5("other")));
}

TEST_F(Disco, ALaterStoreOfAKeySupersedesTheOneInProgress) {
    // Large enough to be still under way when the second store of the same key arrives, with no
    // frame run in between.
    TavCacheDisco::guarda(kUrl, Value(), 200, Value(), Value(bytes(std::string(300000, 'a'))));
    TavCacheDisco::guarda(kUrl, Value(), 200, Value(), Value(bytes("second")));
    assenta();
    EXPECT_EQ(read(dados()), "second");
    EXPECT_EQ(read(meta()), "\n\n\n6");
    // Only the bytes that landed count: 6, not 300006.
    EXPECT_EQ(TavCacheDisco::uso(), 6u);
    EXPECT_EQ(read(pasta() / "uso.txt"), "6");
    // The store that was overtaken must clean up after itself; no start runs here that would sweep
    // its temporary file away.
    for (auto& e : fs::recursive_directory_iterator(pasta()))
        EXPECT_EQ(e.path().extension() == ".tmp", false) << e.path();
    EXPECT_EQ(copia(kUrl), "second");
}

TEST_F(Disco, AReadUnderWayWhenTheEntryIsReplacedGetsTheOldBytesWhole) {
    // Too long to be read within the single frame run below, so the replacement falls in the
    // middle of the read.
    const std::string velho(600000, 'o');
    guarda(kUrl, velho);
    auto [cb, r] = anota();
    ASSERT_TRUE(TavCacheDisco::leCopia(kUrl, cb));
    Runtime::instance().runFrame(); // part of the old file has arrived
    TavCacheDisco::guarda(kUrl, Value(), 200, Value(), Value(bytes("new")));
    assenta();
    ASSERT_EQ(r->vezes, 1);
    // Either outcome is allowed, nothing or the whole old file. What must not arrive is a mixture
    // of the two.
    EXPECT_TRUE(r->nenhum || r->bytes == velho);
    EXPECT_EQ(copia(kUrl), "new");
}

TEST_F(Disco, The404MemoryLastsTenMinutesOnTheClock) {
    TavCacheDisco::marcaNaoExiste("http://h/A/Missing.json?rnd=1");
    // Host, query, case and the leading "/" do not count, so this is the path marked above.
    EXPECT_TRUE(TavCacheDisco::naoExiste("/a/missing.json"));
    // 600000 ms are ten minutes; at exactly that age the mark still holds, and one millisecond
    // more ends it.
    clock->advance(600000);
    EXPECT_TRUE(TavCacheDisco::naoExiste("http://other/a/missing.json"));
    EXPECT_EQ(TavCacheDisco::contadores().semRede404, 2);
    clock->advance(1);
    EXPECT_FALSE(TavCacheDisco::naoExiste("a/missing.json"));
    EXPECT_FALSE(TavCacheDisco::naoExiste("a/missing.json"));
    // Only answers that spared a request are counted, so the two questions after the end add
    // nothing.
    EXPECT_EQ(TavCacheDisco::contadores().semRede404, 2);
    // It survives a reload of the shell (no new start), also with no key.
    TavCacheDisco::marcaNaoExiste("x/y");
    EXPECT_TRUE(TavCacheDisco::naoExiste("x/y?z"));
}

TEST_F(Disco, PreloadListAndSignature) {
    EXPECT_EQ(TavCacheDisco::assinaturaPrecarga(), "");
    TavCacheDisco::gravaAssinaturaPrecarga("sig-1");
    EXPECT_EQ(TavCacheDisco::assinaturaPrecarga(), "sig-1");
    auto item = [](const std::string& caminho) {
        return Value(std::make_shared<Array>(std::vector<Value>{Value(caminho), Value("v")}));
    };
    TavCacheDisco::gravaListaPrecarga(Value(std::make_shared<Array>(
        std::vector<Value>{item("UI/A.png"), item("b.json"), item("/c/d.swf"), Value("e.jpg")})));
    // "b.json" has no key and is left out without an empty line. The "/" of "/c/d.swf" stays here
    // and is dropped when a line is read back.
    EXPECT_EQ(read(pasta() / "precarga.lista"), "ui/a_2epng\n/c/d_2eswf\ne_2ejpg");
}

TEST_F(Disco, AClearRequestEmptiesTheCacheAtTheNextStart) {
    guarda(kUrl, kCorpo);
    clock->advance(1234);
    ASSERT_TRUE(TavCacheDisco::pedirLimpeza());
    auto pedido = read(storage / "limpar_cache.txt");
    // The request is a file holding the wall clock in milliseconds, so it outlives the process
    // that made it.
    EXPECT_EQ(pedido, std::to_string(static_cast<long long>(Runtime::instance().wallMs())));
    EXPECT_EQ(copia(kUrl), kCorpo); // this run keeps using it
    // The clearing is done by a start, before the cache is in use, and the request is removed once
    // it has been honoured.
    reinicia();
    EXPECT_TRUE(TavCacheDisco::ativo());
    EXPECT_FALSE(fs::exists(storage / "limpar_cache.txt"));
    EXPECT_FALSE(fs::exists(dados()));
    EXPECT_EQ(TavCacheDisco::uso(), 0u);
}

TEST_F(Disco, AClearRequestThatCannotBeHonouredLeavesTheCacheInactiveAndStaysForTheNextStart) {
    fs::remove_all(pasta());
    // A plain file under that name keeps the folder from being made, so the start can neither
    // clear nor use the cache.
    write(pasta(), "a file where the folder should be");
    ASSERT_TRUE(TavCacheDisco::pedirLimpeza());
    reinicia();
    EXPECT_FALSE(TavCacheDisco::ativo());
    // Removing the request now would lose it; left in place, the next start tries again.
    EXPECT_TRUE(fs::exists(storage / "limpar_cache.txt"));
    // Inactive: nothing cached, nothing stored, the 404 memory still works.
    auto b = bytes(kCorpo);
    // Callers need no case of their own for an inactive cache: the body comes back as the same
    // object.
    EXPECT_EQ(TavCacheDisco::guarda(kUrl, Value(), 200, Value(), Value(b)).as<ByteArray>(), b);
    auto [cb, r] = anota();
    EXPECT_FALSE(TavCacheDisco::prontoAssinc(kUrl, Value(), cb));
    EXPECT_FALSE(TavCacheDisco::leCopia(kUrl, cb));
    EXPECT_TRUE(TavCacheDisco::cabecalhos(kUrl, Value()).isNull());
    EXPECT_FALSE(TavCacheDisco::validado(kUrl));
    // Without a usable folder the address points to the storage root, so there is still one that
    // fails to open.
    EXPECT_EQ(TavCacheDisco::urlInexistente(), "app-storage:/_nao_existe_.flv");
    TavCacheDisco::marcaNaoExiste(kUrl);
    EXPECT_TRUE(TavCacheDisco::naoExiste(kUrl));
    assenta();
    EXPECT_EQ(r->vezes, 0);
}

TEST_F(Disco, AStoreUnderWayAtASecondStartInTheProcessStillLands) {
    TavCacheDisco::guarda(kUrl, Value(), 200, Value(), Value(bytes(kCorpo)));
    // A second start without the end of the first run: its sweep of temporary files and its
    // recount must not disturb the store that is still writing.
    TavCacheDisco::inicia();
    assenta();
    EXPECT_EQ(read(dados()), kCorpo);
    // Counted once, although the start's recount and the end of the store both touch the total.
    EXPECT_EQ(TavCacheDisco::uso(), kCorpo.size());
    EXPECT_EQ(read(pasta() / "uso.txt"), std::to_string(kCorpo.size()));
    EXPECT_EQ(copia(kUrl), kCorpo);
}

TEST_F(Disco, AStoreWhoseMetadataCannotBeWrittenKeepsNeitherTheOldVersionNorItsETag) {
    // An old copy, and a new body of the same size whose metadata cannot be
    // written (a folder stands where it would be written).
    const std::string velho = "old bytes of the module!";
    const std::string novo = "new bytes of the module!";
    ASSERT_EQ(velho.size(), novo.size());
    guarda(kUrl, velho, vars(md5(velho)), Value(makeRecord({{"ETag", "\"old\""}})));
    ASSERT_EQ(copia(kUrl), velho);
    const auto obstaculo = pasta() / "ui" / "mod_2d1_2epng.m.tmp";
    write(obstaculo / "x", "in the way");
    guarda(kUrl, novo, vars(md5(novo)), Value(makeRecord({{"ETag", "\"new\""}})));
    EXPECT_FALSE(fs::exists(meta()));
    EXPECT_EQ(copia(kUrl), std::nullopt);
    EXPECT_TRUE(TavCacheDisco::cabecalhos(kUrl, vars("9wave")).isNull());
    EXPECT_FALSE(TavCacheDisco::tem(kUrl, ""));
    reinicia();
    EXPECT_EQ(copia(kUrl), std::nullopt);
    EXPECT_EQ(doDisco(kUrl, vars(md5(velho))), std::nullopt);
    // Once it can be written, the next store is whole.
    fs::remove_all(obstaculo);
    guarda(kUrl, novo, vars(md5(novo)), Value(makeRecord({{"ETag", "\"new\""}})));
    EXPECT_EQ(read(meta()), md5(novo) + "\n\"new\"\n\n" + std::to_string(novo.size()));
    EXPECT_EQ(doDisco(kUrl, vars(md5(novo))), novo);
}

TEST_F(Disco, StoresLandInBatchesUnderOneSyncEachAndTheFrameLoopNeverWaitsForThem) {
    // Many stores handed over in one frame land together: far fewer syncs
    // than stores, and every entry whole afterwards.
    const auto antes = launcher::GravadorCache::instancia().sincronizacoes();
    for (int i = 0; i < 50; ++i)
        TavCacheDisco::guarda("http://h/lote/f" + std::to_string(i) + ".png", Value(), 200, Value(),
                              Value(bytes("body " + std::to_string(i))));
    // Handed over, not written: guarda touched no file.
    EXPECT_FALSE(fs::exists(pasta() / "lote"));
    assenta();
    const auto syncs = launcher::GravadorCache::instancia().sincronizacoes() - antes;
    EXPECT_GE(syncs, 1u);
    EXPECT_LE(syncs, 2u); // the batch's, and the last metadata's
    for (int i = 0; i < 50; ++i) EXPECT_EQ(copia("lote/f" + std::to_string(i) + ".png"), "body " + std::to_string(i));
    EXPECT_FALSE(launcher::GravadorCache::instancia().ocupado());
}

TEST_F(Disco, ALinkPlantedInTheFolderLeadsNoStoreOrReadOutsideIt) {
    // "ui" made a link to a folder outside the cache, with a complete entry
    // of its own there.
    const auto fora = root / "outside";
    write(fora / "mod_2d1_2epng.d", kCorpo);
    write(fora / "mod_2d1_2epng.m", "\n\n\n" + std::to_string(kCorpo.size()));
    fs::create_directory_symlink(fora, pasta() / "ui");
    reinicia();
    EXPECT_EQ(TavCacheDisco::uso(), 0u); // not counted
    EXPECT_EQ(copia(kUrl), std::nullopt);
    EXPECT_TRUE(TavCacheDisco::cabecalhos(kUrl, Value()).isNull());
    EXPECT_FALSE(TavCacheDisco::tem(kUrl, ""));
    guarda(kUrl, "written through the link?");
    EXPECT_EQ(read(fora / "mod_2d1_2epng.d"), kCorpo);
    EXPECT_EQ(read(fora / "mod_2d1_2epng.m"), "\n\n\n" + std::to_string(kCorpo.size()));
    for (auto& e : fs::directory_iterator(fora)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    EXPECT_EQ(copia(kUrl), std::nullopt);
    EXPECT_EQ(TavCacheDisco::uso(), 0u);
    // Other entries are stored as ever.
    guarda("http://h/img/b.png", "b");
    EXPECT_EQ(copia("img/b.png"), "b");
}

TEST_F(Disco, WhatAStoreOfANewEntryLeavesHalfWayIsNoEntryAndTheNextStoreReplacesIt) {
    // A new entry's data goes straight into place; a store killed while
    // writing it leaves part of the data and no metadata.
    write(dados(), "PNG by");
    reinicia();
    EXPECT_EQ(copia(kUrl), std::nullopt);
    EXPECT_FALSE(TavCacheDisco::tem(kUrl, ""));
    guarda(kUrl, kCorpo);
    EXPECT_EQ(copia(kUrl), kCorpo);
    EXPECT_EQ(read(dados()), kCorpo);

    // Metadata left without its data (an eviction cut short) is dropped
    // before new data is written; the entry is whole afterwards.
    const auto orfa = pasta() / "img" / "orfa_2epng";
    write(fs::path(orfa.string() + ".m"), "\n\n\n3");
    reinicia();
    guarda("http://h/img/orfa.png", "abcd");
    EXPECT_EQ(copia("img/orfa.png"), "abcd");
    EXPECT_EQ(read(fs::path(orfa.string() + ".m")), "\n\n\n4");

    // A data file planted as a link is neither followed nor replaced.
    const auto fora = root / "outside.d";
    write(fora, "not the cache's");
    fs::create_symlink(fora, pasta() / "img" / "link_2epng.d");
    guarda("http://h/img/link.png", "through the link?");
    EXPECT_EQ(read(fora), "not the cache's");
    EXPECT_EQ(copia("img/link.png"), std::nullopt);

    // Fresh entries leave no temporary file behind.
    for (int i = 0; i < 5; ++i) guarda("http://h/img/n" + std::to_string(i) + ".png", "new " + std::to_string(i));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(copia("img/n" + std::to_string(i) + ".png"), "new " + std::to_string(i));
    for (auto& e : fs::recursive_directory_iterator(pasta())) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST_F(Disco, StoresOfOneEntryInQuickSuccessionLeaveTheLastWholeAndTheWriterStartsAgainAfterItsEnd) {
    // One store a frame: each is handed over while the one before may
    // still wait for its sync, so a later store often lands over a batch
    // not yet finished.
    for (int i = 0; i < 120; ++i) {
        TavCacheDisco::guarda(kUrl, Value(), 200, Value(), Value(bytes("body number " + std::to_string(i))));
        Runtime::instance().runFrame();
    }
    assenta();
    EXPECT_EQ(copia(kUrl), "body number 119");
    EXPECT_EQ(read(meta()), "\n\n\n" + std::to_string(std::string("body number 119").size()));
    reinicia();
    EXPECT_EQ(copia(kUrl), "body number 119");
    for (auto& e : fs::recursive_directory_iterator(pasta())) EXPECT_NE(e.path().extension(), ".tmp") << e.path();

    // Once the writer has ended (as at the end of the process), a store
    // starts it again and lands as ever.
    TavCacheDisco::encerra();
    guarda(kUrl, "after the end");
    EXPECT_EQ(copia(kUrl), "after the end");
    guarda("http://h/img/depois.png", "another");
    EXPECT_EQ(copia("img/depois.png"), "another");
}

TEST_F(Disco, AStoreAfterTheStorageMovedLandsWholeThoughTheOldFolderIsGone) {
    // The last stores of one storage, then the storage gone and a start on
    // another one (as between two runs sharing the writer): the folder that
    // no longer exists fails no later store.
    guarda(kUrl, kCorpo);
    ASSERT_EQ(copia(kUrl), kCorpo);
    const auto outra = root / "other-storage";
    fs::create_directories(outra);
    Paths::setStorageDirectory(outra);
    fs::remove_all(storage);
    reinicia();
    guarda(kUrl, "in the new storage");
    EXPECT_EQ(read(outra / "cache_jogo" / "ui" / "mod_2d1_2epng.m"),
              "\n\n\n" + std::to_string(std::string("in the new storage").size()));
    EXPECT_EQ(copia(kUrl), "in the new storage");
}
