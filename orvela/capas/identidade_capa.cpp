/*
 * Fits the title, studio and site into the fields of a cover layout and draws them there together
 * with the logo. The fitting functions turn each text into options, one pixel size after another
 * from the largest down, and keep the first that fits. render_identity makes these choices and
 * prepares the logo before it changes a pixel; then it sets the texts and pastes the logo last.
 * verificar_identidade runs the same choices with no canvas, so a caller can learn early that a
 * text will be refused. The pieces share no state beyond their arguments, and the scale must be
 * the same throughout.
 */
#include "orvela/capas/identidade_capa.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/reamostragem.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/numeros.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/paginas/marca_dagua.hpp"

namespace orvela {

namespace {

// Compares ink sizes alone, and a text exactly as large as the area fits. The ink's offset from
// the drawing anchor is not counted, so whoever draws must subtract esquerda and topo to land
// inside the area.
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
        const FonteRaster f = FonteRaster::abrir_ou_padrao(fonte, tamanho);
        const CaixaTexto caixa = f.medir(texto);
        if (cabe(caixa, area)) saida.push_back({std::string(texto), tamanho, caixa});
    }
    return saida;
}

[[noreturn]] void transbordar() {
    throw Erro(CodigoErro::texto_nao_cabe, std::string(TEXTO_DA_CAPA_NAO_CABE));
}

// The file a role's text is really set in: its own when it opens, else the
// built-in font's.
std::filesystem::path arquivo_efetivo(const std::optional<std::filesystem::path>& fonte) {
    // Opened only to see whether it can be, so that the PDF text names the font that the measuring
    // fell back to. The path comes back empty when the built-in font has no file either.
    if (fonte && FonteRaster::abrir(*fonte, 12)) return *fonte;
    return FonteRaster::arquivo_padrao().value_or(std::filesystem::path());
}

// One line with its anchor at (x, y): drawn into the canvas, or, when `textos` is
// given, added there as PDF text with its pen on the baseline.
void desenhar_linha(Imagem& canvas, const LinhaTexto& linha, int x, int y,
                    const std::optional<std::filesystem::path>& fonte, const Cor& cor,
                    std::vector<TextoCapa>* textos) {
    const FonteRaster f = FonteRaster::abrir_ou_padrao(fonte, linha.tamanho_px);
    if (!textos) {
        f.desenhar(canvas, x, y, linha.texto, cor_bytes(cor));
        return;
    }
    // The raster anchor lies one ascent above the baseline: with y = 100 and an ascent of 40, the
    // pen goes to 140.
    textos->push_back(TextoCapa{linha.texto, arquivo_efetivo(fonte),
                                static_cast<double>(linha.tamanho_px), static_cast<double>(x),
                                static_cast<double>(y + f.ascendente()), cor_bytes(cor)});
}

// Turns an alpha of 1 into 255 as readily as one of 200; only 0 stays transparent. The buffer is
// walked as one run of four-byte pixels, so it must be RGBA with no padding between rows.
void tornar_alfa_binario(Imagem& rgba) {
    const std::size_t n = static_cast<std::size_t>(rgba.largura()) * rgba.altura();
    std::uint8_t* p = rgba.dados();
    for (std::size_t i = 0; i < n; ++i)
        if (p[i * 4 + 3] > 0) p[i * 4 + 3] = 255;
}

