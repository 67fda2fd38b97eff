// LauncherAndroid's part between a successful sign-in and the game start: the
// preload decision and its wiring to the downloader and the panel.
#include "launcher/LauncherAndroid.h"

#include "launcher/PainelPrecarga.h"
#include "launcher/PedidoLimitado.h"
#include "launcher/RegrasPrecarga.h"
#include "launcher/TavCacheDisco.h"
#include "launcher/TavPrecarga.h"
#include "launcher/TelaLogin.h"

#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/net/URLRequest.h"
#include "platform/util/Random.h"
#include "platform/util/Text.h"

namespace launcher {

using namespace ambrel;

void LauncherAndroid::precarga() {
    auto decisao = std::make_shared<DecisaoPrecarga>();
    _decisao = decisao;
    _precarga.reset();
    _painelPrecarga.reset();
    // Without the disk cache there is nothing to preload into.
    if (!TavCacheDisco::ativo()) {
        segue(decisao);
        return;
    }
    auto req = std::make_shared<URLRequest>(PORTAL() + "/android/precarga.json?formato=2&idioma=" + idiomaDoJogo() +
                                            "&rnd=" + numberToString(util::Random::global().random()));
    auto self = weakSelf<LauncherAndroid>();
    _listaPedidaEm = Runtime::instance().nowMs();
    // Only the first outcome counts (PedidoLimitado); a list that answers
    // after the time-out changes nothing.
    _pedidoPrecarga = PedidoLimitado::envia(
        req, LIMITE_PRECARGA_MS,
        [self, decisao](const Desfecho& d) {
        auto s = self.lock();
        if (!s || decisao->seguiu || s->_decisao != decisao) return;
        std::optional<ListaPrecarga> lista;
        if (d.tipo == Desfecho::Tipo::Resposta && d.corpo) lista = leListaPrecarga(*d.corpo);
        if (!lista || lista->assinatura == TavCacheDisco::assinaturaPrecarga()) {
            s->segue(decisao);
            return;
        }
        s->comecaPrecarga(*lista);
        },
        LIMITE_LISTA_PRECARGA);
}

void LauncherAndroid::comecaPrecarga(const ListaPrecarga& lista) {
    auto decisao = _decisao;
    if (!decisao || decisao->seguiu) return;
    decisao->assinatura = lista.assinatura;
    // The cache spares every listed file in its first eviction pass.
    auto todos = std::make_shared<Array>();
    for (const auto& item : lista.itens)
        todos->push(Value(std::make_shared<Array>(std::vector<Value>{Value(item.caminho)})));
    TavCacheDisco::gravaListaPrecarga(Value(todos));

    std::vector<ItemPrecarga> faltando;
    for (const auto& item : lista.itens)
        if (!TavCacheDisco::tem(item.caminho, item.versao)) faltando.push_back(item);
    // Nothing missing (or no screen to show the panel on): the list counts as
    // preloaded only when nothing is missing.
    if (faltando.empty() || !_tela) {
        if (faltando.empty()) TavCacheDisco::gravaAssinaturaPrecarga(lista.assinatura);
        segue(decisao);
        return;
    }

    auto baixador = std::make_shared<TavPrecarga>(PORTAL(), std::move(faltando));
    auto painel = PainelPrecarga::cria(baixador->bytesTotal() / 1048576);
    _precarga = baixador;
    _painelPrecarga = painel;
    auto eu = self<LauncherAndroid>();
    baixador->addEventListener(TavPrecarga::PROGRESSO, Function::bind(eu, &LauncherAndroid::progressoPrecarga));
    baixador->addEventListener(TavPrecarga::FIM, Function::bind(eu, &LauncherAndroid::fimPrecarga));
    painel->addEventListener(PainelPrecarga::PULAR, Function::bind(eu, &LauncherAndroid::pulaPrecarga));
    _tela->mostraAviso(painel);
    painel->atualiza(0, baixador->n(), 0, baixador->bytesTotal());
    baixador->inicia();
}

// The downloader and panel of an earlier decision report nothing: whatever
// ends a decision is the current one's.
void LauncherAndroid::progressoPrecarga(Event& e) {
    auto baixador = _precarga;
    if (!baixador || e.currentTarget() != baixador || !_painelPrecarga) return;
    _painelPrecarga->atualiza(baixador->feitos(), baixador->n(), baixador->bytesFeitos(), baixador->bytesTotal());
}

void LauncherAndroid::fimPrecarga(Event& e) {
    if (!_precarga || e.currentTarget() != _precarga || _precarga->cancelada()) return;
    terminaPrecarga(_decisao, false);
}

void LauncherAndroid::pulaPrecarga(Event& e) {
    if (!_painelPrecarga || e.currentTarget() != _painelPrecarga) return;
    terminaPrecarga(_decisao, true);
}

void LauncherAndroid::terminaPrecarga(const std::shared_ptr<DecisaoPrecarga>& decisao, bool pulou) {
    // One ending per decision: a skip during the pause after the end, a
    // second tap or a late end change nothing.
    if (!decisao || decisao->seguiu || decisao->terminando || decisao != _decisao) return;
    decisao->terminando = true;
    auto baixador = _precarga;
    auto painel = _painelPrecarga;
    if (!pulou && baixador && baixador->falhas() == 0) TavCacheDisco::gravaAssinaturaPrecarga(decisao->assinatura);
    if (pulou) {
        // What was stored stays; the signature is not stored.
        if (baixador) baixador->cancela();
        if (_tela && painel && _tela->aviso() == painel) _tela->fechaAviso();
        segue(decisao);
        return;
    }
    if (painel) painel->concluido(!baixador || baixador->falhas() > 0);
    auto self = weakSelf<LauncherAndroid>();
    _pausaPrecarga = Timer::once(PAUSA_PRECARGA_MS, [self, decisao, painel] {
        auto s = self.lock();
        if (!s) return;
        if (s->_tela && painel && s->_tela->aviso() == painel) s->_tela->fechaAviso();
        s->segue(decisao);
    });
}

void LauncherAndroid::segue(const std::shared_ptr<DecisaoPrecarga>& decisao) {
    if (!decisao || decisao->seguiu) return;
    decisao->seguiu = true;
    if (_pedidoPrecarga && decisao == _decisao) _pedidoPrecarga.reset();
    if (decisao != _decisao) return;
    baixaJogo();
}

} // namespace launcher
