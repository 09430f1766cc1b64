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

namespace orvela {

namespace {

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

[[noreturn]] void transbordar() { throw CoverTextOverflow(std::string(TEXTO_DA_CAPA_NAO_CABE)); }

void desenhar_linha(Imagem& canvas, const LinhaTexto& linha, int x, int y,
                    const std::optional<std::filesystem::path>& fonte, const Cor& cor) {
    FonteRaster::abrir_ou_padrao(fonte, linha.tamanho_px)
        .desenhar(canvas, x, y, linha.texto, cor_bytes(cor));
}

void tornar_alfa_binario(Imagem& rgba) {
    const std::size_t n = static_cast<std::size_t>(rgba.largura()) * rgba.altura();
    std::uint8_t* p = rgba.dados();
    for (std::size_t i = 0; i < n; ++i)
        if (p[i * 4 + 3] > 0) p[i * 4 + 3] = 255;
}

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

double escala_capa(int largura, int altura) {
    return std::min(static_cast<double>(largura) / LARGURA_PROJETO,
                    static_cast<double>(altura) / ALTURA_PROJETO);
}

int tamanho_escalado(int tamanho_projeto, double escala) {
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
        return static_cast<std::uint8_t>(std::clamp(arredondar(c * 255.0), 0, 255));
    };
    return {canal(cor.r), canal(cor.g), canal(cor.b)};
}

FontesIdentidade fontes_identidade_do_tema() {
    return {SERIF().arquivo, SANS_MEDIO().arquivo};
}

BlocoIdentidade escolher_bloco_identidade(const PixelRect& area, std::string_view titulo,
                                          std::string_view estudio, double escala,
                                          const FontesIdentidade& fontes) {
    titulo = aparar(titulo);
    estudio = aparar(estudio);

    // One empty option stands for an absent line.
    std::vector<std::optional<LinhaTexto>> titulos, estudios;
    if (titulo.empty()) {
        titulos.emplace_back();
    } else {
        for (auto& l : opcoes(titulo, TITLE_LADDER, escala, fontes.titulo, area)) titulos.emplace_back(l);
        if (titulos.empty()) transbordar();
    }
    if (estudio.empty()) {
        estudios.emplace_back();
    } else {
        for (auto& l : opcoes(estudio, STUDIO_LADDER, escala, fontes.texto, area)) estudios.emplace_back(l);
        if (estudios.empty()) transbordar();
    }

    const int vao = (!titulo.empty() && !estudio.empty()) ? tamanho_escalado(TITLE_STUDIO_GAP, escala) : 0;
    const auto altura = [](const std::optional<LinhaTexto>& l) { return l ? l->caixa.altura() : 0; };
    for (const auto& t : titulos)
        for (const auto& e : estudios)
            if (vao + altura(t) + altura(e) <= area.height) return {t, e, vao};
    transbordar();
}

std::optional<LinhaTexto> escolher_linha_site(const PixelRect& area, std::string_view site,
                                              double escala, const FontesIdentidade& fontes) {
    site = aparar(site);
    if (site.empty()) return std::nullopt;
    auto linhas = opcoes(site, SITE_LADDER, escala, fontes.texto, area);
    if (linhas.empty()) transbordar();
    return linhas.front();
}

std::variant<Imagem, CoverWarning> abrir_logo(std::string_view caminho) {
    const std::string_view aparado = aparar(caminho);
    if (aparado.empty()) return aviso_logo_ausente();
    const std::filesystem::path arquivo{std::string(aparado)};
    std::error_code erro;
    if (!std::filesystem::is_regular_file(arquivo, erro)) return aviso_logo_ausente();

    try {
        ImagemDecodificada lido = decodificar_arquivo(arquivo.string());
        Imagem rgba = converter(orientar(std::move(lido.imagem), lido.orientacao), Canais::RGBA);
        tornar_alfa_binario(rgba);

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

        Imagem recorte(x1 - x0 + 1, y1 - y0 + 1, Canais::RGBA);
        for (int y = 0; y < recorte.altura(); ++y)
            std::copy_n(rgba.pixel(x0, y0 + y), recorte.passo(), recorte.linha(y));
        return recorte;
    } catch (const ErroArquivo&) {
        return aviso_logo_ilegivel();
    } catch (const ErroEntrada&) {
        return aviso_logo_ilegivel();
    }
}

Imagem ajustar_logo(const Imagem& logo, const PixelRect& area) {
    const double razao_logo = static_cast<double>(logo.largura()) / logo.altura();
    const double razao_area = static_cast<double>(area.width) / area.height;
    int largura = area.width, altura = area.height;
    if (razao_logo > razao_area)
        altura = arredondar(static_cast<double>(logo.altura()) / logo.largura() * area.width);
    else if (razao_logo < razao_area)
        largura = arredondar(static_cast<double>(logo.largura()) / logo.altura() * area.height);
    if (largura <= 0 || altura <= 0) throw ErroEntrada("Logo does not fit its field");
    Imagem ajustado = reamostrar(logo, largura, altura, Filtro::Lanczos3);
    tornar_alfa_binario(ajustado);
    return ajustado;
}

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
    if (canvas.canais() != Canais::RGB) throw ErroEntrada("Identity canvas must be RGB");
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
            logo = ajustar_logo(std::get<Imagem>(aberto), layout.logo_rect);
        } catch (const ErroEntrada&) {
            avisos.push_back(aviso_logo_ilegivel());
        }
    }

    // Title and studio: the block centred vertically, each line centred by its ink box.
    struct Desenho {
        const LinhaTexto* linha;
        const std::optional<std::filesystem::path>* fonte;
        const Cor* cor;
    };
    std::vector<Desenho> linhas;
    if (bloco.titulo) linhas.push_back({&*bloco.titulo, &fontes.titulo, &palette.texto});
    if (bloco.estudio) linhas.push_back({&*bloco.estudio, &fontes.texto, &palette.apagado});
    int soma = 0;
    for (const auto& d : linhas) soma += d.linha->caixa.altura();
    const int vao = linhas.size() == 2 ? bloco.vao : 0;
    int topo = campo.y + dividir_piso(campo.height - soma - vao, 2);
    for (const auto& d : linhas) {
        const CaixaTexto& c = d.linha->caixa;
        const int x = campo.x + dividir_piso(campo.width - c.largura(), 2) - c.esquerda;
        desenhar_linha(canvas, *d.linha, x, topo - c.topo, *d.fonte, *d.cor);
        topo += c.altura() + vao;
    }

    if (site) {
        const PixelRect& r = layout.site_rect;
        const CaixaTexto& c = site->caixa;
        const int x = r.x + dividir_piso(r.width - c.largura(), 2) - c.esquerda;
        const int y = r.y + dividir_piso(r.height - c.altura(), 2) - c.topo;
        desenhar_linha(canvas, *site, x, y, fontes.texto, palette.acento);
    }

    if (logo) colar_logo(canvas, *logo, layout.logo_rect);
    return avisos;
}

}  // namespace orvela
