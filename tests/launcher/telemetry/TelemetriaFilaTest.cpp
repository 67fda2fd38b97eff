// Telemetry's rules and its disk queue: frame buckets, minute records,
// packing into batches and the caps, the queue file with its bad inputs, the
// tokens kept only in the encrypted store, the switch and state files and the
// cost run.
#include "launcher/PedidoLimitado.h"
#include "launcher/TelemetriaApp.h"

#include "platform/app/NativeApplication.h"
#include "platform/core/Events.h"
#include "platform/core/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/fs/EncryptedLocalStore.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderInfo.h"
#include "platform/loader/UncaughtErrorEvents.h"

#include "support/CaseName.h"
#include "support/LauncherTest.h"
#include "support/TempStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace ambrel;
using launcher::Acumulador;
using launcher::Desfecho;
using launcher::TelemetriaApp;
using nlohmann::json;

// --- pure rules ---

TEST(TelemetriaRegras, FrameIntervalsFallInTheirBuckets) {
    // Each upper limit belongs to its own bucket: 20 is still bucket 0 while 20.5 is bucket 1, and
    // 500 is bucket 5 while 501 is bucket 6. The last bucket has no top, so 5000 lands there too.
    // Moving a limit changes the meaning of the seven counters in every record's "f".
    const std::pair<double, int> casos[] = {{0, 0},   {20, 0},  {20.5, 1}, {33, 1}, {50, 2},  {100, 3},
                                            {250, 4}, {500, 5}, {501, 6},  {34, 2}, {5000, 6}};
    for (auto [d, f] : casos) EXPECT_EQ(TelemetriaApp::faixa(d), f) << d;
}

// One row of the minute record table: the accumulator and memory figure go in, and only the keys
// that row is about are compared. The memory is in bytes and comes out in whole MiB.
struct CasoRegistro {
    const char* nome;
    Acumulador a;
    std::uint64_t mem;
    json esperado; // the keys checked, and absent keys as null
};

// The frame figures are the same for every row, so the test body can check them as constants. The
// three buckets filled add up to q = 3. Only the optional figures vary, and an empty optional
// stands for something that was not measured in that minute.
Acumulador acumulador(std::optional<double> cm, std::optional<int> cq, std::optional<int> ci, std::optional<int> ns,
                      std::optional<int> so, std::optional<int> sp) {
    Acumulador a;
    a.c = "SPACE_SCENE";
    a.j = "BagFrame";
    a.q = 3;
    a.ms = 70.5;
    a.mx = 40.4;
    a.f = {1, 1, 1, 0, 0, 0, 0};
    a.cm = cm;
    a.cq = cq;
    a.ci = ci;
    a.ns = ns;
    a.so = so;
    a.sp = sp;
    return a;
}

// The arithmetic behind the rows: "cms" is cm over cq in hundredths, so 1.234 / 3 = 0.411 gives
// 41, while "cit" is ci unchanged. "olho" is 1 once so reaches half of ns (2 of 4, but not 2 of
// 5). "pers" is sp / ns rounded, so 14 / 4 = 3.5 gives 4 and 7 / 5 = 1.4 gives 1. With cq at 0
// there is nothing to divide by, and both proxy keys are left out.
const CasoRegistro kRegistros[] = {
    {"NoProxiesNoSamplesGiveNeither",
     acumulador({}, {}, {}, {}, {}, {}),
     1572864, // 1.5 MiB: halves up
     {{"mem", 2}, {"mx", 40}, {"cms", nullptr}, {"cit", nullptr}, {"olho", nullptr}, {"pers", nullptr}}},
    {"ProxyTimeInHundredthsRounded",
     acumulador(1.234, 3, 7, {}, {}, {}),
     2610000, // 2.489 MiB
     {{"mem", 2}, {"cms", 41}, {"cit", 7}, {"olho", nullptr}}},
    {"ProxyHalfHundredthRoundsUp", acumulador(0.015, 2, 1, {}, {}, {}), 0, {{"mem", 0}, {"cms", 1}, {"cit", 1}}},
    {"ZeroProxyFramesGiveNoCms", acumulador(5.0, 0, 2, {}, {}, {}), 0, {{"cms", nullptr}, {"cit", nullptr}}},
    {"OthersShownInHalfTheSamples", acumulador({}, {}, {}, 4, 2, 14), 0, {{"olho", 1}, {"pers", 4}}},
    {"OthersShownInLessThanHalf", acumulador({}, {}, {}, 5, 2, 7), 0, {{"olho", 0}, {"pers", 1}}},
    {"AveragePeopleHalvesUp", acumulador({}, {}, {}, 2, 0, 7), 0, {{"olho", 0}, {"pers", 4}}},
};