// The logo centred in its field, on a quiet panel of the cover's background
// (`margem` pixels around it) so that the photograph under the field does not
// break it up.
void colar_logo(Imagem& canvas, const Imagem& logo, const PixelRect& area,
                const std::array<int, 3>& fundo, int margem) {
    const int x0 = area.x + dividir_piso(area.width - logo.largura(), 2);
    const int y0 = area.y + dividir_piso(area.height - logo.altura(), 2);
    // The panel is cut to the canvas here, since writing past its edge would leave the buffer. It
    // surrounds the logo as resized, not the whole field, so it is often smaller than
    // painel_do_logo.
    for (int y = std::max(0, y0 - margem);
         y < std::min(canvas.altura(), y0 + logo.altura() + margem); ++y)
        for (int x = std::max(0, x0 - margem);
             x < std::min(canvas.largura(), x0 + logo.largura() + margem); ++x) {
            std::uint8_t* p = canvas.pixel(x, y);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(fundo[c]);
        }
    for (int y = 0; y < logo.altura(); ++y) {
        const int cy = y0 + y;
        if (cy < 0 || cy >= canvas.altura()) continue;
        for (int x = 0; x < logo.largura(); ++x) {
            const int cx = x0 + x;
            if (cx < 0 || cx >= canvas.largura()) continue;
            const std::uint8_t* origem = logo.pixel(x, y);
            // Skipped pixels keep the panel's colour and all others are copied opaque, with no
            // blending. That relies on the alpha having gone through tornar_alfa_binario; a
            // half-transparent edge would otherwise show at full strength.
            if (origem[3] == 0) continue;
            std::copy(origem, origem + 3, canvas.pixel(cx, cy));
        }
    }
}

}  // namespace

// The smaller ratio wins, so that sizes made for the design never outgrow the tighter side: a
// canvas of 3200 × 1131 gives min(2, 1) = 1.
double escala_capa(int largura, int altura) {
    return std::min(static_cast<double>(largura) / LARGURA_PROJETO,
                    static_cast<double>(altura) / ALTURA_PROJETO);
}

// The floor of 1 keeps a font size or margin from vanishing on tiny canvases: 14 at a scale of
// 0.03 is 0.42, which rounds to 0 and becomes 1.
int tamanho_escalado(int tamanho_projeto, double escala) {
    return std::max(1, arredondar(tamanho_projeto * escala));
}

// Neighbouring sizes can merge at small scales: at 0.5 the site ladder 18, 17, 16, 15, 14 becomes
// 9, 8, 8, 8, 7. Repeats are kept; they cost another measurement but do not change which size fits
// first.
std::vector<int> escada_escalada(std::span<const int> escada, double escala) {
    std::vector<int> saida;
    saida.reserve(escada.size());
    for (int d : escada) saida.push_back(tamanho_escalado(d, escala));
    return saida;
}

std::array<std::uint8_t, 3> cor_bytes(const Cor& cor) {
    const auto canal = [](double c) {
        // The clamp comes before the narrowing to a byte, so a channel of 1.2 gives 255 instead of
        // wrapping round. A channel of 0.5 is 127.5 and gives 128.
        return static_cast<std::uint8_t>(std::clamp(arredondar(c * 255.0), 0, 255));
    };
    return {canal(cor.r), canal(cor.g), canal(cor.b)};
}

FontesIdentidade fontes_identidade_do_tema() { return {SERIF().arquivo, SANS_MEDIO().arquivo}; }

// Two lines are measured from the ink top of the first to the ink bottom of the second, both
// counted from their own anchors. With a first topo of 10, a step of 60 and a second base of 50,
// the height is 60 + 50 - 10 = 100.
int BlocoIdentidade::altura_titulo() const {
    if (!titulo) return 0;
    if (!titulo_segunda) return titulo->caixa.altura();
    return passo_titulo + titulo_segunda->caixa.base - titulo->caixa.topo;
}

