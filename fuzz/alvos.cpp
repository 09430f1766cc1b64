#include "fuzz/alvos.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/metadados/metadados.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/fotos/raw_interno.hpp"
#include "orvela/motor/escolhas.hpp"
#include "orvela/projeto/projeto_interno.hpp"

namespace orvela::fuzz {

namespace {

// Decoding allocates what the header declares, up to LIMITE_PIXELS (750 MB of
// RGB); a fuzzer would spend its time in such allocations. Larger declared sizes
// are left to the size limit's own tests.
constexpr std::uint64_t PIXELS_NO_FUZZ = std::uint64_t{1} << 22;

template <typename F>
void tolerando_erros(F&& corpo) {
    try {
        corpo();
    } catch (const Erro&) {
        // the reader's documented way of refusing bytes
    }
}

}  // namespace

void decodificar(const std::uint8_t* dados, std::size_t n) {
    const std::span<const std::uint8_t> bytes(dados, n);
    tolerando_erros([&] {
        const TamanhoImagem t = ler_tamanho(bytes, "fuzz");
        if (static_cast<std::uint64_t>(t.largura) * static_cast<std::uint64_t>(t.altura) >
            PIXELS_NO_FUZZ)
            return;
        const ImagemDecodificada inteira = decodificar_bytes(bytes, "fuzz");
        (void)transpor(inteira.imagem, Transposicao::Transpor);
        (void)decodificar_bytes(bytes, "fuzz", 16);
    });
}

void tamanho(const std::uint8_t* dados, std::size_t n) {
    tolerando_erros([&] { (void)ler_tamanho(std::span<const std::uint8_t>(dados, n), "fuzz"); });
}

void raw(const std::uint8_t* dados, std::size_t n) {
    const auto [previa, orientacao] = raw::interno::extrair_previa(raw::interno::Bytes(dados, n));
    if (orientacao < 1 || orientacao > 8) __builtin_trap();
    if (previa && (previa->size() <= raw::interno::MIN_PREVIA || (*previa)[0] != 0xFF))
        __builtin_trap();
}

void exif(const std::uint8_t* dados, std::size_t n) {
    // 1..8, or another value that means no operation; never out of the tag's range.
    const int orientacao = orientacao_exif(std::span<const std::uint8_t>(dados, n));
    if (orientacao < 0 || orientacao > 8) __builtin_trap();
}

void projeto(const std::uint8_t* dados, std::size_t n) {
    tolerando_erros([&] {
        (void)ler_projeto(std::string_view(reinterpret_cast<const char*>(dados), n), "fuzz.json");
    });
}

void escolhas(const std::uint8_t* dados, std::size_t n) {
    tolerando_erros([&] {
        const EscolhasLidas lidas = ler_escolhas(dados, n, "fuzz");
        // a ticked box is always one of the proof's own
        for (const std::string& codigo : lidas.entradas)
            if (lidas.da_prova && std::find(lidas.da_prova_toda.begin(), lidas.da_prova_toda.end(),
                                            codigo) == lidas.da_prova_toda.end())
                __builtin_trap();
    });
}

void metadados(const std::uint8_t* dados, std::size_t n) {
    const auto confere = [](const MetadadosCatalogo& m) {
        if (m.avaliacao && (*m.avaliacao < AVALIACAO_REJEITADA || *m.avaliacao > AVALIACAO_MAXIMA))
            __builtin_trap();
    };
    confere(ler_metadados_imagem(dados, n));
    const std::string_view texto(reinterpret_cast<const char*>(dados), n);
    confere(ler_metadados_xmp(texto));
    tolerando_erros([&] {
        // a merged packet reads back with the label it was given
        const std::string marcado = marcar_no_xmp(
            texto, {.rotulo_cor = "Green", .palavras_chave = {"Escolhida"}}, "fuzz.xmp");
        if (ler_metadados_xmp(marcado).rotulo_cor != "Green") __builtin_trap();
    });
}

Alvo alvo(std::string_view nome) {
    if (nome == "decodificar") return decodificar;
    if (nome == "tamanho") return tamanho;
    if (nome == "raw") return raw;
    if (nome == "exif") return exif;
    if (nome == "projeto") return projeto;
    if (nome == "escolhas") return escolhas;
    if (nome == "metadados") return metadados;
    return nullptr;
}

}  // namespace orvela::fuzz