class Registro : public ::testing::TestWithParam<CasoRegistro> {};

TEST_P(Registro, CarriesTheMinuteAndItsRoundedFigures) {
    const auto& c = GetParam();
    // The time goes in with a fraction and must come out as whole milliseconds. The minute number
    // 4 and the 17 for "kb" pass through unchanged.
    auto r = TelemetriaApp::registroMinuto(c.a, 4, 1790000000123.4, c.mem, 17);
    EXPECT_EQ(r["n"], 4);
    EXPECT_EQ(r["t"], 1790000000123);
    EXPECT_EQ(r["c"], "SPACE_SCENE");
    EXPECT_EQ(r["j"], "BagFrame");
    EXPECT_EQ(r["q"], 3);
    EXPECT_DOUBLE_EQ(r["ms"].get<double>(), 70.5);
    EXPECT_EQ(r["f"], json({1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(r["kb"], 17);
    // A null in the table means that the key must be missing altogether, not present with a null
    // value. For the other keys, value() with a null default turns a missing key into a failed
    // comparison instead of an exception.
    for (auto& [k, v] : c.esperado.items()) {
        if (v.is_null()) EXPECT_FALSE(r.contains(k)) << k;
        else EXPECT_EQ(r.value(k, json()), v) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(TelemetriaRegras, Registro, ::testing::ValuesIn(kRegistros),
                         [](const auto& i) { return ambrel::testsupport::caseName(i.param.nome); });

TEST(TelemetriaRegras, SendOutcomesDeliverDropOrKeepTheBatch) {
    using T = Desfecho::Tipo;
    using R = TelemetriaApp::Resultado;
    // The kind of outcome counts as much as the status: 0 is a delivery when it comes with
    // Resposta but keeps the batch when it comes with Erro. A 204 is a response and still no
    // delivery. Among the errors, 400, 404 and 413 give up the batch, while 429 and the 5xx ones
    // keep it for another attempt.
    const std::tuple<T, int, R> casos[] = {
        {T::Resposta, 200, R::Entregue}, {T::Resposta, 0, R::Entregue}, {T::Resposta, 204, R::Mantido},
        {T::Erro, 400, R::Recusado},     {T::Erro, 404, R::Recusado},   {T::Erro, 413, R::Recusado},
        {T::Erro, 429, R::Mantido},      {T::Erro, 503, R::Mantido},    {T::Erro, 500, R::Mantido},
        {T::Erro, 0, R::Mantido},        {T::Tempo, 0, R::Mantido},     {T::Seguranca, 0, R::Mantido},
        {T::Seguranca, 302, R::Mantido},
    };
    for (auto [tipo, status, esperado] : casos) {
        Desfecho d{tipo, status, std::nullopt};
        EXPECT_EQ(TelemetriaApp::resultadoEnvio(d), esperado) << static_cast<int>(tipo) << " " << status;
    }
}

// --- the queue ---

class Fila : public testsupport::LauncherTest {
protected:
    // Shared by all the starts within one test, so files written before a start or left by an
    // earlier one are what the next start finds.
    testsupport::TempStorage storage;
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();

    std::filesystem::path arquivo(const char* nome) const { return storage.dir() / nome; }
    bool existe(const char* nome) const { return std::filesystem::exists(arquivo(nome)); }
    std::string le(const char* nome) const { return testsupport::TempStorage::read(arquivo(nome)); }
    // Parses what is on disk, not the queue in memory, so it needs a save to have happened first;
    // json::parse throws on text that is not JSON and the test then fails.
    json filaSalva() const { return json::parse(le(TelemetriaApp::ARQUIVO_FILA)); }

    // No portal: nothing is ever sent.
    void comeca(const std::string& portal = "", const std::shared_ptr<Loader>& jogo = nullptr) {
        // The facts the caller supplies, which later appear under "ini" in a batch. "ficha" is the
        // secret one: its value is distinctive so that a search through the stored files can find
        // any leak of it.
        auto base = makeRecord({{"login", Value("demo")},
                                {"ficha", Value("FICHA-SECRETA-0123456789abcdef")},
                                {"app", Value("1.0.0")},
                                {"idioma", Value("es")},
                                {"modo", Value("normal")}});
        TelemetriaApp::inicia(stage, jogo, portal, base);
    }
    // A new process on the same storage.
    void reinicia() {
        // The class keeps its state in statics, which outlive a fixture's start. They are cleared
        // before the storage restarts, so whatever the next start knows has to come from the files
        // and the encrypted store.
        TelemetriaApp::reinicia();
        storage.restart();
    }
    // The records are numbered from de, which lets a test tell which ones survived and where they
    // were packed: registros(5, 130) gives 130 to 134.
    static std::vector<json> registros(int n, int de = 0) {
        std::vector<json> v;
        for (int i = 0; i < n; ++i) v.push_back({{"n", de + i}, {"c", "X"}, {"q", 1}});
        return v;
    }
    // The index in front makes every message different, and tamanho sets how many bytes of padding
    // follow it, which is how the tests reach the size caps.
    static std::vector<json> erros(int n, std::size_t tamanho = 10) {
        std::vector<json> v;
        for (int i = 0; i < n; ++i)
            v.push_back({{"n", 0}, {"c", "X"}, {"m", std::to_string(i) + std::string(tamanho, 'e')}, {"q", 1}});
        return v;
    }
};

TEST_F(Fila, ReadyRecordsAndErrorsArePackedSixtyAndFortyPerBatch) {
    comeca();
    TelemetriaApp::empacota(registros(130), erros(90));
    auto f = TelemetriaApp::fila();
    ASSERT_EQ(f.size(), 3u);
    // Records and errors are split side by side, not one after the other: 130 records make 60 + 60
    // + 10 and 90 errors make 40 + 40 + 10, so three batches carry both.
    const std::pair<std::size_t, std::size_t> tamanhos[] = {{60, 40}, {60, 40}, {10, 10}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f[i]["m"].size(), tamanhos[i].first) << i;
        EXPECT_EQ(f[i]["e"].size(), tamanhos[i].second) << i;
        EXPECT_EQ(f[i]["s"], TelemetriaApp::idJogo());
        EXPECT_TRUE(f[i].contains("ini")) << "facts ride on every batch until one is delivered";
    }
    EXPECT_EQ(f[0]["m"][0]["n"], 0);
    // Batch 2, position 9 is record 2 * 60 + 9 = 129, the last one: order is kept across the
    // batches.
    EXPECT_EQ(f[2]["m"][9]["n"], 129);
    // The last batch has room: the next minute goes into it.
    TelemetriaApp::empacota(registros(5, 130), {});
    EXPECT_EQ(TelemetriaApp::fila()[2]["m"].size(), 15u);
    EXPECT_EQ(TelemetriaApp::fila().size(), 3u);
}

TEST_F(Fila, MoreThanSixHundredRecordsDropTheOldestBatches) {
    comeca();
    // 660 records make 11 full batches. The cap is met by dropping whole batches from the front,
    // so one goes, 600 records stay and the first one left is number 60.
    TelemetriaApp::empacota(registros(660), {});
    auto f = TelemetriaApp::fila();
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[0]["m"][0]["n"], 60) << "the oldest batch went";
    EXPECT_EQ(filaSalva().size(), 10u);
}

TEST_F(Fila, BatchesOfErrorsAloneAreHeldByTheBytesCapAndTheSavedQueueReadsBack) {
    comeca();
    // 30 batches of 40 long errors: some 3.6 MB of JSON.
    for (int i = 0; i < 30; ++i) TelemetriaApp::empacota({}, erros(40, 3000));
    // Forty errors fill a batch exactly, so each call above opened a new one. Eight batches of
    // about 121 KB come to some 970 KB; a ninth would bring it to about 1.09 MB, over the cap.
    auto texto = le(TelemetriaApp::ARQUIVO_FILA);
    EXPECT_LE(texto.size(), TelemetriaApp::FILA_BYTES_MAX);
    // The largest queue that gets saved must stay under the read limit, or the next start would
    // refuse its own file and lose the queue.
    EXPECT_LT(texto.size(), TelemetriaApp::LEITURA_FILA_MAX);
    auto guardados = TelemetriaApp::fila().size();
    EXPECT_EQ(guardados, 8u) << "each batch is about 121 KB";

    reinicia();
    comeca();
    EXPECT_EQ(TelemetriaApp::fila().size(), guardados);

    // A single batch larger than the cap stays: one always does.
    reinicia();
    // Without this the eight batches saved above would be read back and the count of one would
    // mean nothing.
    std::filesystem::remove(arquivo(TelemetriaApp::ARQUIVO_FILA));
    comeca();
    TelemetriaApp::empacota({}, erros(1, 1100000));
    EXPECT_EQ(TelemetriaApp::fila().size(), 1u);
}

TEST_F(Fila, TheTokenIsInTheEncryptedStoreOnlyAndComesBackWithTheQueue) {
    ASSERT_TRUE(EncryptedLocalStore::isSupported());
    comeca();
    TelemetriaApp::empacota(registros(2), {});
    auto id = TelemetriaApp::idJogo();
    auto salvo = le(TelemetriaApp::ARQUIVO_FILA);
    // The start facts are saved with the batch, but with the token taken out: "login" is in the
    // file and the token's text is not.
    EXPECT_EQ(salvo.find("FICHA-SECRETA"), std::string::npos);
    ASSERT_TRUE(filaSalva()[0].contains("ini"));
    EXPECT_EQ(filaSalva()[0]["ini"]["login"], "demo");
    // The search covers the whole storage root, not only the directory of the queue file, so a
    // copy of the token in plain text anywhere below it fails the test.
    for (auto& p : std::filesystem::recursive_directory_iterator(storage.root())) {
        if (!p.is_regular_file()) continue;
        EXPECT_EQ(testsupport::TempStorage::read(p.path()).find("FICHA-SECRETA"), std::string::npos) << p.path();
    }
    auto item = EncryptedLocalStore::getItem(TelemetriaApp::ITEM_FICHAS);
    ASSERT_TRUE(item);
    // The stored item is a JSON object from game start id to token. That id is also the batch's
    // "s", which ties a token to its batch once the queue has been read back.
    EXPECT_EQ(json::parse(std::string(item->begin(), item->end())), json({{id, "FICHA-SECRETA-0123456789abcdef"}}));

    reinicia();
    comeca();
    auto f = TelemetriaApp::fila();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]["ini"]["ficha"], "FICHA-SECRETA-0123456789abcdef");
}

TEST_F(Fila, QueueElementsThatAreNotBatchesAreDroppedAndTheRestKept) {
    // Written before the start, because that is when the queue is read. A batch needs a string
    // "s", arrays "m" and "e", and an "ini" that is either absent or an object. Each dropped
    // element breaks one of these: "B" has an object for "m", "C" a string for "ini", and "D" has
    // no "e". The first and last elements pass, the last one with an empty "m".
    testsupport::TempStorage::write(arquivo(TelemetriaApp::ARQUIVO_FILA), R"([
        {"s": "AAAAAAAAAAAAAAAAAAAAAAAA", "m": [{"n": 0}], "e": []},
        7, "texto", null, [1], {"s": 3, "m": [], "e": []}, {"s": "B", "m": {}, "e": []},
        {"s": "C", "m": [], "e": [], "ini": "x"}, {"s": "D", "e": []},
        {"s": "EEEEEEEEEEEEEEEEEEEEEEEE", "m": [], "e": [{"m": "x"}], "ini": {"login": "demo"}}
    ])");
    comeca();
    auto f = TelemetriaApp::fila();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0]["s"], "AAAAAAAAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(f[1]["s"], "EEEEEEEEEEEEEEEEEEEEEEEE");
}