namespace {

// The title on two balanced lines at one pixel size, when they fit the area.
std::optional<BlocoIdentidade> titulo_em_duas_linhas(
    std::string_view titulo, int tamanho, const std::optional<std::filesystem::path>& fonte,
    const PixelRect& area) {
    const FonteRaster f = FonteRaster::abrir_ou_padrao(fonte, tamanho);
    // Balance is judged by ink width at this very size, so the split may fall between other words
    // at another size.
    const auto duas = duas_linhas_equilibradas(titulo, [&](std::string_view linha) {
        return static_cast<double>(f.medir(linha).largura());
    });
    if (!duas) return std::nullopt;
    BlocoIdentidade bloco;
    bloco.titulo = LinhaTexto{duas->first, tamanho, f.medir(duas->first)};
    bloco.titulo_segunda = LinhaTexto{duas->second, tamanho, f.medir(duas->second)};
    // Must be set before the check below, because altura_titulo adds this step to the height of a
    // two-line title.
    bloco.passo_titulo = arredondar(PASSO_LINHAS_TITULO * tamanho);
    if (std::max(bloco.titulo->caixa.largura(), bloco.titulo_segunda->caixa.largura()) >
            area.width ||
        bloco.altura_titulo() > area.height)
        return std::nullopt;
    return bloco;
}

// The title options, largest size first: at each size one line when it fits,
// else two balanced lines when they do.
std::vector<BlocoIdentidade> opcoes_titulo(std::string_view titulo, double escala,
                                           const std::optional<std::filesystem::path>& fonte,
                                           const PixelRect& area) {
    std::vector<BlocoIdentidade> titulos;
    // Size ranks above the number of lines: at scale 1, a title that needs two lines at 54 comes
    // ahead of the same title on one line at 52. A size at which neither form fits adds nothing.
    for (int tamanho : escada_escalada(TITLE_LADDER, escala)) {
        const FonteRaster f = FonteRaster::abrir_ou_padrao(fonte, tamanho);
        const CaixaTexto caixa = f.medir(titulo);
        if (cabe(caixa, area)) {
            BlocoIdentidade t;
            t.titulo = LinhaTexto{std::string(titulo), tamanho, caixa};
            titulos.push_back(std::move(t));
        } else if (auto duas = titulo_em_duas_linhas(titulo, tamanho, fonte, area)) {
            titulos.push_back(std::move(*duas));
        }
    }
    return titulos;
}

}  // namespace

namespace {

// The studio options, largest first; one empty option for an absent studio.
// An Erro texto_nao_cabe when a studio fits at no size.
std::vector<std::optional<LinhaTexto>> opcoes_estudio(std::string_view estudio, double escala,
                                                      const FontesIdentidade& fontes,
                                                      const PixelRect& area) {
    std::vector<std::optional<LinhaTexto>> estudios;
    if (estudio.empty()) {
        // One empty entry rather than an empty list, so that the pair search in montar_bloco still
        // runs once for each title.
        estudios.emplace_back();
        return estudios;
    }
    for (auto& l : opcoes(estudio, STUDIO_LADDER, escala, fontes.texto, area))
        estudios.emplace_back(l);
    if (estudios.empty())
        recusar_texto_da_capa(CampoDaCapa::estudio, estudio, [&](std::string_view e) {
            // Puts any trial text through the same ladder and area that the full name has just
            // failed.
            return !opcoes(e, STUDIO_LADDER, escala, fontes.texto, area).empty();
        });
    return estudios;
}

// The largest title that leaves room for some studio size beneath it, with the
// largest such studio; nothing when no pair fits.
std::optional<BlocoIdentidade> montar_bloco(const PixelRect& area, std::string_view titulo,
                                            const std::vector<std::optional<LinhaTexto>>& estudios,
                                            bool com_estudio, double escala,
                                            const FontesIdentidade& fontes) {
    // An absent title likewise becomes one blank option of height 0, which lets a studio alone, or
    // an empty block, go through the same search. A title that fits at no size leaves the list
    // empty and the result is nothing.
    std::vector<BlocoIdentidade> titulos;
    if (titulo.empty())
        titulos.emplace_back();
    else
        titulos = opcoes_titulo(titulo, escala, fontes.titulo, area);
    const int vao =
        (!titulo.empty() && com_estudio) ? tamanho_escalado(TITLE_STUDIO_GAP, escala) : 0;
    // The title is the outer loop, so it shrinks only after every studio size has failed beneath
    // it. In a field 100 high with a gap of 18, titles of 70 and 60 and studios of 25 and 20, the
    // sums are 113, 108, 103 and 98: the title of 60 with the studio of 20 is taken.
    for (const auto& t : titulos)
        for (const auto& e : estudios)
            if (vao + t.altura_titulo() + (e ? e->caixa.altura() : 0) <= area.height) {
                BlocoIdentidade bloco = t;
                bloco.estudio = e;
                bloco.vao = vao;
                return bloco;
            }
    return std::nullopt;
}

}  // namespace

