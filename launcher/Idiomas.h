#pragma once
// The launcher's interface languages. Portuguese texts are the keys of the
// packaged table "app:/assets/idiomas.json"; each entry holds the Spanish,
// English, Turkish and Arabic texts. The choice is kept in the store
// "launcher_idioma".
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace ambrel {
class TextField;
}

namespace launcher {

class Idiomas {
public:
    struct Opcao {
        const char* codigo;
        const char* nome;
    };
    static const std::vector<Opcao>& OPCOES();

    // Reads the table and the stored choice, once per run.
    static void inicia();
    static bool valido(const std::string& codigo);
    static const std::string& codigo();
    // Makes the code current (an invalid code becomes "pt") and stores it.
    static void escolher(const std::string& codigo);
    static std::string t(const std::string& texto);
    static std::string f(const std::string& texto, const std::vector<std::string>& valores);
    // Sets a field's text, re-wrapped line by line for Arabic.
    static void poe(ambrel::TextField& campo, const std::string& texto);

    // --- building blocks, public for tests ---
    // Runs of white space become one space; no white space at either end.
    static std::string chave(const std::string& texto);
    // Digit runs replaced by "{0}", "{1}", ...; the runs in order.
    static std::pair<std::string, std::vector<std::string>> chaveNumerada(const std::string& chave);
    static void usaTabela(nlohmann::json tabela); // replaces the table (tests)
    static void redefine();                       // back to the state before inicia (tests)
    // Greedy re-wrap of one text for a measured line width.
    static std::string reparte(const std::string& texto, double largura,
                               const std::function<double(const std::string&)>& mede);

private:
    static std::string preenche(std::string texto, const std::vector<std::string>& valores);
};

} // namespace launcher
