/*
 * Draws a white cover with a title line, a studio line and a photo band below them, and picks the
 * photo when the user has not. The layout fixes three rectangles; the photo rectangle also sets
 * the proportions of the crop, so selection and rendering judge the same framing. Both texts are
 * measured before the canvas exists, so one that does not fit throws without any drawing.
 * Selection runs the same crop calculation on reduced pictures, which works because faces and
 * focus are fractions of the picture's size.
 */
#include "orvela/capas/capa_classica.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "orvela/base/codecs.hpp"
#include "orvela/base/erros.hpp"
#include "orvela/base/numeros.hpp"
#include "orvela/base/reamostragem.hpp"
#include "orvela/base/texto.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/base/recursos.hpp"
#include "orvela/paginas/tema.hpp"
#include "orvela/plano/pesos_capa.hpp"

namespace orvela {

namespace {

// The finite test comes first because NaN would pass through clamp unchanged. An infinite value
// also gives the fallback, not the nearest limit.
double limitar_ou(double valor, double minimo, double maximo, double se_invalido) {
    if (!std::isfinite(valor)) return se_invalido;
    return std::clamp(valor, minimo, maximo);
}

// There is no fallback font here: a missing file and an unreadable one each throw, with different
// messages. The error_code overload keeps a filesystem failure from throwing its own exception.
FonteRaster abrir_fonte_titulo(int tamanho_px) {
    const auto arquivo = caminho(std::filesystem::path(std::string(ARQUIVO_FONTE_TITULO)));
    std::error_code erro;
    if (!std::filesystem::is_regular_file(arquivo, erro))
        throw Erro(CodigoErro::arquivo_ilegivel, "Arquivo não encontrado: " + arquivo.string());
    auto fonte = FonteRaster::abrir(arquivo, tamanho_px);
    if (!fonte)
        throw Erro(CodigoErro::arquivo_ilegivel,
                   "Não foi possível ler a fonte do título: " + arquivo.string());
    return std::move(*fonte);
}

// The title at the largest size whose ink box is no wider than the field.
std::pair<FonteRaster, CaixaTexto> ajustar_titulo(std::string_view titulo, const PixelRect& campo,
                                                  double escala) {
    // Sizes come in descending order, so the first that fits is the largest. A font has a fixed
    // size once opened, hence a new one each time. Only the width is tested; the box is returned
    // with its font so that the title is later centred with the same measurements.
    for (int tamanho : tamanhos_titulo_classico(escala)) {
        FonteRaster fonte = abrir_fonte_titulo(tamanho);
        const CaixaTexto caixa = fonte.medir(titulo);
        if (caixa.largura() <= campo.width) return {std::move(fonte), caixa};
    }
    throw Erro(CodigoErro::texto_nao_cabe,
               "O título da capa não cabe. Abrevie o título antes de exportar.");
}

}  // namespace

ClassicLayout layout_classico(int width, int height) {
    if (width <= 0 || height <= 0)
        throw Erro(CodigoErro::valor_invalido, "A capa clássica exige dimensões positivas.");
    const double w = width, h = height;
    const auto r = [](double v) { return arredondar(v); };
    // Each value is rounded on its own. At 1000 x 2000 the title starts at (80, 122) and is 840 x
    // 122, the studio starts at y 282 with height 60, and the photo runs from y 374 to 1832.
    return ClassicLayout{
        .title = {r(0.08 * w), r(0.061 * h), r(0.84 * w), r(0.061 * h)},
        .studio = {r(0.08 * w), r(0.141 * h), r(0.84 * w), r(0.03 * h)},
        .photo = {r(0.08 * w), r(0.187 * h), r(0.84 * w), r(0.729 * h)},
    };
}

// Taken from the layout itself, so a crop made for this target fills the band without distortion.
std::pair<int, int> classic_photo_target(int width, int height) {
    const PixelRect foto = layout_classico(width, height).photo;
    return {foto.width, foto.height};
}

// Returns a box in source pixels, possibly fractional, with the target's proportions. A 6000 x
// 4000 source for a square target has a base of 4000 x 4000; at zoom 1 with focus_x 0.9 the centre
// would be x 5400, so left is pulled from 3400 back to 2000 and the box is (2000, 0) to (6000,
// 4000).
Retangulo crop_box(std::pair<int, int> source, std::pair<int, int> target, const ClassicCrop& crop) {
    const auto [sw_i, sh_i] = source;
    const auto [tw_i, th_i] = target;
    if (sw_i <= 0 || sh_i <= 0 || tw_i <= 0 || th_i <= 0)
        throw Erro(CodigoErro::valor_invalido, "O recorte da capa exige dimensões positivas.");
    if (crop.mode != MODO_AUTOMATICO && crop.mode != MODO_MANUAL)
        throw Erro(CodigoErro::valor_invalido, "Enquadramento da capa inválido.");

    const double sw = sw_i, sh = sh_i, tw = tw_i, th = th_i;
    double base_w = sw, base_h = sh;
    // The largest box of the target's shape keeps the full height of a relatively wider source, or
    // the full width of a taller one.
    if (sw / sh >= tw / th)
        base_w = sh * tw / th;
    else
        base_h = sw * th / tw;

    // Invalid numbers do not fail: a non-finite zoom counts as 1 and a non-finite focus as the
    // centre.
    const double zoom = limitar_ou(crop.zoom, ZOOM_MINIMO, ZOOM_MAXIMO, 1.0);
    const double w = base_w / zoom, h = base_h / zoom;
    const double fx = limitar_ou(crop.focus_x, 0.0, 1.0, 0.5) * sw;
    const double fy = limitar_ou(crop.focus_y, 0.0, 1.0, 0.5) * sh;
    // A focus near an edge slides the box back inside the picture instead of shrinking it.
    const double left = std::min(sw - w, std::max(0.0, fx - w / 2));
    const double top = std::min(sh - h, std::max(0.0, fy - h / 2));
    return {left, top, left + w, top + h};
}

// In automatic mode the focus becomes the mean of the face centres, weighted by area times
// confidence; the requested zoom is kept. Two accepted faces of confidence 0.9, one 0.2 x 0.2 at x
// 0.3 and one 0.1 x 0.1 at x 0.7, weigh 0.036 and 0.009, giving a focus of 0.38. Manual mode
// ignores the faces.
Retangulo resolve_classic_crop_box(std::pair<int, int> source, std::pair<int, int> target,
                                 const ClassicCrop& requested, const std::vector<FaceBox>& faces) {
    ClassicCrop efetivo = requested;
    if (requested.mode == MODO_AUTOMATICO) {
        double soma = 0.0, cx = 0.0, cy = 0.0;
        for (const FaceBox& f : faces) {
            if (f.confidence() < MIN_FACE_CONFIDENCE) continue;
            // The floor keeps the sum above zero even for a face of zero area, so the division
            // below is valid.
            const double peso = std::max(f.width() * f.height() * f.confidence(), 1e-12);
            const auto [x, y] = f.center();
            soma += peso;
            cx += x * peso;
            cy += y * peso;
        }
        // Without an accepted face the requested focus stands.
        if (soma > 0.0) {
            efetivo.focus_x = cx / soma;
            efetivo.focus_y = cy / soma;
        }
    }
    return crop_box(source, target, efetivo);
}

// Lists folders in the order they will be tried: the Windows font folder, then those from
// pastas_de_fontes. An unset or empty WINDIR falls back to the usual path. The reserve is a font
// file, not a folder.
LocaisFonteEstudio locais_fonte_estudio() {
    const char* windir = std::getenv("WINDIR");
    const std::filesystem::path windows = (windir && *windir) ? windir : "C:\\Windows";
    LocaisFonteEstudio locais{.pastas = {windows / "Fonts"}, .reserva = std::nullopt};
    for (auto& pasta : pastas_de_fontes()) locais.pastas.push_back(std::move(pasta));
    locais.reserva = caminho(std::filesystem::path(std::string(FONTE_ESTUDIO_RESERVA)));
    return locais;
}

// The first file that opens wins, so folder order matters; a folder without the font is simply
// passed over. The reserve is tried only after all the folders.
FonteRaster abrir_fonte_estudio(int tamanho_px, const LocaisFonteEstudio& locais) {
    for (const auto& pasta : locais.pastas)
        if (auto fonte = FonteRaster::abrir(pasta / std::string(ARQUIVO_FONTE_ESTUDIO), tamanho_px))
            return std::move(*fonte);
    if (locais.reserva)
        if (auto fonte = FonteRaster::abrir(*locais.reserva, tamanho_px)) return std::move(*fonte);
    throw Erro(CodigoErro::recurso_ausente,
               "A fonte Segoe UI Light não está disponível. Instale-a antes de exportar.");
}

// Scale 1 gives 34 down to 22, and scale 2 gives 68 down to 44. The minimum of 1 leaves at least
// one size for tiny covers, where both ends become 1.
std::vector<int> tamanhos_titulo_classico(double escala) {
    const int maior = std::max(1, arredondar(34 * escala));
    const int menor = std::max(1, arredondar(22 * escala));
    std::vector<int> saida;
    for (int t = maior; t >= menor; --t) saida.push_back(t);
    return saida;
}

// Tracking goes between characters, not after the last: five characters of advance 6 with tracking
// 2 take 30 + 8 = 38. Measuring them singly matches how the studio name is drawn.
double largura_com_tracking(const FonteRaster& fonte, std::string_view texto, double tracking) {
    const auto pedacos = caracteres_utf8(texto);
    double largura = 0.0;
    for (auto c : pedacos) largura += fonte.medir(c).avanco;
    if (pedacos.size() > 1) largura += static_cast<double>(pedacos.size() - 1) * tracking;
    return largura;
}

Capa render_classic_cover(const CoverPhoto& photo, int width, int height, const std::string& title,
                          const std::string& studio, const ClassicCrop& crop,
                          const FaceDetector& detector, const std::optional<LocaisFonteEstudio>& locais) {
    const ClassicLayout layout = layout_classico(width, height);
    const double escala = escala_capa(width, height);

    // Fit both texts before anything is drawn.
    auto [fonte_titulo, caixa_titulo] = ajustar_titulo(title, layout.title, escala);
    const FonteRaster fonte_estudio =
        abrir_fonte_estudio(std::max(1, arredondar(10 * escala)), locais ? *locais : locais_fonte_estudio());
    const double tracking = TRACKING_ESTUDIO * fonte_estudio.tamanho();
    const double largura_estudio = largura_com_tracking(fonte_estudio, studio, tracking);
    if (largura_estudio > layout.studio.width)
        throw Erro(CodigoErro::texto_nao_cabe,
                   "O nome do estúdio não cabe. Abrevie o estúdio antes de exportar.");

    if (photo.image == nullptr || photo.image->vazia())
        throw Erro(CodigoErro::valor_invalido, "Forneça uma fotografia de capa válida.");
    const Imagem& foto = *photo.image;

    // The detector runs only when its faces can change the crop.
    const std::vector<FaceBox> rostos =
        crop.mode == MODO_AUTOMATICO ? detector(foto) : std::vector<FaceBox>{};
    const auto alvo = classic_photo_target(width, height);
    const Retangulo caixa = resolve_classic_crop_box({foto.largura(), foto.altura()}, alvo, crop, rostos);

    Imagem canvas(width, height, Canais::RGB);
    std::memset(canvas.dados(), 255, canvas.tamanho_bytes());

    // The band: the fractional box mapped onto exactly the band size.
    const Retangulo fonte_faixa{caixa.x0, caixa.y0, caixa.x1, caixa.y1};
    // The paste below copies three bytes a pixel, so other channel layouts are converted to RGB
    // first.
    const Imagem faixa = foto.canais() == Canais::RGB
                             ? reamostrar(foto, alvo.first, alvo.second, Filtro::Bicubico, fonte_faixa)
                             : reamostrar(converter(foto, Canais::RGB), alvo.first, alvo.second,
                                          Filtro::Bicubico, fonte_faixa);
    for (int y = 0; y < faixa.altura(); ++y) {
        const int cy = layout.photo.y + y;
        if (cy < 0 || cy >= height) continue;
        // The copy is clipped to the canvas, because separately rounded edges must not write
        // outside it; the same offset is then applied to the column read from the band.
        const int x0 = std::max(0, layout.photo.x);
        const int x1 = std::min(width, layout.photo.x + faixa.largura());
        if (x1 > x0)
            std::memcpy(canvas.pixel(x0, cy), faixa.pixel(x0 - layout.photo.x, y),
                        static_cast<std::size_t>(x1 - x0) * 3);
    }

    // Title centred by its ink box (positions rounded to whole pixels).
    {
        const PixelRect& r = layout.title;
        // desenhar places the anchor, not the ink, so the ink's own offset is subtracted. For a
        // field at x 80 of width 840 and ink 400 wide starting at 3, x is 80 + 220 - 3 = 297 and
        // the ink covers 300 to 700.
        const double x = r.x + (r.width - caixa_titulo.largura()) / 2.0 - caixa_titulo.esquerda;
        const double y = r.y + (r.height - caixa_titulo.altura()) / 2.0 - caixa_titulo.topo;
        fonte_titulo.desenhar(canvas, arredondar(x), arredondar(y), title, COR_TITULO_CLASSICO);
    }

    // Studio, one character at a time with tracking.
    {
        const PixelRect& r = layout.studio;
        // The whole name is measured once so that its characters share one baseline. An empty name
        // is measured as a space, and the loop then draws nothing.
        const CaixaTexto vertical = fonte_estudio.medir(studio.empty() ? std::string_view(" ") : studio);
        double x = r.x + (r.width - largura_estudio) / 2.0;
        const double y = r.y + (r.height - vertical.altura()) / 2.0 - vertical.topo;
        for (auto c : caracteres_utf8(studio)) {
            fonte_estudio.desenhar(canvas, arredondar(x), arredondar(y), c, COR_ESTUDIO_CLASSICO);
            // x stays fractional and is rounded only for drawing, so errors do not build up: steps
            // of 6.4 from 0 land on 0, 6, 13 and 19.
            x += fonte_estudio.medir(c).avanco + tracking;
        }
    }

    return Capa{.imagem = std::move(canvas),
                .ancora = 0.0,
                .identity_embedded = true,
                .warnings = {},
                .used_photo_ids = {photo.id}};
}

std::string selecionar_foto_classica(const std::vector<PhotoInfo>& photos,
                                     const std::optional<std::string>& manual_id,
                                     const std::optional<ClassicCrop>& crop,
                                     const std::optional<std::pair<int, int>>& target,
                                     const FaceDetector& detector) {
    return escolher_foto_classica(photos, manual_id, crop, target, detector).id;
}

// A known manual id returns at once with no face list, as no detection was run. An unknown one
// falls through to the automatic choice.
EscolhaClassica escolher_foto_classica(const std::vector<PhotoInfo>& photos,
                                       const std::optional<std::string>& manual_id,
                                       const std::optional<ClassicCrop>& crop,
                                       const std::optional<std::pair<int, int>>& target,
                                       const FaceDetector& detector) {
    if (manual_id)
        for (const auto& p : photos)
            if (p.id == *manual_id) return {p.id, std::nullopt};
    if (photos.empty())
        throw Erro(CodigoErro::valor_invalido,
                   "A capa clássica exige ao menos uma fotografia válida.");

    const ClassicCrop recorte = crop.value_or(ClassicCrop{});
    const std::pair<int, int> alvo = target.value_or(classic_photo_target());

    std::map<std::string, std::vector<FaceBox>> vistos;
    // True when the crop cuts no accepted face, even partly; a photo without accepted faces
    // passes. Box and faces are both scaled to the reduced picture, so its size does not affect
    // the comparison beyond rounding.
    const auto rosto_seguro = [&](const PhotoInfo& p) {
        std::vector<FaceBox> rostos;
        int largura = 0, altura = 0;
        {
            // Faces are normalized: the picture the search would reduce to is
            // all that needs decoding.
            const Imagem imagem = abrir_reduzida(Foto{p.path, p.label}, LADO_DETECCAO_ROSTOS);
            largura = imagem.largura();
            altura = imagem.altura();
            rostos = detector(imagem);
        }  // the decoded photograph is released here
        // Kept so that the chosen photo's faces can be returned without a second detection.
        vistos[p.id] = rostos;
        const Retangulo caixa = resolve_classic_crop_box({largura, altura}, alvo, recorte, rostos);
        for (const FaceBox& f : rostos) {
            if (f.confidence() < MIN_FACE_CONFIDENCE) continue;
            const double l = f.x() * largura, t = f.y() * altura;
            const double r = (f.x() + f.width()) * largura, b = (f.y() + f.height()) * altura;
            if (l < caixa.x0 || t < caixa.y0 || r > caixa.x1 || b > caixa.y1) return false;
        }
        return true;
    };

    // Smallest key wins: landscape, face-safe, higher score, smaller index, smaller id.
    // Face safety needs a decode and a detection, so it is asked lazily: photos are
    // ranked by the other keys, and within the best orientation the first face-safe
    // one wins (or, when none is, the first of that orientation), which is the same
    // answer as ranking with every key.
    using Chave = std::tuple<bool, double, int, std::string>;
    std::vector<std::pair<Chave, const PhotoInfo*>> ordem;
    for (const auto& p : photos) {
        const double nota = p.quality * PESO_QUALIDADE + p.sharpness * PESO_NITIDEZ +
                            p.exposure * PESO_EXPOSICAO + p.density * PESO_DENSIDADE;
        // False sorts before true, so landscape comes first and a square counts with the
        // portraits. The score is negated to put the highest first. The pointers refer to the
        // caller's vector, which is not changed here.
        ordem.push_back({Chave{!(p.width > p.height), -nota, p.index, p.id}, &p});
    }
    std::sort(ordem.begin(), ordem.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const bool melhor_orientacao = std::get<0>(ordem.front().first);
    // With landscapes scoring 0.9 (face cut) and 0.8 (face-safe) and a portrait scoring 0.95, the
    // second landscape wins and the portrait is never opened.
    for (const auto& [chave, foto] : ordem) {
        if (std::get<0>(chave) != melhor_orientacao) break;
        if (rosto_seguro(*foto)) return {foto->id, vistos[foto->id]};
    }
    // The loop always examines this first photo, so its faces are already stored.
    const std::string& primeira = ordem.front().second->id;
    return {primeira, vistos[primeira]};
}

}  // namespace orvela