TEST_F(Fila, AnUnreadableQueueFileLeavesTheQueueEmptyAndIsReplacedAtTheNextSave) {
    // Text that does not parse, JSON that is not an array, an empty file, and an array padded with
    // spaces. The padding is legal JSON whitespace, so the last case can only be turned down for
    // its size.
    const std::string casos[] = {"not json", R"({"s": "x"})", "",
                                 // a real batch, but the file is past the read limit
                                 R"([{"s": "x", "m": [], "e": []})" +
                                     std::string(TelemetriaApp::LEITURA_FILA_MAX, ' ') + "]"};
    for (const auto& texto : casos) {
        reinicia();
        testsupport::TempStorage::write(arquivo(TelemetriaApp::ARQUIVO_FILA), texto);
        comeca();
        EXPECT_TRUE(TelemetriaApp::fila().empty()) << texto.substr(0, 20);
        // Packing also saves. Exactly one batch on disk afterwards shows that the bad content was
        // replaced, not added to.
        TelemetriaApp::empacota(registros(1), {});
        EXPECT_EQ(filaSalva().size(), 1u);
    }
}

TEST_F(Fila, TheStateFileTellsWhetherThePreviousRunEndedAbruptly) {
    // Only the exact text "rodando" counts as an abrupt end. The state file is not trimmed, so a
    // trailing newline already makes it something else, unlike the switch file, where space around
    // the word is ignored.
    const std::pair<std::string, int> casos[] = {
        {"rodando", 1}, {"pausado", 0}, {"fechado", 0}, {"reinicio", 0}, {"rodando\n", 0}};
    for (const auto& [estado, abrupta] : casos) {
        reinicia();
        // Every pass saves a batch with its own start facts. If the file stayed, fila()[0] would
        // be the batch of an earlier pass and show that pass's "abrupta".
        std::filesystem::remove(arquivo(TelemetriaApp::ARQUIVO_FILA));
        testsupport::TempStorage::write(arquivo(TelemetriaApp::ARQUIVO_ESTADO), estado);
        comeca();
        // The start overwrites the state with its own "rodando", so the previous run's word has to
        // be read before that.
        EXPECT_EQ(le(TelemetriaApp::ARQUIVO_ESTADO), "rodando");
        TelemetriaApp::empacota(registros(1), {});
        EXPECT_EQ(TelemetriaApp::fila()[0]["ini"]["abrupta"], abrupta) << estado;
    }
}

