/*
 * Translates Portuguese texts through a table and wraps Arabic ones for their fields. One shared
 * state holds the table and the current language; inicia fills it, and before that texts come back
 * unchanged. A lookup tries the normalised text first, then the same text with its numbers taken
 * out, and falls back to the text it was given. poe is the last step, once a text is ready for its
 * field.
 */
#include "launcher/Idiomas.h"

#include "launcher/Armazem.h"
#include "launcher/PassoGuardado.h"

#include "platform/display/TextField.h"
#include "platform/util/Json.h"

#include <functional>

namespace launcher {

namespace {

struct Estado {
    std::string codigo = "pt";
    nlohmann::json d = nlohmann::json::object();
    bool iniciado = false;
    std::shared_ptr<ambrel::TextField> medidor;
};

Estado& est() {
    static Estado e;
    return e;
}

// Position of a language inside a table entry. Portuguese has none, because its texts are the
// keys. A new language has to be added here, in valido and in OPCOES.
int indiceDe(const std::string& codigo) {
    if (codigo == "es") return 0;
    if (codigo == "en") return 1;
    if (codigo == "tr") return 2;
    if (codigo == "ar") return 3;
    return -1;
}

bool ehEspaco(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool temArabe(const std::string& s) {
    // U+0600..U+06FF is encoded as D8 80 .. DB BF.
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        auto n = static_cast<unsigned char>(s[i + 1]);
        // The second byte of a two-byte character lies in 80..BF, so it cannot pass for a first
        // byte in D8..DB.
        if (c >= 0xD8 && c <= 0xDB && n >= 0x80 && n <= 0xBF) return true;
    }
    return false;
}

} // namespace

const std::vector<Idiomas::Opcao>& Idiomas::OPCOES() {
    static const std::vector<Opcao> o = {
        {"pt", "PT-BR"}, {"es", "Español"}, {"en", "English"}, {"tr", "Türkçe"}, {"ar", "العربية"},
    };
    return o;
}

void Idiomas::inicia() {
    auto& e = est();
    if (e.iniciado) return;
    // Set before reading, so a failed read is not tried again at the next call.
    e.iniciado = true;
    // Without a readable table the launcher stays in Portuguese.
    tentaPasso("reading the interface languages", [&] {
        auto texto = Armazem::lePacote("assets/idiomas.json");
        if (!texto) return;
        auto tabela = ambrel::util::Json::parse(*texto);
        if (!tabela || !tabela->is_object()) return;
        e.d = std::move(*tabela);
        auto guardado = Armazem::leTexto("launcher_idioma", "codigo");
        if (guardado && valido(*guardado)) e.codigo = *guardado;
    });
}

bool Idiomas::valido(const std::string& c) { return c == "pt" || c == "es" || c == "en" || c == "tr" || c == "ar"; }

const std::string& Idiomas::codigo() { return est().codigo; }

void Idiomas::escolher(const std::string& c) {
    est().codigo = valido(c) ? c : "pt";
    // When it cannot be kept, the choice still holds for this run.
    tentaPasso("saving the interface language", [] { Armazem::gravaTexto("launcher_idioma", "codigo", est().codigo); });
}

std::string Idiomas::chave(const std::string& texto) {
    std::string out;
    bool espaco = false;
    for (char ch : texto) {
        if (ehEspaco(static_cast<unsigned char>(ch))) {
            espaco = true;
            continue;
        }
        // A space is written when the next visible character arrives, which drops white space at
        // the end; the test for empty output drops it at the start. "  Voltar \n ao jogo " becomes
        // "Voltar ao jogo".
        if (espaco && !out.empty()) out += ' ';
        espaco = false;
        out += ch;
    }
    return out;
}

std::pair<std::string, std::vector<std::string>> Idiomas::chaveNumerada(const std::string& k) {
    std::string out;
    std::vector<std::string> runs;
    for (std::size_t i = 0; i < k.size();) {
        if (k[i] >= '0' && k[i] <= '9') {
            std::size_t j = i;
            while (j < k.size() && k[j] >= '0' && k[j] <= '9') ++j;
            // "Sala 12 de 40" becomes "Sala {0} de {1}" with the runs "12" and "40", so one entry
            // serves every number. The runs stay text, which keeps leading zeros.
            out += "{" + std::to_string(runs.size()) + "}";
            runs.push_back(k.substr(i, j - i));
            i = j;
        } else {
            out += k[i++];
        }
    }
    return {out, runs};
}

std::string Idiomas::preenche(std::string texto, const std::vector<std::string>& valores) {
    // Placeholders are replaced in one pass, so a value that itself looks
    // like "{1}" is never filled again.
    std::string out;
    for (std::size_t i = 0; i < texto.size();) {
        if (texto[i] == '{') {
            std::size_t j = i + 1;
            while (j < texto.size() && texto[j] >= '0' && texto[j] <= '9') ++j;
            // A placeholder is a brace pair around one to nine digits; that limit keeps the number
            // within what stoul can return. Anything else, or an index without a value, is copied
            // as it stands: "{0} de {1}" with the one value "7" gives "7 de {1}".
            if (j > i + 1 && j < texto.size() && texto[j] == '}' && j - i - 1 <= 9) {
                std::size_t n = std::stoul(texto.substr(i + 1, j - i - 1));
                if (n < valores.size()) {
                    out += valores[n];
                    i = j + 1;
                    continue;
                }
            }
        }
        out += texto[i++];
    }
    return out;
}

std::string Idiomas::t(const std::string& texto) {
    auto& e = est();
    if (texto.empty() || e.codigo == "pt") return texto;
    int idx = indiceDe(e.codigo);
    if (idx < 0) return texto;
    auto traducao = [&](const nlohmann::json& entrada) -> std::string {
        // An entry too short for this language counts as untranslated.
        if (!entrada.is_array() || static_cast<int>(entrada.size()) <= idx) return {};
        auto& v = entrada[static_cast<std::size_t>(idx)];
        return v.is_string() ? v.get<std::string>() : std::string();
    };
    auto k1 = chave(texto);
    // The exact text goes first, so an entry written with its own digits wins over the numbered
    // form. Once such an entry is found, the numbered form is not tried, even if the translation
    // is empty.
    if (auto it = e.d.find(k1); it != e.d.end()) {
        auto s = traducao(*it);
        return s.empty() ? texto : s;
    }
    auto [k2, runs] = chaveNumerada(k1);
    if (!runs.empty()) {
        if (auto it = e.d.find(k2); it != e.d.end()) {
            auto s = traducao(*it);
            // The numbers go back by index, so a translation may place {1} before {0}.
            if (!s.empty()) return preenche(s, runs);
        }
    }
    return texto;
}

std::string Idiomas::f(const std::string& texto, const std::vector<std::string>& valores) {
    // The values go in after the lookup: the key holds the placeholders, and the values are not
    // translated.
    return preenche(t(texto), valores);
}

std::string Idiomas::reparte(const std::string& texto, double largura,
                             const std::function<double(const std::string&)>& mede) {
    std::vector<std::string> linhas;
    std::string atual;
    std::vector<std::string> entrada;
    {
        std::string l;
        for (std::size_t i = 0; i < texto.size(); ++i) {
            char c = texto[i];
            if (c == '\r' || c == '\n') {
                entrada.push_back(l);
                l.clear();
                // A "\r\n" pair is one line break, not two.
                if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
            } else {
                l += c;
            }
        }
        entrada.push_back(l);
    }
    for (auto& linha : entrada) {
        std::string cur;
        std::size_t p = 0;
        for (;;) {
            auto q = linha.find(' ', p);
            std::string palavra = linha.substr(p, q == std::string::npos ? std::string::npos : q - p);
            std::string candidato = cur.empty() ? palavra : cur + " " + palavra;
            // A word wider than the limit stays whole on its own line, because a break needs
            // something before it. With a limit of 10 and one unit per character, "aaa bbbb cc
            // dddd" breaks before "cc", where the line would reach 11.
            if (!cur.empty() && mede(candidato) > largura) {
                linhas.push_back(cur);
                cur = palavra;
            } else {
                cur = candidato;
            }
            if (q == std::string::npos) break;
            p = q + 1;
        }
        // Pushed even when empty, so blank lines in the input survive.
        linhas.push_back(cur);
    }
    std::string out;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (i) out += '\n';
        out += linhas[i];
    }
    return out;
}

