/*
 * Composes the classic cover: a white canvas with a photograph band, plus a title and a studio
 * name returned as positioned text. The layout is derived from the page size; the texts are fitted
 * to it first, then the photograph is cropped around its faces and resampled into the band.
 * Choosing a photograph runs the same crop and head checks on reduced pictures, so the choice and
 * the final cover follow the same rules. Faces and focus points are normalized to the photograph,
 * while crop boxes are in source pixels.
 */
#include "orvela/capas/capa_classica.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/reamostragem.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/numeros.hpp"
#include "orvela/base/sistema/recursos.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/paginas/tema.hpp"
#include "orvela/plano/pesos_capa.hpp"

namespace orvela {

namespace {

// A NaN would pass through std::clamp unchanged, so it is caught first. Infinities take the
// fallback too, not the nearest limit.
double limitar_ou(double valor, double minimo, double maximo, double se_invalido) {
    if (!std::isfinite(valor)) return se_invalido;
    return std::clamp(valor, minimo, maximo);
}

std::filesystem::path arquivo_fonte_titulo() {
    return caminho(std::filesystem::path(std::string(ARQUIVO_FONTE_TITULO)));
}

FonteRaster abrir_fonte_titulo(int tamanho_px) {
    const auto arquivo = arquivo_fonte_titulo();
    std::error_code erro;
    if (!std::filesystem::is_regular_file(arquivo, erro))
        throw Erro(CodigoErro::arquivo_ilegivel, "Arquivo não encontrado: " + arquivo.string());
    auto fonte = FonteRaster::abrir(arquivo, tamanho_px);
    if (!fonte)
        throw Erro(CodigoErro::arquivo_ilegivel,
                   "Não foi possível ler a fonte do título: " + arquivo.string());
    return std::move(*fonte);
}

// The title font at each size it is asked for, opened once.
class FontesTitulo {
public:
    // References handed out stay valid while other sizes are added, because std::map does not move
    // its nodes. A font that fails to open throws before anything is inserted.
    const FonteRaster& em(int tamanho) {
        auto it = fontes_.find(tamanho);
        if (it == fontes_.end()) it = fontes_.emplace(tamanho, abrir_fonte_titulo(tamanho)).first;
        return it->second;
    }

private:
    std::map<int, FonteRaster> fontes_;
};

// Room for a title of two lines: from the title field's top down to a little above
// the studio's field.
int altura_para_titulo(const ClassicLayout& layout, double escala) {
    // With the title at y = 122, the studio at y = 282 and a scale of 2, the room is 282 - 122 -
    // 12 = 148 pixels.
    return layout.studio.y - layout.title.y - std::max(1, arredondar(6 * escala));
}

// Builds the rule the title is fitted by: candidate sizes, field width, a way to measure a line
// and a height test. The measuring function shares ownership of the fonts, so the rule can outlive
// its caller and the caller can reuse the fonts already opened.
RegraTitulo regra_titulo(const ClassicLayout& layout, double escala,
                         const std::shared_ptr<FontesTitulo>& fontes) {
    RegraTitulo regra;
    for (int t : tamanhos_titulo_classico(escala)) regra.tamanhos.push_back(t);
    regra.largura = layout.title.width;
    // Compares ink width, not pen advance, which matches how the title lines are centred later.
    regra.medir = [fontes](std::string_view linha, double tamanho) {
        return static_cast<double>(fontes->em(static_cast<int>(tamanho)).medir(linha).largura());
    };
    const int disponivel = altura_para_titulo(layout, escala);
    // One line is accepted whatever its height. More lines need one step per extra line plus one
    // full size: two lines at size 40 need 40 times the step, plus 40.
    regra.cabe_altura = [disponivel](int linhas, double tamanho) {
        return linhas == 1 || (linhas - 1) * PASSO_LINHAS_TITULO * tamanho + tamanho <= disponivel;
    };
    return regra;
}

}  // namespace

namespace {

int tamanho_estudio_classico(double escala) { return std::max(1, arredondar(10 * escala)); }

}  // namespace

// The shorter side sets the scale, so a 3000 x 2000 page and a 2000 x 3000 page get the same type
// size.
double escala_tipo_classica(int width, int height) {
    return static_cast<double>(std::min(width, height)) / ALTURA_PROJETO;
}

namespace {

// Hands over the same width test that failed, so the refusal judges any text by the measure used
// for the cover. Being noreturn, it relies on recusar_texto_da_capa throwing.
[[noreturn]] void recusar_estudio(const FonteRaster& fonte, std::string_view estudio,
                                  const ClassicLayout& layout) {
    const double tracking = TRACKING_ESTUDIO * fonte.tamanho();
    recusar_texto_da_capa(CampoDaCapa::estudio, estudio, [&](std::string_view e) {
        return largura_com_tracking(fonte, e, tracking) <= layout.studio.width;
    });
}

}  // namespace

// Applies the same size, tracking and width limit as render_classic_cover, so a studio name can be
// refused before a cover is built. An empty name returns before any font is looked for.
void exigir_estudio_classico(std::string_view studio, int width, int height,
                             const std::optional<LocaisFonteEstudio>& locais) {
    if (studio.empty()) return;
    const ClassicLayout layout = layout_classico(width, height);
    const FonteRaster fonte =
        abrir_fonte_estudio(tamanho_estudio_classico(escala_tipo_classica(width, height)),
                            locais ? *locais : locais_fonte_estudio());
    if (largura_com_tracking(fonte, studio, TRACKING_ESTUDIO * fonte.tamanho()) >
        layout.studio.width)
        recusar_estudio(fonte, studio, layout);
}

RegraTitulo regra_titulo_classica(int width, int height) {
    return regra_titulo(layout_classico(width, height), escala_tipo_classica(width, height),
                        std::make_shared<FontesTitulo>());
}

// The fields are fixed fractions of the page, each rounded on its own. On a 1000 x 2000 page the
// title starts at y = 122, the studio at 282 and the photograph at 374; the photograph is 1458
// high and ends at 1832, which leaves a margin of 168.
ClassicLayout layout_classico(int width, int height) {
    if (width <= 0 || height <= 0)
        throw Erro(CodigoErro::valor_invalido, "A capa clássica exige dimensões positivas.");
    const double w = width, h = height;
    const auto r = [](double v) { return arredondar(v); };
    return ClassicLayout{
        .title = {r(0.08 * w), r(0.061 * h), r(0.84 * w), r(0.061 * h)},
        .studio = {r(0.08 * w), r(0.141 * h), r(0.84 * w), r(0.03 * h)},
        .photo = {r(0.08 * w), r(0.187 * h), r(0.84 * w), r(0.729 * h)},
    };
}

// Selection defaults to this size and rendering uses it directly, so both judge a crop against the
// same band shape.
std::pair<int, int> classic_photo_target(int width, int height) {
    const PixelRect foto = layout_classico(width, height).photo;
    return {foto.width, foto.height};
}

namespace {

// The largest box of the band's shape inside the photograph (zoom 1.0), at the origin.
Retangulo caixa_inteira(std::pair<int, int> source, std::pair<int, int> target) {
    // The dimension in excess is cut and the other kept whole: a 3000 x 2000 source for a square
    // band gives 2000 x 2000.
    const double sw = source.first, sh = source.second, tw = target.first, th = target.second;
    if (sw / sh >= tw / th) return {0, 0, sh * tw / th, sh};
    return {0, 0, sw, sw * th / tw};
}

}  // namespace

// Gives a box with the band's proportions, centred on the focus as far as the photograph's edges
// allow. The result stays fractional; the resampling maps it onto whole pixels.
Retangulo crop_box(std::pair<int, int> source, std::pair<int, int> target,
                   const ClassicCrop& crop) {
    const auto [sw_i, sh_i] = source;
    const auto [tw_i, th_i] = target;
    if (sw_i <= 0 || sh_i <= 0 || tw_i <= 0 || th_i <= 0)
        throw Erro(CodigoErro::valor_invalido, "O recorte da capa exige dimensões positivas.");
    if (crop.mode != MODO_AUTOMATICO && crop.mode != MODO_MANUAL)
        throw Erro(CodigoErro::valor_invalido, "Enquadramento da capa inválido.");

    // Converted to double so that the ratios below are not integer divisions.
    const double sw = sw_i, sh = sh_i, tw = tw_i, th = th_i;
    double base_w = sw, base_h = sh;
    if (sw / sh >= tw / th)
        base_w = sh * tw / th;
    else
        base_h = sw * th / tw;

    // Zoom shrinks the box: a 2000 x 2000 base at zoom 2 becomes 1000 x 1000. A non-finite zoom
    // counts as 1.0 and a non-finite focus as the centre.
    const double zoom = limitar_ou(crop.zoom, ZOOM_MINIMO, ZOOM_MAXIMO, 1.0);
    const double w = base_w / zoom, h = base_h / zoom;
    const double fx = limitar_ou(crop.focus_x, 0.0, 1.0, 0.5) * sw;
    const double fy = limitar_ou(crop.focus_y, 0.0, 1.0, 0.5) * sh;
    // The box is pushed back inside when the focus is near an edge: with a source 3000 wide, a box
    // of 1000 and a focus of 0.9, the left edge would be 2200 and is held at 2000.
    const double left = std::min(sw - w, std::max(0.0, fx - w / 2));
    const double top = std::min(sh - h, std::max(0.0, fy - h / 2));
    return {left, top, left + w, top + h};
}

// In automatic mode with faces, the focus moves to the weighted centre of the group, the zoom is
// relaxed if the heads need it, and the box slides to hold them. In other cases the requested crop
// is applied as it stands. Both paths go through crop_box, which validates the sizes and the mode.
Retangulo resolve_classic_crop_box(std::pair<int, int> source, std::pair<int, int> target,
                                   const ClassicCrop& requested,
                                   const std::vector<FaceBox>& faces) {
    const std::vector<FaceBox> grupo =
        requested.mode == MODO_AUTOMATICO ? rostos_do_grupo(faces) : std::vector<FaceBox>{};
    if (grupo.empty()) return crop_box(source, target, requested);

    ClassicCrop efetivo = requested;
    double soma = 0.0, cx = 0.0, cy = 0.0;
    for (const FaceBox& f : grupo) {
        // Larger and more certain faces pull harder: weights of 0.04 at x = 0.25 and 0.01 at x =
        // 0.75 give a focus of 0.35. The floor keeps the sum above zero when a face has no area or
        // confidence, so the division below stays defined.
        const double peso = std::max(f.width() * f.height() * f.confidence(), 1e-12);
        const auto [x, y] = f.center();
        soma += peso;
        cx += x * peso;
        cy += y * peso;
    }
    efetivo.focus_x = cx / soma;
    efetivo.focus_y = cy / soma;

    // The heads, in source pixels. A box too small for them at the requested zoom
    // zooms out as far as it must (down to 1.0, the largest box of the band's
    // shape); then it slides as little as it can to hold them.
    const double sw = source.first, sh = source.second;
    const Retangulo u = uniao(cabecas_do_grupo(grupo));
    const Retangulo cabecas{u.x0 * sw, u.y0 * sh, u.x1 * sw, u.y1 * sh};
    Retangulo caixa = crop_box(source, target, efetivo);
    // The zoom is read back from the box instead of the request, because crop_box may have limited
    // or replaced the requested value.
    const double zoom = caixa_inteira(source, target).largura() / caixa.largura();
    // The largest zoom at which the heads fit in both directions: a 2000 x 2000 box and heads of
    // 1250 x 800 give min(1.6, 2.5) = 1.6, so a requested zoom of 2 drops to 1.6.
    const double cabe = std::min(caixa_inteira(source, target).largura() / cabecas.largura(),
                                 caixa_inteira(source, target).altura() / cabecas.altura());
    if (zoom > cabe) {
        // Heads larger than the largest box would ask for less than the minimum zoom; it stops
        // there, and the slide below centres what cannot fit.
        efetivo.zoom = std::max(ZOOM_MINIMO, cabe);
        caixa = crop_box(source, target, efetivo);
    }
    const auto deslizar = [](double inicio, double fim, double de, double ate, double limite) {
        // the shift that brings [de, ate] inside [inicio, fim], with room around it
        // when the box has it, the box kept in [0, limite]
        const double respiro = std::max(
            0.0, std::min(RESPIRO_CABECA * (fim - inicio), ((fim - inicio) - (ate - de)) / 2));
        // The margin is at most half the spare length, so the widened range still fits: a box of
        // 1000 around heads spanning 900 can give no more than 50 on each side.
        de -= respiro;
        ate += respiro;
        double d = 0.0;
        if (ate - de <= fim - inicio) {
            if (de < inicio)
                d = de - inicio;
            else if (ate > fim)
                d = ate - fim;
        } else {
            // The range is longer than the box, so their centres are aligned and the loss is
            // shared by both ends. If rounding alone leads here, the shift is practically the same
            // as aligning the edges.
            d = (de + ate) / 2 - (inicio + fim) / 2;
        }
        // The lower bound puts the start of the box at 0 and the upper bound puts its end at the
        // limit. This needs a box no longer than the photograph, which crop_box provides.
        return std::clamp(d, -inicio, limite - fim);
    };
    const double dx = deslizar(caixa.x0, caixa.x1, cabecas.x0, cabecas.x1, sw);
    const double dy = deslizar(caixa.y0, caixa.y1, cabecas.y0, cabecas.y1, sh);
    // Both edges of an axis move by the same amount, so the box keeps its size and the band's
    // proportions.
    return {caixa.x0 + dx, caixa.y0 + dy, caixa.x1 + dx, caixa.y1 + dy};
}

// The heads are normalized and the box is in source pixels, so they are scaled before comparing.
// One head cut on any side is enough to fail; with no heads the answer is true.
bool cabecas_inteiras_na_caixa(std::pair<int, int> source, const Retangulo& caixa,
                               const std::vector<FaceBox>& faces) {
    const double sw = source.first, sh = source.second;
    constexpr double folga = 1e-6;  // a box slid onto a head's edge holds it
    for (const Retangulo& c : cabecas_do_grupo(faces))
        if (c.x0 * sw < caixa.x0 - folga || c.y0 * sh < caixa.y0 - folga ||
            c.x1 * sw > caixa.x1 + folga || c.y1 * sh > caixa.y1 + folga)
            return false;
    return true;
}

// The order is the order of preference: the Windows font folder, then the folders from
// pastas_de_fontes, and last the bundled reserve. An unset or empty WINDIR falls back to the usual
// Windows path.
LocaisFonteEstudio locais_fonte_estudio() {
    const char* windir = std::getenv("WINDIR");
    const std::filesystem::path windows = (windir && *windir) ? windir : "C:\\Windows";
    LocaisFonteEstudio locais{.pastas = {windows / "Fonts"}, .reserva = std::nullopt};
    for (auto& pasta : pastas_de_fontes()) locais.pastas.push_back(std::move(pasta));
    locais.reserva = caminho(std::filesystem::path(std::string(FONTE_ESTUDIO_RESERVA)));
    return locais;
}

std::optional<std::filesystem::path> arquivo_fonte_estudio(const LocaisFonteEstudio& locais) {
    std::vector<std::filesystem::path> candidatos;
    for (const auto& pasta : locais.pastas)
        candidatos.push_back(pasta / std::string(ARQUIVO_FONTE_ESTUDIO));
    if (locais.reserva) candidatos.push_back(*locais.reserva);
    for (const auto& arquivo : candidatos)
        if (FonteRaster::abrir(arquivo, 10)) return arquivo;
    return std::nullopt;
}

// The file is opened again at the size wanted, since the search discards the font it tested with.
FonteRaster abrir_fonte_estudio(int tamanho_px, const LocaisFonteEstudio& locais) {
    if (const auto arquivo = arquivo_fonte_estudio(locais))
        if (auto fonte = FonteRaster::abrir(*arquivo, tamanho_px)) return std::move(*fonte);
    throw Erro(CodigoErro::recurso_ausente,
               "A fonte Segoe UI Light não está disponível. Instale-a antes de exportar.");
}

// Sizes go from largest to smallest in steps of one pixel: scale 1 gives 34 down to 22, thirteen
// sizes. At very small scales both ends are held at 1, which leaves a single size.
std::vector<int> tamanhos_titulo_classico(double escala) {
    const int maior = std::max(1, arredondar(34 * escala));
    const int menor = std::max(1, arredondar(22 * escala));
    std::vector<int> saida;
    for (int t = maior; t >= menor; --t) saida.push_back(t);
    return saida;
}

// Characters are measured one at a time, so there is no kerning between them, and the tracking
// goes between characters but not after the last: advances of 10, 12 and 10 with a tracking of 2
// give 32 + 4 = 36.
double largura_com_tracking(const FonteRaster& fonte, std::string_view texto, double tracking) {
    const auto pedacos = caracteres_utf8(texto);
    double largura = 0.0;
    for (auto c : pedacos) largura += fonte.medir(c).avanco;
    if (pedacos.size() > 1) largura += static_cast<double>(pedacos.size() - 1) * tracking;
    return largura;
}

Capa render_classic_cover(const CoverPhoto& photo, int width, int height, const std::string& title,
                          const std::string& studio, const ClassicCrop& crop,
                          const FaceDetector& detector,
                          const std::optional<LocaisFonteEstudio>& locais) {
    const ClassicLayout layout = layout_classico(width, height);
    const double escala = escala_tipo_classica(width, height);

    // Fit both texts before anything is drawn.
    const auto fontes_titulo = std::make_shared<FontesTitulo>();
    // The rule shares these fonts, so the size it settles on is normally already open when the
    // lines are placed below.
    const TituloComposto titulo = exigir_titulo(title, regra_titulo(layout, escala, fontes_titulo));
    // The locations are settled once, so the font measured here and the file named in the text
    // come from the same search list.
    const LocaisFonteEstudio onde = locais ? *locais : locais_fonte_estudio();
    const int tamanho_estudio = tamanho_estudio_classico(escala);
    const FonteRaster fonte_estudio = abrir_fonte_estudio(tamanho_estudio, onde);
    const double tracking = TRACKING_ESTUDIO * fonte_estudio.tamanho();
    const double largura_estudio = largura_com_tracking(fonte_estudio, studio, tracking);
    // The limit applies to the advance with tracking, the same width used to centre the name
    // further down.
    if (largura_estudio > layout.studio.width) recusar_estudio(fonte_estudio, studio, layout);

    if (photo.image == nullptr || photo.image->vazia())
        throw Erro(CodigoErro::valor_invalido, "Forneça uma fotografia de capa válida.");
    const Imagem& foto = *photo.image;

    // Detection runs in automatic mode alone. With a manual crop the list stays empty, so neither
    // the box nor the warnings depend on faces.
    const std::vector<FaceBox> rostos =
        crop.mode == MODO_AUTOMATICO ? detector(foto) : std::vector<FaceBox>{};
    const auto alvo = classic_photo_target(width, height);
    const Retangulo caixa =
        resolve_classic_crop_box({foto.largura(), foto.altura()}, alvo, crop, rostos);
    // The crop a photographer set by hand is what the crop dialog showed.
    std::vector<CoverWarning> avisos;
    // Heads may still be cut after the zoom and slide, when they do not fit the largest box. That
    // adds a warning and the cover is still produced.
    if (!cabecas_inteiras_na_caixa({foto.largura(), foto.altura()}, caixa, rostos))
        avisos.push_back(aviso_rosto_em_area_de_risco(photo.codigo_exibido()));

    Imagem canvas(width, height, Canais::RGB);
    // Setting all three channels to 255 makes the canvas white, so margins need no drawing of
    // their own.
    std::memset(canvas.dados(), 255, canvas.tamanho_bytes());

    // The band: the fractional box mapped onto exactly the band size.
    const Retangulo fonte_faixa{caixa.x0, caixa.y0, caixa.x1, caixa.y1};
    // The band must be RGB because its rows are copied below as three bytes per pixel; other
    // formats are converted before resampling.
    const Imagem faixa =
        foto.canais() == Canais::RGB
            ? reamostrar(foto, alvo.first, alvo.second, Filtro::Bicubico, fonte_faixa)
            : reamostrar(converter(foto, Canais::RGB), alvo.first, alvo.second, Filtro::Bicubico,
                         fonte_faixa);
    for (int y = 0; y < faixa.altura(); ++y) {
        const int cy = layout.photo.y + y;
        // Position and size are rounded separately, so the band is clipped to the canvas before
        // copying instead of being assumed to fit.
        if (cy < 0 || cy >= height) continue;
        const int x0 = std::max(0, layout.photo.x);
        const int x1 = std::min(width, layout.photo.x + faixa.largura());
        if (x1 > x0)
            std::memcpy(canvas.pixel(x0, cy), faixa.pixel(x0 - layout.photo.x, y),
                        static_cast<std::size_t>(x1 - x0) * 3);
    }

    // The texts go over the picture as PDF text, placed as the raster measures put
    // them: each line centred by its ink box, the pen on the baseline (the font's
    // ascender under the top of the line).
    std::vector<TextoCapa> textos;
    if (!titulo.linhas.empty()) {
        const PixelRect& r = layout.title;
        const int tamanho = static_cast<int>(titulo.tamanho);
        const FonteRaster& fonte = fontes_titulo->em(tamanho);
        const auto linha = [&](const std::string& texto, const CaixaTexto& c, double topo) {
            // Subtracting the ink's left offset centres the visible shape, not the pen: a field at
            // 80 and 840 wide, with ink 400 wide starting at 3, puts the pen at 80 + 220 - 3 =
            // 297.
            const double x = r.x + (r.width - c.largura()) / 2.0 - c.esquerda;
            textos.push_back(TextoCapa{texto, arquivo_fonte_titulo(), static_cast<double>(tamanho),
                                       x, topo + fonte.ascendente(), COR_TITULO_CLASSICO});
        };
        const CaixaTexto c1 = fonte.medir(titulo.linhas[0]);
        if (titulo.linhas.size() == 1) {
            linha(titulo.linhas[0], c1, r.y + (r.height - c1.altura()) / 2.0 - c1.topo);
        } else {
            // two lines one baseline step apart, the block centred in the room above the studio
            const CaixaTexto c2 = fonte.medir(titulo.linhas[1]);
            // The step is a whole number of pixels, so both baselines have the same fractional
            // position.
            const double passo = arredondar(PASSO_LINHAS_TITULO * tamanho);
            // The block runs from the first line's ink top to the second line's ink bottom. With a
            // room of 148, a step of 40, a first top of 8 and a second base of 42, it is 74 high,
            // so the ink starts 37 below the field's top and the line's origin at 29.
            const double topo =
                r.y + (altura_para_titulo(layout, escala) - (passo + c2.base - c1.topo)) / 2.0 -
                c1.topo;
            linha(titulo.linhas[0], c1, topo);
            linha(titulo.linhas[1], c2, topo + passo);
        }
    }
    if (!studio.empty()) {
        const PixelRect& r = layout.studio;
        const CaixaTexto vertical = fonte_estudio.medir(studio);
        // Horizontally the name is centred by its tracked advance; vertically it is centred by its
        // ink box, which tracking does not change.
        const double x = r.x + (r.width - largura_estudio) / 2.0;
        const double y = r.y + (r.height - vertical.altura()) / 2.0 - vertical.topo;
        // The tracking travels with the text, because x was computed for letters spaced by exactly
        // that amount.
        textos.push_back(TextoCapa{studio,
                                   arquivo_fonte_estudio(onde).value_or(std::filesystem::path()),
                                   static_cast<double>(tamanho_estudio), x,
                                   y + fonte_estudio.ascendente(), COR_ESTUDIO_CLASSICO, tracking});
    }

    // A proof's call and note go on the white margin under the photograph.
    const CampoChamada chamada{static_cast<double>(layout.photo.x),
                               static_cast<double>(layout.photo.bottom()),
                               static_cast<double>(layout.photo.right()),
                               static_cast<double>(height),
                               COR_TITULO_CLASSICO,
                               COR_NOTA_CLASSICA};
    return Capa{.imagem = std::move(canvas),
                .ancora = 0.0,
                .identity_embedded = true,
                .warnings = std::move(avisos),
                .used_photo_ids = {photo.id},
                .textos = std::move(textos),
                .chamada = chamada};
}

std::string selecionar_foto_classica(const std::vector<PhotoInfo>& photos,
                                     const std::optional<std::string>& manual_id,
                                     const std::optional<ClassicCrop>& crop,
                                     const std::optional<std::pair<int, int>>& target,
                                     const FaceDetector& detector) {
    return escolher_foto_classica(photos, manual_id, crop, target, detector).id;
}

EscolhaClassica escolher_foto_classica(const std::vector<PhotoInfo>& photos,
                                       const std::optional<std::string>& manual_id,
                                       const std::optional<ClassicCrop>& crop,
                                       const std::optional<std::pair<int, int>>& target,
                                       const FaceDetector& detector, int lado_da_busca) {
    // A photograph chosen by hand is returned without being decoded, so no faces come with it. An
    // id that matches nothing falls through to the automatic choice.
    if (manual_id)
        for (const auto& p : photos)
            if (p.id == *manual_id) return {p.id, std::nullopt};
    if (photos.empty())
        throw Erro(CodigoErro::valor_invalido,
                   "A capa clássica exige ao menos uma fotografia válida.");

    const ClassicCrop recorte = crop.value_or(ClassicCrop{});
    const std::pair<int, int> alvo = target.value_or(classic_photo_target());
    // the band's own orientation first: a wide band wants a landscape photograph, a tall
    // one (a portrait book's) a portrait
    const bool banda_deitada = alvo.first > alvo.second;

    // Faces found for each photograph tried, by id, so the chosen one can be returned with its
    // faces without a second detection.
    std::map<std::string, std::vector<FaceBox>> vistos;
    const auto rosto_seguro = [&](const PhotoInfo& p) {
        std::vector<FaceBox> rostos;
        int largura = 0, altura = 0;
        {
            // Faces are normalized: the picture the search would reduce to is
            // all that needs decoding.
            const Imagem imagem = abrir_reduzida(Foto{p.path, p.label}, lado_da_busca);
            // The reduced picture's own size serves as the source: the heads and the crop box
            // scale together, so the check does not need the full resolution.
            largura = imagem.largura();
            altura = imagem.altura();
            rostos = detector(imagem);
        }  // the decoded photograph is released here
        vistos[p.id] = rostos;
        const Retangulo caixa = resolve_classic_crop_box({largura, altura}, alvo, recorte, rostos);
        return cabecas_inteiras_na_caixa({largura, altura}, caixa, rostos);
    };

    // Smallest key wins: the band's orientation, face-safe, higher score, smaller
    // index, smaller id.
    // Face safety needs a decode and a detection, so it is asked lazily: photos are
    // ranked by the other keys, and within the best orientation the first face-safe
    // one wins (or, when none is, the first of that orientation), which is the same
    // answer as ranking with every key.
    using Chave = std::tuple<bool, double, int, std::string>;
    std::vector<std::pair<Chave, const PhotoInfo*>> ordem;
    for (const auto& p : photos) {
        const double nota = p.quality * PESO_QUALIDADE + p.sharpness * PESO_NITIDEZ +
                            p.exposure * PESO_EXPOSICAO + p.density * PESO_DENSIDADE +
                            peso_da_avaliacao(p.avaliacao);
        const bool deitada = p.width > p.height;
        const bool em_pe = p.height > p.width;
        // False sorts before true, so photographs that match the band come first, and the negated
        // score puts higher scores first. A square photograph is neither landscape nor portrait
        // and counts as not matching either band.
        ordem.push_back({Chave{banda_deitada ? !deitada : !em_pe, -nota, p.index, p.id}, &p});
    }
    std::sort(ordem.begin(), ordem.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // When no photograph matches the band, this is true for the whole list, and all of them remain
    // candidates.
    const bool melhor_orientacao = std::get<0>(ordem.front().first);
    for (const auto& [chave, foto] : ordem) {
        if (std::get<0>(chave) != melhor_orientacao) break;
        // Stops at the first photograph whose heads fit, so those ranked after it are not decoded.
        if (rosto_seguro(*foto)) return {foto->id, vistos[foto->id]};
    }
    // The loop began with this photograph, so its faces are already in `vistos`.
    const std::string& primeira = ordem.front().second->id;
    return {primeira, vistos[primeira]};
}

}  // namespace orvela