TEST_F(Fila, StartFactsComeInTheirOrderWithTheBaseFirst) {
    stage->setQuality("medium");
    stage->setFrameRate(30);
    comeca();
    TelemetriaApp::empacota(registros(1), {});
    auto ini = TelemetriaApp::fila()[0]["ini"];
    EXPECT_EQ(ini["login"], "demo");
    EXPECT_EQ(ini["app"], "1.0.0");
    EXPECT_EQ(ini["idioma"], "es");
    EXPECT_EQ(ini["modo"], "normal");
    // Quality and frame rate of the stage joined by "@", which is why both are set before the
    // start.
    EXPECT_EQ(ini["qual"], "medium@30");
    EXPECT_EQ(ini["compat"], "desligado");
    EXPECT_EQ(ini["motor"], 0);
    EXPECT_EQ(ini["render"], "") << "no descriptor in this package";
    EXPECT_TRUE(ini["tela"].is_string());
    EXPECT_TRUE(ini["so"].is_string());
    EXPECT_FALSE(ini.contains("entrada")) << "no scene seen yet";
}

TEST_F(Fila, FramesFillTheAccumulatorOfTheSceneAndAMinuteWithoutFramesMakesNoRecord) {
    comeca();
    // Each advance ends with one frame; the first frame only notes the time.
    for (double d : {1.0, 16.0, 40.0, 600.0}) Runtime::instance().advance(d);
    // Four advances give three intervals, 16 + 40 + 600 = 656 ms with 600 as the longest. They
    // fall in buckets 0, 2 and 6.
    ASSERT_EQ(TelemetriaApp::acumuladores().size(), 1u);
    // A reference into the live map: its checks must come before fechaMinuto, which empties the
    // accumulators.
    auto& a = TelemetriaApp::acumuladores().at("CARREGANDO|");
    EXPECT_EQ(a.q, 3);
    EXPECT_DOUBLE_EQ(a.ms, 656);
    EXPECT_DOUBLE_EQ(a.mx, 600);
    EXPECT_EQ(a.f, (std::array<int, 7>{1, 0, 1, 0, 0, 0, 1}));
    TelemetriaApp::fechaMinuto();
    ASSERT_EQ(TelemetriaApp::fila().size(), 1u);
    EXPECT_EQ(TelemetriaApp::fila()[0]["m"].size(), 1u);
    TelemetriaApp::fechaMinuto();
    EXPECT_EQ(TelemetriaApp::fila()[0]["m"].size(), 1u) << "a minute without frames adds nothing";
}

