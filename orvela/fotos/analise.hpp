#pragma once
// Local visual measurements of a session's photographs (sharpness, exposure, edge
// density, quality) and similarity groups of near-duplicates. Unreadable files
// become failures; the others are measured.
#include <array>
#include <bitset>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orvela/base/imagem/imagem.hpp"
#include "orvela/base/sistema/progresso.hpp"
#include "orvela/fotos/captura.hpp"
#include "orvela/fotos/catalogo.hpp"
#include "orvela/fotos/foto_medida.hpp"
#include "orvela/fotos/imagens.hpp"

namespace orvela {

struct AnalysisResult {
    std::vector<PhotoInfo> photos;  // measured photographs, in index order
    std::vector<Falha> failures;
    bool operator==(const AnalysisResult&) const = default;
};

// Progress of the analysis: photographs handled so far, of how many, and the label
// of the one just handled.
using ProgressoAnalise = std::function<void(int feitas, int total, const std::string& rotulo)>;

// Longest side of the image every measurement works on.
inline constexpr int LADO_ANALISE = 512;

// The raw numbers of one photograph, before normalisation over the session.
struct Medidas {
    int width = 0;
    int height = 0;
    double nitidez_bruta = 0.0;
    double exposicao = 0.0;
    double densidade_bruta = 0.0;
    std::bitset<768> hash;
    std::array<double, 3> cor_media{};
    bool operator==(const Medidas&) const = default;
};

// Measures one reduced, upright RGB image.
Medidas medir(const Imagem& rgb);

// One file measured exactly as the analysis measures it (the same reduced decode,
// so the same upright width and height), through `caches` when given: a file
// measured before and unchanged since is not decoded again. Nothing when it
// cannot be read.
std::optional<Medidas> medir_foto(const Foto& foto, CachesFotos* caches = nullptr);

// Each capture is measured through the first of its files that can be read (see
// ler_captura); the files left out are failures.
// Photographs are decoded and measured on the pool (base/paralelo.hpp); results,
// failures and progress reports come back on the calling thread in index order,
// exactly as a single-threaded run gives them.
// With `caches`, a file measured before and unchanged since is not decoded again,
// and the reduced decodes are kept there while it keeps decodes.
// The index is the place in `ordem` (ordenar_fotos); each photograph's rating is
// its capture's `catalogo`.
AnalysisResult analisar_fotos(const std::vector<Foto>& fotos, const Cancelar& cancelar = {},
                              const ProgressoAnalise& progresso = {}, CachesFotos* caches = nullptr,
                              OrdemFotos ordem = OrdemFotos::nome);

}  // namespace orvela