BlocoIdentidade escolher_bloco_identidade(const PixelRect& area, std::string_view titulo,
                                          std::string_view estudio, double escala,
                                          const FontesIdentidade& fontes) {
    titulo = aparar(titulo);
    estudio = aparar(estudio);
    // The studio is judged alone first, so when both texts are too large the error is about the
    // studio. It also means that each option passed on already fits the field by itself.
    const auto estudios = opcoes_estudio(estudio, escala, fontes, area);
    if (auto bloco = montar_bloco(area, titulo, estudios, !estudio.empty(), escala, fontes))
        return *bloco;
    // A title the field cannot hold (with the studio, when there is one) is named
    // with how much of it fits, unless not even its first letter does.
    const auto cabe_com_estudio = [&](std::string_view t) {
        return montar_bloco(area, t, estudios, !estudio.empty(), escala, fontes).has_value();
    };
    // An empty title gets this far only in a field of negative height, since the studio options
    // fit without it. The general error is used here because there is no fitting part of the title
    // to report.
    if (titulo.empty() || caracteres_que_cabem(titulo, cabe_com_estudio) == 0) transbordar();
    recusar_titulo(titulo, cabe_com_estudio);
}

std::optional<LinhaTexto> escolher_linha_site(const PixelRect& area, std::string_view site,
                                              double escala, const FontesIdentidade& fontes) {
    site = aparar(site);
    if (site.empty()) return std::nullopt;
    auto linhas = opcoes(site, SITE_LADDER, escala, fontes.texto, area);
    if (linhas.empty())
        recusar_texto_da_capa(CampoDaCapa::site, site, [&](std::string_view s) {
            return !opcoes(s, SITE_LADDER, escala, fontes.texto, area).empty();
        });
    // The list runs from largest to smallest, so the first entry is the answer. The refusal above
    // has to throw, as front() needs a list that is not empty.
    return linhas.front();
}

PixelRect campo_do_titulo(const CurveLayout& layout, bool com_chamada) {
    PixelRect campo = layout.identity_safe_rect;
    // Subtracting the other field's rounded height, rather than rounding a share of its own, makes
    // the two fields meet with no gap or overlap: a height of 210 splits into 50 for the call and
    // 160 for the title.
    if (com_chamada) campo.height -= campo_da_chamada(layout).height;
    return campo;
}

PixelRect campo_da_chamada(const CurveLayout& layout) {
    const PixelRect& r = layout.identity_safe_rect;
    const int altura = arredondar(r.height * FRACAO_CHAMADA);
    return {r.x, r.bottom() - altura, r.width, altura};
}

// The chosen sizes are dropped; only the possible error matters. The answer holds for a drawing
// that uses the theme's fonts and the same scale, which render_identity takes from escala_capa of
// its canvas.
void verificar_identidade(const CurveLayout& layout, const IdentityData& data, double escala) {
    const FontesIdentidade fontes = fontes_identidade_do_tema();
    escolher_bloco_identidade(campo_do_titulo(layout, data.com_chamada), data.title, data.studio,
                              escala, fontes);
    escolher_linha_site(layout.site_rect, data.site, escala, fontes);
}