TEST_F(Fila, TwentyFiveDistinctErrorsKeepTwentyAndRepeatsCount) {
    comeca();
    // The first twenty different messages take all the places and 20 to 24 are dropped. A message
    // already held still counts its repeats, so number 0 ends at 1 + 3 = 4, while 24 finds no
    // place the second time either.
    for (int i = 0; i < 25; ++i) TelemetriaApp::erro("TypeError: " + std::to_string(i));
    for (int i = 0; i < 3; ++i) TelemetriaApp::erro("TypeError: 0");
    TelemetriaApp::erro("TypeError: 24");
    EXPECT_EQ(TelemetriaApp::errosNoMinuto(), 20u);
    // 300 code points at most, never a split character.
    TelemetriaApp::fechaMinuto();
    // The tail is three two-byte characters. Cutting at 300 code points keeps 299 letters and one
    // whole character, 301 bytes; a cut at 300 bytes would split that character.
    TelemetriaApp::erro(std::string(299, 'a') + "\xC3\xA7\xC3\xA7\xC3\xA7");
    TelemetriaApp::fechaMinuto();
    auto f = TelemetriaApp::fila();
    ASSERT_EQ(f.size(), 1u);
    // Twenty errors from the first minute and one from the second share a batch. Closing a minute
    // that had errors but no frames still moves the minute number on, hence "n" 0 and then 1.
    ASSERT_EQ(f[0]["e"].size(), 21u);
    EXPECT_EQ(f[0]["e"][0]["q"], 4);
    EXPECT_EQ(f[0]["e"][0]["c"], "CARREGANDO");
    EXPECT_EQ(f[0]["e"][0]["n"], 0);
    EXPECT_EQ(f[0]["e"][20]["m"], std::string(299, 'a') + "\xC3\xA7");
    EXPECT_EQ(f[0]["e"][20]["n"], 1);
}