void Idiomas::poe(ambrel::TextField& campo, const std::string& texto) {
    // The text has to be in the field before its format is read below, and this is already the
    // final result for texts that need no wrapping.
    campo.setText(texto);
    if (est().codigo != "ar" || !campo.wordWrap() || texto.empty() || !temArabe(texto)) return;
    auto& e = est();
    if (!e.medidor) {
        e.medidor = std::make_shared<ambrel::TextField>();
        e.medidor->setWordWrap(false);
        e.medidor->setMultiline(false);
    }
    // The measuring field takes the format of the first character, so a text with mixed formats is
    // measured as if it were all like its start.
    e.medidor->setDefaultTextFormat(campo.getTextFormat(0, 1));
    // Lines are wrapped 8 units short of the field, 472 for a width of 480, so that the field's
    // own word wrap does not break them again.
    double largura = campo.width() - 8;
    auto mede = [&](const std::string& s) {
        e.medidor->setText(s);
        return e.medidor->textWidth();
    };
    campo.setText(reparte(texto, largura, mede));
}

// Replaces the table alone. If inicia has not run yet, a later call can still load the packaged
// table over this one.
void Idiomas::usaTabela(nlohmann::json tabela) { est().d = std::move(tabela); }

// The stored choice is not erased, so the next inicia can bring it back. The measuring field may
// stay, as poe sets its format at each use.
void Idiomas::redefine() {
    auto& e = est();
    e.codigo = "pt";
    e.d = nlohmann::json::object();
    e.iniciado = false;
}

} // namespace launcher