std::variant<Imagem, CoverWarning> abrir_logo(std::string_view caminho) {
    if (auto aviso = aviso_do_caminho_do_logo(caminho)) return *aviso;
    const std::filesystem::path arquivo{std::string(aparar(caminho))};

    try {
        Imagem rgba = converter(ler_logo(arquivo), Canais::RGBA);
        tornar_alfa_binario(rgba);

        // The bounds start inside out, so the first visible pixel sets all four. If none is
        // visible x1 stays at -1, and a wholly transparent logo is reported as unreadable.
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

        // Both bounds are inclusive, hence the + 1: visible columns 3 to 7 make a width of 5. Each
        // row copied below is as long as the crop's row, not the source's.
        Imagem recorte(x1 - x0 + 1, y1 - y0 + 1, Canais::RGBA);
        for (int y = 0; y < recorte.altura(); ++y)
            std::copy_n(rgba.pixel(x0, y0 + y), recorte.passo(), recorte.linha(y));
        return recorte;
    } catch (const Erro& e) {
        // Errors of kind execucao go on to the caller instead of being passed off as a bad logo,
        // and so do exceptions that are not an Erro. This is why logo_is_renderable needs its own
        // catch for everything.
        if (e.tipo() == TipoErro::execucao) throw;
        return aviso_logo_ilegivel();
    }
}

// The side that is tighter by aspect ratio takes the area's full length and the other follows: a
// 400 × 100 logo in a 200 × 100 area has ratio 4 against 2 and becomes 200 × 50. Logos smaller
// than the area are enlarged.
Imagem ajustar_logo(const Imagem& logo, const PixelRect& area) {
    const double razao_logo = static_cast<double>(logo.largura()) / logo.altura();
    const double razao_area = static_cast<double>(area.width) / area.height;
    int largura = area.width, altura = area.height;
    if (razao_logo > razao_area)
        altura = arredondar(static_cast<double>(logo.altura()) / logo.largura() * area.width);
    else if (razao_logo < razao_area)
        largura = arredondar(static_cast<double>(logo.largura()) / logo.altura() * area.height);
    // Very thin logos end here: 1000 × 1 in an area 200 wide would be 0.2 high, which rounds to 0.
    if (largura <= 0 || altura <= 0)
        throw Erro(CodigoErro::valor_invalido, "O logotipo não cabe no espaço da capa.");
    Imagem ajustado = reamostrar(logo, largura, altura, Filtro::Lanczos3);
    // Resampling mixes edge pixels and brings partial alpha back, so the alpha is made binary once
    // more before colar_logo sees it.
    tornar_alfa_binario(ajustado);
    return ajustado;
}

bool logo_is_renderable(std::string_view caminho) {
    try {
        // Covers opening only, at the cost of a full decode. A logo accepted here can still be
        // refused by ajustar_logo when a side rounds to 0.
        return std::holds_alternative<Imagem>(abrir_logo(caminho));
    } catch (...) {
        return false;
    }
}

// Uses the same scaled margin that render_identity gives to colar_logo, so the two must change
// together. At scale 1 a field 300 wide becomes 328. The result is not cut to the canvas and may
// start at negative coordinates.
PixelRect painel_do_logo(const PixelRect& logo_rect, double escala) {
    const int margem = tamanho_escalado(MARGEM_PAINEL_LOGO, escala);
    return {logo_rect.x - margem, logo_rect.y - margem, logo_rect.width + 2 * margem,
            logo_rect.height + 2 * margem};
}

std::vector<CoverWarning> render_identity(Imagem& canvas, const CurveLayout& layout,
                                          const IdentityData& data, const Paleta& palette) {
    return render_identity(canvas, layout, data, palette, fontes_identidade_do_tema());
}