TEST_F(Fila, SwitchedOffFirstWritesNothingAndSendsNothing) {
    testsupport::TempStorage::write(arquivo(TelemetriaApp::ARQUIVO_MODO), " desligada\n");
    // A portal is given here, unlike in the other tests, so that an empty portal is not the reason
    // why nothing goes out.
    comeca("http://127.0.0.1:9");
    EXPECT_FALSE(TelemetriaApp::iniciada());
    Runtime::instance().advance(TelemetriaApp::ENVIO_MS + 1000);
    EXPECT_FALSE(existe(TelemetriaApp::ARQUIVO_ESTADO));
    EXPECT_FALSE(existe(TelemetriaApp::ARQUIVO_FILA));
    EXPECT_TRUE(TelemetriaApp::fila().empty());
}

TEST_F(Fila, TheSwitchFileIsReadOnlyUpToFourKibibytes) {
    // Spaces around the word are no part of it; past 4 KiB nothing is read.
    const std::pair<std::string, bool> casos[] = {
        {std::string(4096 - 9, ' ') + "desligada", false},
        {std::string(4096 - 3, ' ') + "desligada", true},
    };
    for (const auto& [texto, ligada] : casos) {
        TelemetriaApp::reinicia();
        testsupport::TempStorage::write(arquivo(TelemetriaApp::ARQUIVO_MODO), texto);
        comeca();
        EXPECT_EQ(TelemetriaApp::iniciada(), ligada) << texto.size();
    }
}

