/*
 * Fits and draws the identity of a cover: title, studio, site and logo, each inside the rectangles
 * of a curves layout. Text is measured at each size of a ladder scaled to the canvas, and the
 * largest combination that fits is kept; text that fits at no size raises an error, while a logo
 * that cannot be used usually becomes a warning and the cover goes on without it. All choices and
 * the logo's loading come before the first drawn pixel, so that order must hold. The chosen lines
 * carry their measured ink boxes, which place them when they are drawn.
 */
#include "orvela/capas/identidade_capa.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "orvela/base/codecs.hpp"
#include "orvela/base/erros.hpp"
#include "orvela/base/numeros.hpp"
#include "orvela/base/reamostragem.hpp"
#include "orvela/base/texto.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/paginas/marca_dagua.hpp"

namespace orvela {

namespace {

// Compares ink boxes, not font sizes, and an exact fit counts: text 200 pixels wide fits an area
// 200 wide.
bool cabe(const CaixaTexto& caixa, const PixelRect& area) {
    return caixa.largura() <= area.width && caixa.altura() <= area.height;
}

// Every ladder size, largest first, at which the text fits the area. Empty text
// gives no option (callers treat it as absent).
std::vector<LinhaTexto> opcoes(std::string_view texto, std::span<const int> escada, double escala,
                               const std::optional<std::filesystem::path>& fonte,
                               const PixelRect& area) {
    std::vector<LinhaTexto> saida;
    for (int tamanho : escada_escalada(escada, escala)) {
        // Measured with the same font and pixel size that desenhar_linha opens later; if the two
        // differed, the stored box would no longer describe the drawn ink.
        const FonteRaster f = FonteRaster::abrir_ou_padrao(fonte, tamanho);
        const CaixaTexto caixa = f.medir(texto);
        if (cabe(caixa, area)) saida.push_back({std::string(texto), tamanho, caixa});
    }
    return saida;
}

// Shared way out when no size fits. Being noreturn, it lets escolher_bloco_identidade end on this
// call without a return value.
[[noreturn]] void transbordar() {
    throw Erro(CodigoErro::texto_nao_cabe, std::string(TEXTO_DA_CAPA_NAO_CABE));
}

// x and y are the drawing origin, not the corner of the ink, so callers first subtract the box's
// left and top offsets.
void desenhar_linha(Imagem& canvas, const LinhaTexto& linha, int x, int y,
                    const std::optional<std::filesystem::path>& fonte, const Cor& cor) {
    FonteRaster::abrir_ou_padrao(fonte, linha.tamanho_px)
        .desenhar(canvas, x, y, linha.texto, cor_bytes(cor));
}

// Makes every pixel with some alpha fully opaque, so that colar_logo can copy colours without
// blending. It walks the buffer as one run of 4-byte pixels, so the image must be RGBA with no
// padding between rows.
void tornar_alfa_binario(Imagem& rgba) {
    const std::size_t n = static_cast<std::size_t>(rgba.largura()) * rgba.altura();
    std::uint8_t* p = rgba.dados();
    for (std::size_t i = 0; i < n; ++i)
        if (p[i * 4 + 3] > 0) p[i * 4 + 3] = 255;
}

// Centres the logo in the area and copies its colours, three bytes a pixel, onto an RGB canvas.
// Alpha only decides whether a pixel is copied, which is why the logo must have binary alpha by
// now. Pixels falling off the canvas are skipped.
void colar_logo(Imagem& canvas, const Imagem& logo, const PixelRect& area) {
    const int x0 = area.x + dividir_piso(area.width - logo.largura(), 2);
    const int y0 = area.y + dividir_piso(area.height - logo.altura(), 2);
    for (int y = 0; y < logo.altura(); ++y) {
        const int cy = y0 + y;
        if (cy < 0 || cy >= canvas.altura()) continue;
        for (int x = 0; x < logo.largura(); ++x) {
            const int cx = x0 + x;
            if (cx < 0 || cx >= canvas.largura()) continue;
            const std::uint8_t* origem = logo.pixel(x, y);
            if (origem[3] == 0) continue;
            std::copy(origem, origem + 3, canvas.pixel(cx, cy));
        }
    }
}

}  // namespace

// The smaller of the two ratios wins, so a design scaled by it overflows neither side: a canvas at
// 2 times the design width but 1.5 times its height gives 1.5.
double escala_capa(int largura, int altura) {
    return std::min(static_cast<double>(largura) / LARGURA_PROJETO,
                    static_cast<double>(altura) / ALTURA_PROJETO);
}

int tamanho_escalado(int tamanho_projeto, double escala) {
    // The floor of 1 keeps a tiny canvas from asking for a font of zero pixels: 8 at a scale of
    // 0.05 is 0.4, which becomes 1.
    return std::max(1, arredondar(tamanho_projeto * escala));
}

std::vector<int> escada_escalada(std::span<const int> escada, double escala) {
    std::vector<int> saida;
    saida.reserve(escada.size());
    for (int d : escada) saida.push_back(tamanho_escalado(d, escala));
    return saida;
}

std::array<std::uint8_t, 3> cor_bytes(const Cor& cor) {
    const auto canal = [](double c) {
        // Clamped before the narrowing cast, which would otherwise wrap: 0.2 gives 51, while 1.2
        // gives 306 and is held at 255.
        return static_cast<std::uint8_t>(std::clamp(arredondar(c * 255.0), 0, 255));
    };
    return {canal(cor.r), canal(cor.g), canal(cor.b)};
}

FontesIdentidade fontes_identidade_do_tema() {
    return {SERIF().arquivo, SANS_MEDIO().arquivo};
}

// Height of the title's ink, from the top of the first line to the bottom of the last. With two
// lines the origins lie passo_titulo apart: a first top of 10, a step of 60 and a second bottom of
// 55 give 60 + 55 - 10 = 105. render_identity places the lines by the same arithmetic, so both
// must change together.
int BlocoIdentidade::altura_titulo() const {
    if (!titulo) return 0;
    if (!titulo_segunda) return titulo->caixa.altura();
    return passo_titulo + titulo_segunda->caixa.base - titulo->caixa.topo;
}

namespace {

// The title split between words into the two lines of least width for the
// longer one, at one pixel size; nothing for a single word.
std::optional<BlocoIdentidade> titulo_em_duas_linhas(std::string_view titulo, int tamanho,
                                                     const std::optional<std::filesystem::path>& fonte,
                                                     const PixelRect& area) {
    // Every space is a possible break. Trimming both halves absorbs repeated spaces, and a break
    // that leaves one half empty is passed over.
    std::vector<std::size_t> espacos;
    for (std::size_t i = 0; i < titulo.size(); ++i)
        if (titulo[i] == ' ') espacos.push_back(i);
    const FonteRaster f = FonteRaster::abrir_ou_padrao(fonte, tamanho);
    std::optional<BlocoIdentidade> melhor;
    int melhor_largura = 0;
    for (std::size_t corte : espacos) {
        const std::string_view a = aparar(titulo.substr(0, corte));
        const std::string_view b = aparar(titulo.substr(corte + 1));
        if (a.empty() || b.empty()) continue;
        const CaixaTexto ca = f.medir(a), cb = f.medir(b);
        const int largura = std::max(ca.largura(), cb.largura());
        // Only a strictly narrower split replaces the best one, so the earliest break wins a tie.
        if (melhor && largura >= melhor_largura) continue;
        BlocoIdentidade bloco;
        bloco.titulo = LinhaTexto{std::string(a), tamanho, ca};
        bloco.titulo_segunda = LinhaTexto{std::string(b), tamanho, cb};
        bloco.passo_titulo = arredondar(PASSO_TITULO_DUAS_LINHAS * tamanho);
        melhor = std::move(bloco);
        melhor_largura = largura;
    }
    // The area is checked once, against the narrowest split; when that one is too wide or too
    // tall, this size offers nothing and the caller goes on to the next.
    if (!melhor || melhor_largura > area.width || melhor->altura_titulo() > area.height)
        return std::nullopt;
    return melhor;
}

}  // namespace

// Picks the title and studio sizes together, since both share the height of one area. Throws
// texto_nao_cabe when either fits at no size, or when no pair fits with the gap between them.
BlocoIdentidade escolher_bloco_identidade(const PixelRect& area, std::string_view titulo,
                                          std::string_view estudio, double escala,
                                          const FontesIdentidade& fontes) {
    titulo = aparar(titulo);
    estudio = aparar(estudio);

    // Title options, largest first; one empty option stands for an absent title.
    std::vector<BlocoIdentidade> titulos;
    if (titulo.empty()) {
        titulos.emplace_back();
    } else {
        for (auto& l : opcoes(titulo, TITLE_LADDER, escala, fontes.titulo, area)) {
            BlocoIdentidade t;
            t.titulo = std::move(l);
            titulos.push_back(std::move(t));
        }
        // Two lines are a last resort, tried only when no ladder size fits the whole title on one
        // line. The studio's height plays no part in this decision.
        if (titulos.empty())
            for (int tamanho : escada_escalada(TITLE_LADDER, escala))
                if (auto duas = titulo_em_duas_linhas(titulo, tamanho, fontes.titulo, area))
                    titulos.push_back(std::move(*duas));
        if (titulos.empty()) transbordar();
    }
    std::vector<std::optional<LinhaTexto>> estudios;
    // As with the title, an absent studio is one empty option, so the pair search below still
    // runs.
    if (estudio.empty()) {
        estudios.emplace_back();
    } else {
        for (auto& l : opcoes(estudio, STUDIO_LADDER, escala, fontes.texto, area)) estudios.emplace_back(l);
        if (estudios.empty()) transbordar();
    }

    // The gap exists only between two texts; with one of them absent it takes no height.
    const int vao = (!titulo.empty() && !estudio.empty()) ? tamanho_escalado(TITLE_STUDIO_GAP, escala) : 0;
    // The title is the outer loop, so the studio shrinks before the title does. With 200 pixels of
    // height, a gap of 20, titles of 150 and 120 and studios of 50 and 30, 150 + 20 + 50 is too
    // tall, and 150 + 20 + 30 is taken.
    for (const auto& t : titulos)
        for (const auto& e : estudios)
            if (vao + t.altura_titulo() + (e ? e->caixa.altura() : 0) <= area.height) {
                BlocoIdentidade bloco = t;
                bloco.estudio = e;
                bloco.vao = vao;
                return bloco;
            }
    transbordar();
}

std::optional<LinhaTexto> escolher_linha_site(const PixelRect& area, std::string_view site,
                                              double escala, const FontesIdentidade& fontes) {
    site = aparar(site);
    if (site.empty()) return std::nullopt;
    auto linhas = opcoes(site, SITE_LADDER, escala, fontes.texto, area);
    if (linhas.empty()) transbordar();
    // The options keep the ladder's order, so the first is the largest that fits.
    return linhas.front();
}

// Gives the logo as RGBA with binary alpha, cropped to its visible pixels so that transparent
// margins neither shrink it nor push it off centre. The path is checked before the file is read.
std::variant<Imagem, CoverWarning> abrir_logo(std::string_view caminho) {
    if (auto aviso = aviso_do_caminho_do_logo(caminho)) return *aviso;
    const std::filesystem::path arquivo{std::string(aparar(caminho))};

    try {
        Imagem rgba = converter(ler_logo(arquivo), Canais::RGBA);
        tornar_alfa_binario(rgba);

        // The bounds start inverted, so the first visible pixel sets all four; x1 still at -1
        // means that nothing is visible.
        int x0 = rgba.largura(), y0 = rgba.altura(), x1 = -1, y1 = -1;
        for (int y = 0; y < rgba.altura(); ++y)
            for (int x = 0; x < rgba.largura(); ++x)
                if (rgba.pixel(x, y)[3] != 0) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        if (x1 < 0) return aviso_logo_ilegivel();
        if (x0 == 0 && y0 == 0 && x1 == rgba.largura() - 1 && y1 == rgba.altura() - 1) return rgba;

        // Both bounds are inclusive, hence the + 1: visible columns 3 to 7 make a crop 5 wide.
        Imagem recorte(x1 - x0 + 1, y1 - y0 + 1, Canais::RGBA);
        for (int y = 0; y < recorte.altura(); ++y)
            std::copy_n(rgba.pixel(x0, y0 + y), recorte.passo(), recorte.linha(y));
        return recorte;
    } catch (const Erro& e) {
        // Errors of type execucao are not blamed on the logo and go on to the caller; the other
        // Erro types become the unreadable-logo warning.
        if (e.tipo() == TipoErro::execucao) throw;
        return aviso_logo_ilegivel();
    }
}

// Scales the logo, up or down, to the largest size inside the area that keeps its proportions. A
// logo of 400 × 100 in an area of 200 × 100 is relatively wider, so it takes the full width and
// 100 / 400 × 200 = 50 of height.
Imagem ajustar_logo(const Imagem& logo, const PixelRect& area) {
    const double razao_logo = static_cast<double>(logo.largura()) / logo.altura();
    const double razao_area = static_cast<double>(area.width) / area.height;
    int largura = area.width, altura = area.height;
    if (razao_logo > razao_area)
        altura = arredondar(static_cast<double>(logo.altura()) / logo.largura() * area.width);
    else if (razao_logo < razao_area)
        largura = arredondar(static_cast<double>(logo.largura()) / logo.altura() * area.height);
    // A very thin logo can round to nothing: 1000 × 1 in an area 200 wide would be 0.2 pixels
    // high.
    if (largura <= 0 || altura <= 0)
        throw Erro(CodigoErro::valor_invalido, "O logotipo não cabe no espaço da capa.");
    Imagem ajustado = reamostrar(logo, largura, altura, Filtro::Lanczos3);
    // Resampling brings back partial alpha at the edges, so it is made binary again before
    // pasting.
    tornar_alfa_binario(ajustado);
    return ajustado;
}

// Answers only whether the logo opens; any exception counts as no, even those abrir_logo lets
// through. Fitting it to a cover's area is not tried.
bool logo_is_renderable(std::string_view caminho) {
    try {
        return std::holds_alternative<Imagem>(abrir_logo(caminho));
    } catch (...) {
        return false;
    }
}

std::vector<CoverWarning> render_identity(Imagem& canvas, const CurveLayout& layout,
                                          const IdentityData& data, const Paleta& palette) {
    return render_identity(canvas, layout, data, palette, fontes_identidade_do_tema());
}

std::vector<CoverWarning> render_identity(Imagem& canvas, const CurveLayout& layout,
                                          const IdentityData& data, const Paleta& palette,
                                          const FontesIdentidade& fontes) {
    if (canvas.canais() != Canais::RGB)
        throw ErroContrato("a identidade é desenhada sobre uma imagem RGB");
    const double escala = escala_capa(canvas.largura(), canvas.altura());

    // Fit everything first: an overflow leaves the canvas untouched.
    const PixelRect& campo = layout.identity_safe_rect;
    const BlocoIdentidade bloco = escolher_bloco_identidade(campo, data.title, data.studio, escala, fontes);
    const std::optional<LinhaTexto> site = escolher_linha_site(layout.site_rect, data.site, escala, fontes);

    std::vector<CoverWarning> avisos;
    std::optional<Imagem> logo;
    auto aberto = abrir_logo(data.logo_path);
    if (auto* aviso = std::get_if<CoverWarning>(&aberto)) {
        avisos.push_back(std::move(*aviso));
    } else {
        try {
            // the light version on a dark cover, as the document's cover does
            const Imagem& aberta = std::get<Imagem>(aberto);
            logo = palette.claro() ? ajustar_logo(aberta, layout.logo_rect)
                                   : ajustar_logo(logo_bicolor(aberta), layout.logo_rect);
        } catch (const Erro& e) {
            if (e.tipo() != TipoErro::entrada) throw;
            avisos.push_back(aviso_logo_ilegivel());
        }
    }

    // Title and studio: the block centred vertically, each line centred by its ink box;
    // a second title line hangs one baseline step under the first.
    const auto centrada = [&](const CaixaTexto& c) {
        // The box's left offset is taken off so that the ink, not the origin, is centred: a field
        // at 100, 300 wide, with ink 200 wide starting at offset 4 gives 100 + 50 - 4 = 146, and
        // the ink begins at 150.
        return campo.x + dividir_piso(campo.width - c.largura(), 2) - c.esquerda;
    };
    const int altura_estudio = bloco.estudio ? bloco.estudio->caixa.altura() : 0;
    const int vao = bloco.titulo && bloco.estudio ? bloco.vao : 0;
    // The top of the whole block's ink: a field 200 high holding a title of 100, a gap of 20 and a
    // studio of 30 leaves 50, so the block starts 25 down.
    int topo = campo.y + dividir_piso(campo.height - bloco.altura_titulo() - altura_estudio - vao, 2);
    if (bloco.titulo) {
        const CaixaTexto& c = bloco.titulo->caixa;
        desenhar_linha(canvas, *bloco.titulo, centrada(c), topo - c.topo, fontes.titulo, palette.texto);
        if (bloco.titulo_segunda) {
            const CaixaTexto& c2 = bloco.titulo_segunda->caixa;
            desenhar_linha(canvas, *bloco.titulo_segunda, centrada(c2),
                           topo - c.topo + bloco.passo_titulo, fontes.titulo, palette.texto);
        }
        // Moves past the title's ink and the gap, leaving topo at the studio's ink top. Without a
        // title it stays at the block's top.
        topo += bloco.altura_titulo() + vao;
    }
    if (bloco.estudio) {
        const CaixaTexto& c = bloco.estudio->caixa;
        desenhar_linha(canvas, *bloco.estudio, centrada(c), topo - c.topo, fontes.texto,
                       palette.apagado);
    }

    if (site) {
        const PixelRect& r = layout.site_rect;
        const CaixaTexto& c = site->caixa;
        const int x = r.x + dividir_piso(r.width - c.largura(), 2) - c.esquerda;
        const int y = r.y + dividir_piso(r.height - c.altura(), 2) - c.topo;
        desenhar_linha(canvas, *site, x, y, fontes.texto, palette.acento);
    }

    // Pasted last, so the logo's visible pixels cover whatever was drawn beneath them.
    if (logo) colar_logo(canvas, *logo, layout.logo_rect);
    return avisos;
}

}  // namespace orvela
