/*
 * Fills in and reads a project's configuration. Building a Config checks the book format, and
 * com_padroes goes through that same constructor, so a completed copy is checked again. The
 * remaining functions derive cover texts and point sizes from the bare fields when asked, leaving
 * the stored values as they are.
 */
#include "orvela/projeto/config.hpp"
#include "orvela/projeto/config_interno.hpp"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/texto/texto.hpp"

namespace orvela {

namespace fs = std::filesystem;

namespace {

bool e_separador(char c) { return c == '/' || c == '\\'; }

// The folder without trailing separators, made absolute and normalised. A path
// made only of separators is the root itself, never the current folder.
fs::path pasta_absoluta(const std::string& pasta) {
    std::string sem_barras = pasta;
    while (!sem_barras.empty() && e_separador(sem_barras.back())) sem_barras.pop_back();
    // Stripping turns "/" or "///" into an empty text, which the next line would take for the
    // current folder; one separator is put back to keep it the root.
    if (sem_barras.empty() && !pasta.empty()) sem_barras.push_back('/');
    fs::path absoluto = sem_barras.empty() ? fs::current_path() : fs::absolute(sem_barras);
    // Text such as "/a/b/.." normalises to "/a/", whose filename is empty; the trimming below
    // gives "/a", and its size test spares the root.
    std::string normal = absoluto.lexically_normal().string();
    // lexically_normal keeps a separator after a final "." or ".."
    while (normal.size() > 1 && e_separador(normal.back())) normal.pop_back();
    return fs::path(normal);
}

void aplicar_regras_de_construcao(const ConfigCampos& campos) {
    if (!formato_valido(campos.formato))
        throw Erro(CodigoErro::valor_invalido,
                   "Formato do livro inválido: " + nome(campos.formato) + ". Use " +
                       formatos_aceitos() + ".");
}

}  // namespace

std::string data_de_hoje() {
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    char texto[16];
    std::strftime(texto, sizeof texto, "%d.%m.%Y", &local);
    return texto;
}

Config::Config(ConfigCampos campos) : ConfigCampos(std::move(campos)) {
    aplicar_regras_de_construcao(*this);
}

Config Config::com_padroes() const {
    ConfigCampos campos = *this;

    const fs::path pasta = pasta_absoluta(this->pasta);
    std::string nome = pasta.filename().string();
    // The root has no filename, so its whole path serves as the name.
    if (nome.empty()) nome = pasta.string();

    campos.pasta = pasta.string();
    campos.titulo = aparado(titulo);
    if (campos.titulo.empty()) campos.titulo = nome;
    campos.subtitulo = aparado(subtitulo);
    if (campos.subtitulo.empty()) campos.subtitulo = data_de_hoje();
    campos.saida = aparado(saida);
    if (campos.saida.empty()) campos.saida = (pasta / (nome + " - provas.pdf")).string();
    return Config(std::move(campos));
}

std::string nota_da_prova(const ConfigCampos& config, bool caixas) {
    // The default is recognised by comparing texts, so the same words typed by hand are replaced
    // too.
    if (caixas && config.nota_capa == ConfigCampos{}.nota_capa)
        return "MARQUE AS CAIXAS DAS FAVORITAS AO LADO DOS CÓDIGOS E DEVOLVA ESTE PDF";
    return config.nota_capa;
}

std::string chamada_da_prova(const ConfigCampos& config) {
    if (config.pacote <= 0 || config.chamada != ConfigCampos{}.chamada) return config.chamada;
    return "Escolha até " + std::to_string(config.pacote) +
           (config.pacote == 1 ? " foto" : " fotos");
}

double sangria_em_pontos(const ConfigCampos& config) {
    if (!(config.sangria_mm > 0.0)) return 0.0;  // not-a-number too
    // At 25.4 mm and 72 points to the inch, 3 mm gives about 8.5 points; 9 mm is first cut to 5,
    // giving about 14.17.
    return std::min(config.sangria_mm, SANGRIA_MAXIMA_MM) / 25.4 * 72.0;
}

double medianiz_em_pontos(const ConfigCampos& config) {
    if (!(config.medianiz_mm > 0.0)) return 0.0;  // not-a-number too
    return std::min(config.medianiz_mm, MEDIANIZ_MAXIMA_MM) * PONTOS_POR_MM;
}

}  // namespace orvela