TEST_F(Fila, SwitchedOffAtALaterStartOnlyReturnsAndTheEarlierStartGoesOn) {
    auto jogo = std::make_shared<Loader>();
    // Raises an uncaught error on the loader given to the first start. The later start gets a
    // different loader, so a count here can only come from the first start's listener.
    auto lanca = [&] {
        jogo->contentLoaderInfo()->uncaughtErrorEvents()->dispatchEvent(
            std::make_shared<UncaughtErrorEvent>(nullptr, "Error: falhou"));
    };
    comeca("", jogo);
    const std::string id = TelemetriaApp::idJogo();
    for (int i = 0; i < 4; ++i) Runtime::instance().advance(20);
    const int antes = TelemetriaApp::acumuladores().at("CARREGANDO|").q;
    EXPECT_GT(antes, 0);

    testsupport::TempStorage::write(arquivo(TelemetriaApp::ARQUIVO_MODO), "desligada");
    comeca("", std::make_shared<Loader>());
    // Nothing of this start happened: no new game start, no minute closed.
    EXPECT_TRUE(TelemetriaApp::iniciada());
    EXPECT_EQ(TelemetriaApp::idJogo(), id);
    // The frames counted so far would have made a record had the second start closed the minute,
    // so an empty queue and an unchanged q go together.
    EXPECT_TRUE(TelemetriaApp::fila().empty());
    EXPECT_EQ(TelemetriaApp::acumuladores().at("CARREGANDO|").q, antes);
    // The earlier start's listeners and timer are still in place.
    for (int i = 0; i < 4; ++i) Runtime::instance().advance(20);
    EXPECT_GT(TelemetriaApp::acumuladores().at("CARREGANDO|").q, antes) << "the frame callback";
    lanca();
    EXPECT_EQ(TelemetriaApp::errosNoMinuto(), 1u) << "the earlier start's error listener";
    NativeApplication::nativeApplication()->notifyDeactivated();
    EXPECT_EQ(le(TelemetriaApp::ARQUIVO_ESTADO), "pausado") << "the lifecycle listeners";
    NativeApplication::nativeApplication()->notifyActivated();
    Runtime::instance().advance(TelemetriaApp::MINUTO_MS + 1000);
    ASSERT_FALSE(TelemetriaApp::fila().empty()) << "the tick";
    EXPECT_EQ(TelemetriaApp::fila().back()["s"], id);

    // On again: a new game start on the same listeners, each frame counted once.
    testsupport::TempStorage::write(arquivo(TelemetriaApp::ARQUIVO_MODO), "normal");
    comeca();
    EXPECT_NE(TelemetriaApp::idJogo(), id);
    EXPECT_TRUE(TelemetriaApp::acumuladores().empty());
    for (int i = 0; i < 4; ++i) Runtime::instance().advance(20);
    // The same four advances must give the same count again. A second frame listener added by this
    // start would push it higher.
    EXPECT_EQ(TelemetriaApp::acumuladores().at("CARREGANDO|").q, antes) << "as many as at the first start";
}

