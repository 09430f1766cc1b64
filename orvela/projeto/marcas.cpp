/*
 * Translates flags and colour labels between enums, project names and catalogue words, and gives
 * one mark to a group of photographs. Catalogue metadata and measured photographs pass through one
 * helper, so both follow the same precedence between rejected and picked. Colour look-ups share
 * one table. Marking reads the current map and returns a changed copy, and the maps built here
 * hold no entry for a photograph without marks.
 */
#include "orvela/projeto/marcas.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "orvela/base/sistema/erros.hpp"

namespace orvela {

namespace {

struct NomesDoRotulo {
    RotuloCor rotulo;
    std::string_view nome;       // in projects
    std::string_view catalogo;   // as catalogues write it
    std::string_view portugues;  // as a catalogue in Portuguese may write it
};

// RotuloCor::nenhum has no row, so each look-up answers for it separately. Changing a text in the
// first column would make projects saved with the old one unreadable.
constexpr std::array<NomesDoRotulo, 5> ROTULOS{{
    {RotuloCor::vermelho, "vermelho", "Red", "vermelho"},
    {RotuloCor::amarelo, "amarelo", "Yellow", "amarelo"},
    {RotuloCor::verde, "verde", "Green", "verde"},
    {RotuloCor::azul, "azul", "Blue", "azul"},
    {RotuloCor::roxo, "roxo", "Purple", "roxo"},
}};

// Sizes are compared first because std::equal reads as many characters from b as a has. The
// unsigned char casts matter too: std::tolower is undefined for negative values other than EOF.
bool iguais_sem_caixa(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string_view nome(Bandeira bandeira) {
    switch (bandeira) {
        case Bandeira::nenhuma: return "nenhuma";
        case Bandeira::escolhida: return "escolhida";
        case Bandeira::rejeitada: return "rejeitada";
    }
    return "nenhuma";
}

std::optional<Bandeira> bandeira_de_nome(std::string_view texto) {
    // Searching through nome() keeps the spelling in one place; the match is exact, letter case
    // included.
    for (Bandeira b : {Bandeira::nenhuma, Bandeira::escolhida, Bandeira::rejeitada})
        if (nome(b) == texto) return b;
    return std::nullopt;
}

std::string_view nome(RotuloCor rotulo) {
    for (const NomesDoRotulo& r : ROTULOS)
        if (r.rotulo == rotulo) return r.nome;
    return "nenhum";
}

std::optional<RotuloCor> rotulo_de_nome(std::string_view texto) {
    // Answered before the table, which has no such row; otherwise a valid "nenhum" would be taken
    // for an unknown name.
    if (texto == "nenhum") return RotuloCor::nenhum;
    for (const NomesDoRotulo& r : ROTULOS)
        if (r.nome == texto) return r.rotulo;
    return std::nullopt;
}

std::string_view rotulo_no_catalogo(RotuloCor rotulo) {
    for (const NomesDoRotulo& r : ROTULOS)
        if (r.rotulo == rotulo) return r.catalogo;
    return "";
}

std::optional<RotuloCor> rotulo_do_catalogo(std::string_view texto) {
    for (const NomesDoRotulo& r : ROTULOS)
        if (iguais_sem_caixa(texto, r.catalogo) || iguais_sem_caixa(texto, r.portugues))
            return r.rotulo;
    return std::nullopt;
}

namespace {

MarcasFoto marcas_de(int avaliacao, bool escolhida, std::string_view rotulo) {
    MarcasFoto marcas;
    // Rejection wins over a pick: rating -1 with escolhida true gives rejeitada and, after the
    // clamp, 0 stars. Rating 4 with escolhida true gives escolhida and 4 stars.
    if (avaliacao == AVALIACAO_REJEITADA)
        marcas.bandeira = Bandeira::rejeitada;
    else if (escolhida)
        marcas.bandeira = Bandeira::escolhida;
    marcas.estrelas = std::clamp(avaliacao, 0, ESTRELAS_MAXIMAS);
    // An empty or unknown label becomes nenhum, so a catalogue's custom label never stops the
    // reading.
    marcas.rotulo = rotulo_do_catalogo(rotulo).value_or(RotuloCor::nenhum);
    return marcas;
}

}  // namespace

MarcasFoto marcas_do_catalogo(const MetadadosCatalogo& catalogo) {
    return marcas_de(catalogo.avaliacao_efetiva(), catalogo.escolhida.value_or(false),
                     catalogo.rotulo_cor.value_or(""));
}

MarcasFoto marcas_do_catalogo(const PhotoInfo& foto) {
    return marcas_de(foto.avaliacao, foto.escolhida, foto.rotulo_cor);
}

MarcasDasFotos marcas_do_catalogo(const std::vector<PhotoInfo>& fotos) {
    MarcasDasFotos marcas;
    for (const PhotoInfo& foto : fotos)
        if (const MarcasFoto m = marcas_do_catalogo(foto); !m.vazia()) marcas.emplace(foto.id, m);
    return marcas;
}

MarcasDasFotos marcar(const MarcasDasFotos& atuais, const std::vector<std::string>& ids,
                      const Marcacao& marcacao) {
    // Checked before anything else, so bad stars throw even when ids is empty.
    if (const auto* estrelas = std::get_if<Estrelas>(&marcacao);
        estrelas && (estrelas->valor < 0 || estrelas->valor > ESTRELAS_MAXIMAS))
        throw Erro(CodigoErro::valor_invalido, "Use de 0 a 5 estrelas.");
    const auto de = [&](const std::string& id) {
        const auto it = atuais.find(id);
        return it == atuais.end() ? MarcasFoto{} : it->second;
    };
    // A flag or a label every one of them has already comes off: the key says it twice.
    const bool todas_tem = std::all_of(ids.begin(), ids.end(), [&](const std::string& id) {
        // Example: with A picked and B not, giving escolhida picks both; giving it again finds
        // both picked and clears both.
        const MarcasFoto m = de(id);
        if (const auto* b = std::get_if<Bandeira>(&marcacao)) return m.bandeira == *b;
        if (const auto* r = std::get_if<RotuloCor>(&marcacao)) return m.rotulo == *r;
        return false;
    });
    MarcasDasFotos novas = atuais;
    for (const std::string& id : ids) {
        // Read from atuais, not novas, so an id listed twice gets the same result both times.
        MarcasFoto m = de(id);
        if (const auto* b = std::get_if<Bandeira>(&marcacao))
            m.bandeira = todas_tem ? Bandeira::nenhuma : *b;
        else if (const auto* r = std::get_if<RotuloCor>(&marcacao))
            m.rotulo = todas_tem ? RotuloCor::nenhum : *r;
        else
            m.estrelas = std::get<Estrelas>(marcacao).valor;
        // Dropping the entry keeps the map's rule that an unmarked photograph has none, as when 0
        // stars removes its last mark.
        if (m.vazia())
            novas.erase(id);
        else
            novas[id] = m;
    }
    return novas;
}

}  // namespace orvela