std::vector<CoverWarning> render_identity(Imagem& canvas, const CurveLayout& layout,
                                          const IdentityData& data, const Paleta& palette,
                                          const FontesIdentidade& fontes,
                                          std::vector<TextoCapa>* textos) {
    // colar_logo writes three bytes for each pixel, so another layout of channels would be
    // corrupted.
    if (canvas.canais() != Canais::RGB)
        throw ErroContrato("a identidade é desenhada sobre uma imagem RGB");
    const double escala = escala_capa(canvas.largura(), canvas.altura());

    // Fit everything first: an overflow leaves the canvas untouched.
    const PixelRect campo = campo_do_titulo(layout, data.com_chamada);
    const BlocoIdentidade bloco =
        escolher_bloco_identidade(campo, data.title, data.studio, escala, fontes);
    const std::optional<LinhaTexto> site =
        escolher_linha_site(layout.site_rect, data.site, escala, fontes);

    std::vector<CoverWarning> avisos;
    std::optional<Imagem> logo;
    // A studio that gave its name and no logo misses nothing: the name is its mark.
    const bool sem_logo_por_escolha =
        aparar(data.logo_path).empty() && !aparar(data.studio).empty();
    auto aberto = abrir_logo(data.logo_path);
    if (auto* aviso = std::get_if<CoverWarning>(&aberto)) {
        // Silence needs both a blank logo path and a studio name. A path that was given but fails
        // still warns, studio or not.
        if (!sem_logo_por_escolha) avisos.push_back(std::move(*aviso));
    } else {
        try {
            // the light version on a dark cover, as the document's cover does
            const Imagem& aberta = std::get<Imagem>(aberto);
            logo = palette.claro()
                       ? ajustar_logo(aberta, layout.logo_rect)
                       : ajustar_logo(logo_bicolor(aberta, palette.fundo_rgb()), layout.logo_rect);
        } catch (const Erro& e) {
            // Nothing has been drawn yet, so an error passed on from here also leaves the canvas
            // as it was.
            if (e.tipo() != TipoErro::entrada) throw;
            avisos.push_back(aviso_logo_ilegivel());
        }
    }

    // Title and studio: the block centred vertically, each line centred by its ink box;
    // a second title line hangs one baseline step under the first.
    const auto centrada = [&](const CaixaTexto& c) {
        // Gives the anchor, not the ink's left edge. For a field at 100, 400 wide, with ink 301
        // wide and esquerda 3, it is 100 + 49 - 3 = 146, and the ink starts at 149.
        return campo.x + dividir_piso(campo.width - c.largura(), 2) - c.esquerda;
    };
    const int altura_estudio = bloco.estudio ? bloco.estudio->caixa.altura() : 0;
    const int vao = bloco.titulo && bloco.estudio ? bloco.vao : 0;
    // topo is the ink top of whatever comes next. In a field 200 high, a title of 60, a gap of 18
    // and a studio of 20 leave 102, so the block starts 51 below the field's top.
    int topo =
        campo.y + dividir_piso(campo.height - bloco.altura_titulo() - altura_estudio - vao, 2);
    if (bloco.titulo) {
        const CaixaTexto& c = bloco.titulo->caixa;
        desenhar_linha(canvas, *bloco.titulo, centrada(c), topo - c.topo, fontes.titulo,
                       palette.texto, textos);
        if (bloco.titulo_segunda) {
            const CaixaTexto& c2 = bloco.titulo_segunda->caixa;
            // The step is added to the first line's anchor, not to its ink top, matching the way
            // altura_titulo measures the pair.
            desenhar_linha(canvas, *bloco.titulo_segunda, centrada(c2),
                           topo - c.topo + bloco.passo_titulo, fontes.titulo, palette.texto,
                           textos);
        }
        // Moves on to the studio's ink top; it must use the same height and gap as the centring
        // above, or the block would sit off centre.
        topo += bloco.altura_titulo() + vao;
    }
    if (bloco.estudio) {
        const CaixaTexto& c = bloco.estudio->caixa;
        desenhar_linha(canvas, *bloco.estudio, centrada(c), topo - c.topo, fontes.texto,
                       palette.apagado, textos);
    }

    if (site) {
        const PixelRect& r = layout.site_rect;
        const CaixaTexto& c = site->caixa;
        const int x = r.x + dividir_piso(r.width - c.largura(), 2) - c.esquerda;
        const int y = r.y + dividir_piso(r.height - c.altura(), 2) - c.topo;
        desenhar_linha(canvas, *site, x, y, fontes.texto, palette.acento, textos);
    }

    // Pasted after the drawn texts, so the panel would cover any of them that it reaches. Texts
    // collected in `textos` are not in the canvas and are unaffected.
    if (logo)
        colar_logo(canvas, *logo, layout.logo_rect, palette.fundo_rgb(),
                   tamanho_escalado(MARGEM_PAINEL_LOGO, escala));
    return avisos;
}

}  // namespace orvela