TEST_F(Fila, TheCostRunIsScheduledAtTheFirstStartOnly) {
    // What decides is the first start that really begins. One that finds the switch off does not
    // use up that place, and a cost run already scheduled survives a later switch-off.
    struct Caso {
        const char* nome;
        std::vector<std::string> modos; // one per start, in order
        bool mede;
    } casos[] = {
        {"custo at the first start", {"custo"}, true},
        {"custo at a later start", {"normal", "custo"}, false},
        {"custo, then switched off", {"custo", "desligada"}, true},
        {"off first, so custo starts first", {"desligada", "custo"}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        reinicia();
        // The check is only whether the file exists, so a result left by the case before would
        // pass for this one's.
        std::filesystem::remove(arquivo(TelemetriaApp::ARQUIVO_CUSTO));
        for (const auto& modo : c.modos) {
            testsupport::TempStorage::write(arquivo(TelemetriaApp::ARQUIVO_MODO), modo);
            comeca();
            Runtime::instance().advance(1000);
        }
        // Waits the full delay after the last start, so a run wrongly scheduled by a later start
        // would also have shown up by now.
        Runtime::instance().advance(TelemetriaApp::CUSTO_ESPERA_MS + 1000);
        EXPECT_EQ(existe(TelemetriaApp::ARQUIVO_CUSTO), c.mede);
    }
}

TEST_F(Fila, TheTickClosesMinutesAndTheBackgroundClosesOneAtOnce) {
    comeca();
    for (int i = 0; i < 10; ++i) Runtime::instance().advance(20);
    // The ten short frames give the minute something to record; the tick then closes it as minute
    // 0.
    Runtime::instance().advance(TelemetriaApp::MINUTO_MS);
    ASSERT_EQ(TelemetriaApp::fila().size(), 1u);
    auto m = TelemetriaApp::fila()[0]["m"];
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]["n"], 0);
    for (int i = 0; i < 10; ++i) Runtime::instance().advance(20);
    // Going to the background closes the running minute without waiting for the tick. Its record
    // joins the first one, since the last batch still has room.
    NativeApplication::nativeApplication()->notifyDeactivated();
    EXPECT_EQ(le(TelemetriaApp::ARQUIVO_ESTADO), "pausado");
    EXPECT_EQ(TelemetriaApp::fila()[0]["m"].size(), 2u);
    // In the background frames count nothing.
    for (int i = 0; i < 10; ++i) Runtime::instance().advance(20);
    EXPECT_TRUE(TelemetriaApp::acumuladores().empty());
    NativeApplication::nativeApplication()->notifyActivated();
    EXPECT_EQ(le(TelemetriaApp::ARQUIVO_ESTADO), "rodando");
    NativeApplication::nativeApplication()->notifyExiting();
    EXPECT_EQ(le(TelemetriaApp::ARQUIVO_ESTADO), "fechado");
    // A restart may come after the exit notice, and its reason replaces "fechado". Either word
    // makes the next start report an end that was not abrupt.
    TelemetriaApp::encerra("reinicio");
    EXPECT_EQ(le(TelemetriaApp::ARQUIVO_ESTADO), "reinicio");
}

TEST_F(Fila, CostModeMeasuresTheFrameCallbackOnceAfterThirtySeconds) {
    testsupport::TempStorage::write(arquivo(TelemetriaApp::ARQUIVO_MODO), "custo");
    comeca();
    // Stops 100 ms short of the delay; the next advance ends 100 ms past it, so the run is pinned
    // to the delay from both sides.
    Runtime::instance().advance(TelemetriaApp::CUSTO_ESPERA_MS - 100);
    EXPECT_FALSE(existe(TelemetriaApp::ARQUIVO_CUSTO));
    Runtime::instance().advance(200);
    ASSERT_TRUE(existe(TelemetriaApp::ARQUIVO_CUSTO));
    auto linha = le(TelemetriaApp::ARQUIVO_CUSTO);
    // regex_match needs the whole text to fit, so the file holds this single line and nothing
    // after it, not even a newline.
    EXPECT_TRUE(
        std::regex_match(linha, std::regex(R"(200000 quadros em \d+ ms = \d+\.\d{3} microssegundos por quadro)")))
        << linha;
    // The scratch run leaves the real accumulators alone.
    for (auto& [k, a] : TelemetriaApp::acumuladores()) EXPECT_LT(a.q, 100000) << k;
}

} // namespace
