/*
 * Checks a cover style's name, sends a list of photographs to the renderer of the chosen style,
 * and builds the mosaic cover. The mosaic path clones the photographs and collects their codes,
 * then paints a background canvas, lays the mosaic over its top band and turns each cut photograph
 * into a warning. The curves path only requires the identity data and hands everything on. No
 * state is kept between calls.
 */
#include "orvela/capas/capas.hpp"
#include "orvela/capas/capas_interno.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/capas/capa_curvas.hpp"
#include "orvela/capas/mosaico.hpp"

namespace orvela {

EstiloCapa validate_cover_style(std::string_view estilo) {
    const auto valido = estilo_de_nome(estilo);
    if (!valido)
        throw Erro(CodigoErro::valor_invalido,
                   "Estilo de capa inválido. Use classica, mosaico ou curvas_editoriais.");
    return *valido;
}

// ---- measures of a cover photograph ----

double medida_ou_padrao(const std::optional<double>& valor) {
    // Presence alone is not enough: a NaN carried into a score would make its comparisons
    // meaningless.
    return valor && std::isfinite(*valor) ? *valor : 0.5;
}

std::optional<int> grupo_de(const CoverPhoto& foto) {
    // The optional is nested, so an absent entry and a present but empty one both come out as
    // nullopt.
    return foto.similarity_group ? *foto.similarity_group : std::nullopt;
}

// ---- dispatch ----

Capa gerar(EstiloCapa estilo, const std::vector<CoverPhoto>& itens, int largura, int altura,
           const Paleta& paleta, const std::optional<IdentityData>& identidade,
           std::int64_t semente) {
    if (estilo == EstiloCapa::mosaico) {
        // Thumbnails are small; the copies are released as soon as the mosaic is made.
        std::vector<Imagem> imagens;
        std::vector<std::string> codigos;
        imagens.reserve(itens.size());
        for (const CoverPhoto& foto : itens) {
            if (foto.image == nullptr)
                throw Erro(CodigoErro::valor_invalido, "A imagem deve ser válida e não vazia.");
            imagens.push_back(foto.image->clonar());
            // Pushed in step with the image, so that codigos[i] names imagens[i] when a warning is
            // built.
            codigos.push_back(foto.codigo_exibido());
        }
        // The `{}` is the rostos argument: no face boxes are passed down from here.
        return gerar_mosaico_editorial(imagens, largura, altura, paleta, FAIXA_MOSAICO, {},
                                       codigos);
    }
    if (!identidade)
        throw Erro(CodigoErro::valor_invalido,
                   "A capa curvas_editoriais exige os dados de identidade.");
    return gerar_curvas_editoriais(itens, largura, altura, paleta, *identidade, semente);
}

Imagem tela_de_fundo(int largura, int altura, const Paleta& paleta) {
    Imagem tela(largura, altura, Canais::RGB);
    const auto cor = paleta.fundo_rgb();
    for (int y = 0; y < altura; ++y) {
        std::uint8_t* p = tela.linha(y);
        for (int x = 0; x < largura; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(cor[0]);
            p[1] = static_cast<std::uint8_t>(cor[1]);
            p[2] = static_cast<std::uint8_t>(cor[2]);
        }
    }
    return tela;
}

// ---- mosaic ----

int altura_faixa_mosaico(int altura, double faixa) {
    // A NaN would pass through std::clamp, and converting it to int is undefined.
    if (!std::isfinite(faixa)) faixa = FAIXA_MOSAICO;
    // For a height of 1000, a share of 0.5 gives 500, 0.9 is capped at 660 and 0 still gives 1
    // row. The inner max keeps the clamp's bounds in order when the height is zero or negative.
    return std::clamp(
        static_cast<int>(std::nearbyint(altura * std::clamp(faixa, 0.0, FAIXA_MOSAICO))), 1,
        std::max(1, altura));
}

Capa gerar_mosaico_editorial(std::span<const Imagem> itens, int largura, int altura,
                             const Paleta& paleta, double faixa_pedida,
                             std::span<const std::vector<FaceBox>> rostos,
                             std::span<const std::string> codigos) {
    if (largura <= 0 || altura <= 0)
        throw Erro(CodigoErro::valor_invalido, "A capa exige largura e altura positivas.");
    for (const Imagem& item : itens)
        if (item.vazia())
            throw Erro(CodigoErro::valor_invalido, "A imagem deve ser válida e não vazia.");
    const int faixa = altura_faixa_mosaico(altura, faixa_pedida);

    Imagem tela = tela_de_fundo(largura, altura, paleta);
    std::vector<CoverWarning> avisos;
    if (!itens.empty()) {
        std::vector<std::size_t> cortadas;
        const Imagem mosaico = montar_mosaico(itens, largura, faixa, paleta, 3, rostos, &cortadas);
        // `cortadas` holds zero-based image indexes; index 2 without a code is named "foto 3".
        for (const std::size_t i : cortadas)
            avisos.push_back(aviso_rosto_em_area_de_risco(
                i < codigos.size() ? codigos[i] : "foto " + std::to_string(i + 1)));
        // Both minimums keep the copy inside the smaller of canvas and mosaic, at 3 bytes per RGB
        // pixel; rows below the band keep the background.
        for (int y = 0; y < std::min(faixa, mosaico.altura()); ++y)
            std::memcpy(tela.linha(y), mosaico.linha(y),
                        static_cast<std::size_t>(std::min(largura, mosaico.largura())) * 3);
    }
    // The id list stays empty because this function receives bare images, not photograph ids.
    return Capa{
        .imagem = std::move(tela),
        .ancora = ANCORA_MOSAICO,
        .identity_embedded = false,
        .warnings = std::move(avisos),
        .used_photo_ids = {},
    };
}

}  // namespace orvela
