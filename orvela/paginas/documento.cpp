/*
 * Draws a book into a PDF: cover, photograph pages, contact-sheet pieces and a form page for the
 * client, then saves it. Coordinates here run top-down in points and are turned over only when a
 * PDF operator is written. Photographs reach a page either as assets passed to render_page or as
 * images embedded earlier by incorporar, and both kinds end in inserir_imagem. Layers are painted
 * in call order, so shadows precede photographs and outlines follow them. The mode decides whether
 * codes, calls and captions appear. Saving closes the document, whether or not it succeeds, so it
 * is the last call.
 */
#include "orvela/paginas/documento.hpp"
#include "orvela/paginas/documento_interno.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <span>
#include <system_error>
#include <utility>

#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/recursos.hpp"
#include "orvela/base/sistema/resumos.hpp"
#include "orvela/base/texto/contagem.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/paginas/folha_contato.hpp"
#include "orvela/paginas/tipografia_interno.hpp"
#include "orvela/plano/templates.hpp"

namespace orvela {

namespace {

using pdf::num;

constexpr double LINHA_MOLDURA = 0.45;
// How far a reduction's rounded sides may move its shape from the photograph's
// (a 100-pixel-wide thumbnail moves it by 0.5 %): within it the pixels fill their
// place, a stretch nobody sees.
constexpr double PROPORCAO_DO_ARREDONDAMENTO = 0.01;

// One flat translucent rectangle of a photograph's shadow; stacking a few of them imitates a soft
// edge without any raster image.
struct CamadaSombra {
    double deslocamento;  // to the right and down
    double crescimento;   // on every side
    double opacidade;
};
// Offset is never smaller than growth, so no layer shows above or to the left of the photograph.
// To the right and below they reach 3, 5 and 8 points. Where all three overlap the black adds up
// to about 14 %: 1 - 0.925 × 0.955 × 0.975.
constexpr CamadaSombra CAMADAS_SOMBRA[] = {
    {1.5, 1.5, 0.075},
    {3.0, 2.0, 0.045},
    {5.0, 3.0, 0.025},
};

// Gives the three operands only; the caller adds rg to fill or RG to stroke.
std::string rgb(const Cor& c) { return num(c.r) + " " + num(c.g) + " " + num(c.b); }

// "x y w h re" for a top-down rectangle.
std::string re(const pdf::PaginaPdf& pagina, const Retangulo& r) {
    // PDF measures from the bottom of the page and names a rectangle by its lower-left corner,
    // hence y1, the lower edge in top-down terms, goes through y_pdf.
    return num(r.x0) + " " + num(pagina.y_pdf(r.y1)) + " " + num(r.largura()) + " " +
           num(r.altura()) + " re";
}

// Rect is built from a corner and a size, Retangulo from its four edges; these two convert so that
// fit_contain can be used on places in points.
Retangulo de_rect(const Rect& r) { return {r.x(), r.y(), r.right(), r.bottom()}; }
Rect para_rect(const Retangulo& r) { return Rect(r.x0, r.y0, r.largura(), r.altura()); }

// Rectangles that do not meet give crossed edges (x1 below x0, or y1 below y0), so a caller has to
// test the result with vazio() before drawing it.
Retangulo intersecao(const Retangulo& a, const Retangulo& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Maps one code point to one code point and leaves alone whatever has no such capital in these
// ranges: ß stays ß, and Greek or Cyrillic letters pass through.
char32_t maiuscula(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    // Accented Latin-1 letters sit 32 above their capitals: é (0xE9) becomes É (0xC9). 0xF7 is the
    // division sign, which the same step would turn into a multiplication sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    // The capital of ÿ lies outside Latin-1, so the step of 32 does not reach it.
    if (c == 0xFF) return 0x178;
    // Latin Extended-A pairs: capital then small, on even or odd code points.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2) ? c - 1 : c;
    // In these two runs the capitals are the odd code points, the reverse of the line above: ž
    // (0x17E) becomes Ž (0x17D), while 0x17D stays as it is.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2) ? c : c - 1;
    return c;
}

}  // namespace

// Catalogue slots are fractions of the page, so the same template serves any format: on a page 800
// points wide, x = 0.25 lands at 200.
Retangulo em_pontos(const Rect& r, TamanhoPagina pagina) {
    return {r.x() * pagina.largura, r.y() * pagina.altura, r.right() * pagina.largura,
            r.bottom() * pagina.altura};
}

// Works on decoded code points, since changing bytes one by one would leave the accented letters
// of a UTF-8 text small.
std::string maiusculas(const std::string& texto) {
    std::string saida;
    saida.reserve(texto.size());
    for (char32_t c : decodificar_utf8(texto)) anexar_utf8(saida, maiuscula(c));
    return saida;
}

// ---------------------------------------------------------------------------
// RenderAsset

struct RenderAsset::Conteudo {
    // Filled before the content is shared as const and not changed afterwards; copies of an asset
    // point at the same bytes, so copying one does not copy the JPEG.
    Bytes bytes;
    // Both are mutable because the digest is worked out on first request, through a pointer to
    // const content; the flag lets copies in several threads ask for it at once.
    mutable std::once_flag calculado;
    mutable std::string sha256;
};

// A `proporcao` that is zero, negative or not finite gives way to the pixels' own ratio. A valid
// one is kept even when it differs slightly from the pixels, whose sides are rounded: a 3:2
// photograph reduced to 1000 × 667 can keep exactly 1.5.
RenderAsset::RenderAsset(std::string id, std::string label, Bytes jpeg, int width, int height,
                         double proporcao)
    : id_(std::move(id)),
      label_(std::move(label)),
      conteudo_([&jpeg] {
          // The content is built in place as mutable, filled, then handed on as const; a once_flag
          // can be neither copied nor moved, so the struct cannot be made elsewhere and moved in.
          auto conteudo = std::make_shared<Conteudo>();
          conteudo->bytes = std::move(jpeg);
          return std::shared_ptr<const Conteudo>(std::move(conteudo));
      }()),
      width_(width),
      height_(height),
      proporcao_(proporcao > 0.0 && std::isfinite(proporcao)
                     ? proporcao
                     : static_cast<double>(width) / std::max(1, height)) {
    // The members are initialised before this check runs, which is why the ratio above divides by
    // at least 1: a zero height must get as far as this error.
    if (width_ <= 0 || height_ <= 0)
        throw Erro(CodigoErro::imagem_invalida,
                   "A foto " + label_ + " tem largura ou altura zero.");
}

// Two copies of one asset are settled by the pointer, without comparing the JPEG bytes. The
// proportion takes no part, so assets that differ only in it count as equal.
bool RenderAsset::operator==(const RenderAsset& outro) const {
    return id_ == outro.id_ && label_ == outro.label_ && width_ == outro.width_ &&
           height_ == outro.height_ &&
           (conteudo_ == outro.conteudo_ || conteudo_->bytes == outro.conteudo_->bytes);
}

const Bytes& RenderAsset::jpeg() const { return conteudo_->bytes; }

const std::string& RenderAsset::sha256() const {
    // One caller computes while concurrent ones wait, and copies of the asset find the result too.
    // Should the computation throw, the flag stays unset and the next call tries again.
    std::call_once(conteudo_->calculado,
                   [&] { conteudo_->sha256 = sha256_hex(jpeg().data(), jpeg().size()); });
    return conteudo_->sha256;
}

// ---------------------------------------------------------------------------
// Documento

Documento::Documento(std::string titulo, std::string subtitulo, TamanhoPagina pagina,
                     Tipografia tipografia, OpcoesDocumento opcoes)
    : titulo_(std::move(titulo)),
      subtitulo_(std::move(subtitulo)),
      rodape_(std::move(opcoes.rodape)),
      nota_capa_(std::move(opcoes.nota_capa)),
      estudio_(std::move(opcoes.estudio)),
      site_(std::move(opcoes.site)),
      p_(opcoes.paleta),
      p_capa_(opcoes.paleta_capa.value_or(opcoes.paleta)),
      sombra_fotos_(opcoes.sombra_fotos),
      formulario_(opcoes.formulario),
      sangria_(opcoes.sangria > 0.0 ? opcoes.sangria : 0.0),
      impressao_(std::move(opcoes.impressao)),
      tamanho_(pagina),
      tipo_(std::move(tipografia)),
      logo_(std::move(opcoes.logo)),
      logo_proporcao_(opcoes.logo_proporcao),
      modo_(opcoes.modo),
      diagramacao_(opcoes.diagramacao),
      medianiz_(opcoes.medianiz),
      margem_(opcoes.margem),
      doc_(pdf::DocumentoPdf::criar(tipo_.contexto())) {}

Documento::~Documento() = default;
Documento::Documento(Documento&&) noexcept = default;
Documento& Documento::operator=(Documento&&) noexcept = default;

bool Documento::aberto() const { return doc_.aberto(); }

// The caption band is reserved under photographs only in proofs; in a photobook it is zero and
// that height goes to the photographs.
AreaPagina area_editorial(TamanhoPagina pagina, Modo modo, double margem, double medianiz) {
    return AreaPagina{.largura = pagina.largura,
                      .altura = pagina.altura,
                      .margem = margem,
                      .medianiz = medianiz,
                      .legenda = modo == Modo::prova ? LEGENDA_AJUSTADA : 0.0};
}

// The same page, margin and gutter that render_page fits photographs with, so a caller that plans
// with this gets the places that will be drawn.
AjusteDoLivro Documento::ajuste() const {
    return AjusteDoLivro{.modo = diagramacao_,
                         .area = area_editorial(tamanho_, modo_, margem_, medianiz_)};
}

void Documento::fechar() {
    // The embedded images are handles to objects of doc_, so they are let go before the document
    // they came from is closed.
    incorporadas_.clear();
    doc_.fechar();
}

// The page belongs to doc_ and is returned by reference. Without `com_fundo` the caller has to
// cover the whole sheet itself, bleed included, as capa does with its picture.
pdf::PaginaPdf& Documento::pagina_em_branco(TamanhoPagina tamanho, bool com_fundo) {
    pdf::PaginaPdf& pagina = doc_.nova_pagina(tamanho.largura, tamanho.altura, sangria_);
    // the background runs to the bleed's edges
    if (com_fundo)
        pagina.conteudo("q " + rgb(p_.fundo) + " rg " + num(-sangria_) + " " + num(-sangria_) +
                        " " + num(tamanho.largura + 2 * sangria_) + " " +
                        num(tamanho.altura + 2 * sangria_) + " re f Q");
    return pagina;
}

pdf::PaginaPdf& Documento::nova_pagina() { return pagina_em_branco(tamanho_, true); }

// Has to be called before the photograph is inserted: the layers are full rectangles, and only the
// fringe the photograph leaves uncovered should remain visible.
void Documento::desenhar_sombra_foto(pdf::PaginaPdf& pagina, const Retangulo& foto,
                                     const Retangulo& limite) {
    for (const CamadaSombra& camada : CAMADAS_SOMBRA) {
        const double o = camada.deslocamento;
        const double e = camada.crescimento;
        // For a photograph from x = 100 to 200, the first layer runs from 100 to 203 and the last
        // from 102 to 208.
        const Retangulo crescido{foto.x0 - e + o, foto.y0 - e + o, foto.x1 + e + o,
                                 foto.y1 + e + o};
        // Trimming to the limit keeps the shadow off the neighbouring cells; a layer with nothing
        // left inside is skipped, as crossed edges would give a negative size.
        const Retangulo recortado = intersecao(crescido, limite);
        if (recortado.vazio()) continue;
        // The opacity lives in a named graphics state of the page; q and Q keep it from leaking
        // into what is drawn next.
        const std::string estado = pagina.estado_grafico(camada.opacidade);
        pagina.conteudo("q /" + estado + " gs 0 0 0 rg " + re(pagina, recortado) + " f Q");
    }
}

void Documento::inserir_imagem(pdf::PaginaPdf& pagina, const Bytes& bytes, const Retangulo& destino,
                               bool manter_proporcao) {
    inserir_imagem(pagina, doc_.imagem(bytes.data(), bytes.size()), destino, manter_proporcao);
}

// Takes an image already in the document, so one embedding can be drawn many times. With
// `manter_proporcao` false the picture is stretched to the destination.
void Documento::inserir_imagem(pdf::PaginaPdf& pagina, const pdf::Obj& imagem,
                               const Retangulo& destino, bool manter_proporcao) {
    Retangulo alvo = destino;
    // Pixels of 1000 × 667 in a 3:2 place are off by 0.05 % and fill it; a 4:3 picture in the same
    // place is off by 11 % and is contained, leaving paper on two sides.
    if (manter_proporcao) {
        const auto [w, h] = doc_.tamanho_da_imagem(imagem);
        // A picture without height gives 0, which skips the fitting below and leaves the
        // destination as it is.
        const double pixels = h > 0 ? static_cast<double>(w) / h : 0.0;
        const double lugar = destino.altura() > 0.0 ? destino.largura() / destino.altura() : 0.0;
        // A place made to the photograph's own shape takes it whole: the pixels'
        // rounded sides differ from it by far less than a pixel, and containing them
        // would open a sliver of paper beside the photograph, off the gutter.
        if (pixels > 0.0 && std::abs(pixels / lugar - 1.0) > PROPORCAO_DO_ARREDONDAMENTO)
            alvo = de_rect(fit_contain(para_rect(destino), pixels));
    }
    const std::string nome = pagina.usar_imagem(imagem);
    // An image is painted into a unit square whose origin is the lower left, so the matrix holds
    // the wanted width and height and then the position of the lower-left corner.
    pagina.conteudo("q " + num(alvo.largura()) + " 0 0 " + num(alvo.altura()) + " " + num(alvo.x0) +
                    " " + num(pagina.y_pdf(alvo.y1)) + " cm /" + nome + " Do Q");
}

// Needs to run before the page's picture is drawn, since the bands reach under it. With no bleed
// there is nothing to continue.
void Documento::espelhar_na_sangria(pdf::PaginaPdf& pagina, const pdf::Obj& imagem) {
    if (sangria_ <= 0.0) return;
    const double W = pagina.largura(), H = pagina.altura(), s = sangria_;
    const std::string nome = pagina.usar_imagem(imagem);
    // Each of the eight bands around the page shows the picture flipped over the
    // edge it touches, so the pixels at the trim continue outward unbroken. The
    // bands reach a point inside the trim, under the picture drawn after them:
    // anti-aliased edges meet over the same colours, never over bare paper.
    constexpr double SOB = 1.0;
    for (int lado_x : {-1, 0, 1})
        for (int lado_y : {-1, 0, 1}) {
            // The centre is the page itself, which the caller fills with the unflipped picture.
            if (lado_x == 0 && lado_y == 0) continue;
            // With a page 800 wide and a bleed of 9, the left band runs from -9 to 1 and the right
            // one from 799 to 809. These are raw PDF coordinates, so lado_y = -1 is the bottom
            // edge.
            const double x0 = lado_x < 0 ? -s : (lado_x == 0 ? 0.0 : W - SOB);
            const double x1 = lado_x < 0 ? SOB : (lado_x == 0 ? W : W + s);
            const double y0 = lado_y < 0 ? -s : (lado_y == 0 ? 0.0 : H - SOB);
            const double y1 = lado_y < 0 ? SOB : (lado_y == 0 ? H : H + s);
            // A negative scale flips the picture and the shift puts the fold on the trim. On a
            // page 800 wide, the column 8 points inside the left edge lands at -8, and the one 8
            // points inside the right edge at 2 × 800 - 792 = 808.
            const double a = lado_x == 0 ? W : -W, e = lado_x > 0 ? 2 * W : 0.0;
            const double d = lado_y == 0 ? H : -H, f = lado_y > 0 ? 2 * H : 0.0;
            // The whole flipped picture is painted for each band, and the clip (re W n) lets only
            // the band through; Q drops the clip before the next one.
            pagina.conteudo("q " + num(x0) + " " + num(y0) + " " + num(x1 - x0) + " " +
                            num(y1 - y0) + " re W n " + num(a) + " 0 0 " + num(d) + " " + num(e) +
                            " " + num(f) + " cm /" + nome + " Do Q");
        }
}

// The stroke is centred on the rectangle's edge, so half of its width falls on the photograph;
// drawn before the picture, that half would be hidden.
void Documento::desenhar_contorno(pdf::PaginaPdf& pagina, const Retangulo& r, const Cor& cor,
                                  double espessura) {
    pagina.conteudo("q " + rgb(cor) + " RG " + num(espessura) + " w " + re(pagina, r) + " S Q");
}

void Documento::desenhar_linha(pdf::PaginaPdf& pagina, double x0, double y0, double x1, double y1,
                               const Cor& cor, double espessura) {
    pagina.conteudo("q " + rgb(cor) + " RG " + num(espessura) + " w " + num(x0) + " " +
                    num(pagina.y_pdf(y0)) + " m " + num(x1) + " " + num(pagina.y_pdf(y1)) +
                    " l S Q");
}

namespace {

// The "favorita" box: its side for a code of a given size and its gap to the code.
double lado_da_caixa(double tamanho_codigo) { return 1.25 * tamanho_codigo; }
// Space in points between the end of the code and its box; largura_do_codigo and escrever_codigo
// both count on it, so the room reserved matches the room used.
constexpr double VAO_DA_CAIXA = 4.0;
constexpr double TRACO_DA_CAIXA = 0.6;

}  // namespace

// Room for a code under a photograph. The code stays centred and its box stands to the right, so
// the box's width and gap are reserved on both sides. With boxes a photograph 150 points wide
// leaves 150 - 8 - 2 × (9 + 4) = 116.
double Documento::largura_do_codigo(double largura_foto) const {
    double reservado = 8.0;
    // Reserved for 7.2, the larger of the two starting sizes the callers use; a box for a smaller
    // code needs less.
    if (com_caixas()) reservado += 2.0 * (lado_da_caixa(7.2) + VAO_DA_CAIXA);
    // A photograph narrower than the reserve still yields a positive width for the caption
    // fitting.
    return std::max(1.0, largura_foto - reservado);
}

void Documento::escrever_codigo(pdf::PaginaPdf& pagina, const std::string& codigo,
                                const LegendaEncaixada& legenda, double centro, double linha_base,
                                double fundo_foto) {
    // What is printed is the fitted text, while the form field further down is named from the full
    // code, which a shortened caption would no longer identify.
    tipo_.escrever(pagina, centro, linha_base, legenda.texto, PapelTipografico::sans_medio,
                   legenda.tamanho, p_.apagado, legenda.entreletra, Alinhamento::centro);
    if (!com_caixas()) return;

    const double lado = lado_da_caixa(legenda.tamanho);
    // Measured with the size and letterspacing just written, otherwise the box would touch the
    // code or drift away from it.
    const double largura_texto = tipo_.largura(legenda.texto, PapelTipografico::sans_medio,
                                               legenda.tamanho, legenda.entreletra);
    // The box sits on the code's line, its bottom a little under the baseline as
    // descenders go, and always clear of the photograph above it.
    const double x0 = centro + largura_texto / 2.0 + VAO_DA_CAIXA;
    // At 7.2 points the box is 9 high. With the photograph ending at 100 and the baseline at
    // 109.2, its top is at 101.7; a baseline pushed up to 106 would give 98.5, so 101 is used
    // instead.
    const double y0 = std::max(fundo_foto + 1.0, linha_base + 1.5 - lado);
    const Retangulo caixa{x0, y0, x0 + lado, y0 + lado};

    // Both appearances in the box's own space: the outline in the code's colour,
    // and for the ticked state a check mark in the page's text colour.
    const double m = TRACO_DA_CAIXA / 2.0;
    // The rectangle is inset by half the stroke, so the line stays whole inside the box: for a
    // side of 9 it starts at 0.3 and measures 8.4.
    const std::string contorno = "q " + rgb(p_.apagado) + " RG " + num(TRACO_DA_CAIXA) + " w " +
                                 num(m) + " " + num(m) + " " + num(lado - 2.0 * m) + " " +
                                 num(lado - 2.0 * m) + " re S Q";
    // Here y grows upwards, unlike the page coordinates: the mark goes down from 0.52 to 0.28 of
    // the side, then up to 0.78. Its width follows the box, so it keeps its weight at both code
    // sizes.
    const std::string visto = "q " + rgb(p_.texto) + " RG " + num(lado * 0.14) + " w 1 J 1 j " +
                              num(lado * 0.22) + " " + num(lado * 0.52) + " m " + num(lado * 0.42) +
                              " " + num(lado * 0.28) + " l " + num(lado * 0.80) + " " +
                              num(lado * 0.78) + " l S Q";
    // Named as printed: no control character of a file's name reaches the form.
    const std::string nome = sem_controles(codigo);
    // A reader shows one appearance at a time, so the ticked one carries the outline as well as
    // the mark. The state name is the one salvar records in the document's information.
    pagina.caixa_de_marcar(pdf::CaixaDeMarcar{
        .nome = nome,
        .dica = "Favorita: " + nome,
        .estado = ESTADO_FAVORITA,
        .caixa = caixa,
        .marcada = contorno + "\n" + visto,
        .desmarcada = contorno,
    });
}

// A `pacote` of zero or less means no package: the request names no number and the hidden field is
// left out.
pdf::PaginaPdf& Documento::pagina_de_observacoes(int pacote) {
    const double W = tamanho_.largura;
    const double H = tamanho_.altura;
    const double esquerda = 0.16 * W, direita = 0.84 * W;
    pdf::PaginaPdf& pagina = nova_pagina();
    // From here y walks down the page, each step relative to the last, so moving one item moves
    // those below it. Only the bottom of the large field is tied to the page height.
    double y = 0.22 * H;
    tipo_.escrever(pagina, W / 2.0, y, "Observações", PapelTipografico::serif_italico, 26.0,
                   p_.texto, 0.0, Alinhamento::centro);
    y += 24.0;
    const std::string pedido = pacote > 0
                                   ? "O seu pacote inclui " + std::to_string(pacote) +
                                         (pacote == 1 ? " foto" : " fotos") +
                                         ". Marque as favoritas e escreva aqui o que quiser pedir."
                                   : "Marque as favoritas e escreva aqui o que quiser pedir.";
    tipo_.escrever(pagina, W / 2.0, y, pedido, PapelTipografico::sans, 9.0, p_.apagado, 0.4,
                   Alinhamento::centro);

    y += 34.0;
    tipo_.escrever(pagina, esquerda, y, "NOME", PapelTipografico::sans_medio, 7.0, p_.apagado, 1.4);
    // Fields are placed from their label's baseline, starting 6 points below it.
    pagina.campo_de_texto({.nome = CAMPO_CLIENTE,
                           .dica = "Seu nome",
                           .caixa = {esquerda, y + 6.0, direita, y + 30.0},
                           .tamanho = 11.0});
    y += 52.0;
    tipo_.escrever(pagina, esquerda, y, "OBSERVAÇÕES", PapelTipografico::sans_medio, 7.0,
                   p_.apagado, 1.4);
    // This field takes what height is left: on a page 595 high it runs from about 247 to 512.
    pagina.campo_de_texto({.nome = CAMPO_OBSERVACOES,
                           .dica = "Observações sobre as fotos escolhidas",
                           .caixa = {esquerda, y + 6.0, direita, 0.86 * H},
                           .tamanho = 11.0,
                           .multilinha = true});
    // The number travels inside the form without being seen, so whoever reads the returned file
    // can compare the ticks with the package; the empty box gives it no place on the page.
    if (pacote > 0)
        pagina.campo_de_texto({.nome = CAMPO_PACOTE,
                               .dica = "Fotos incluídas no pacote",
                               .caixa = {0.0, 0.0, 0.0, 0.0},
                               .valor = std::to_string(pacote),
                               .oculto = true});
    return pagina;
}

// Checks and converts everything before adding the page, then draws slot i with photograph i; the
// order of photo_ids is therefore what assigns photographs to places.
pdf::PaginaPdf& Documento::render_page(const PagePlan& page_plan, const Template& template_,
                                       const MapaAssets& assets) {
    const std::size_t slots = template_.slots().size();
    const std::size_t fotos = page_plan.photo_ids.size();
    if (slots != fotos)
        throw Erro(CodigoErro::plano_invalido, "A diagramação " + template_.id() + " comporta " +
                                                   std::to_string(slots) + " fotos, não " +
                                                   std::to_string(fotos) + ".");
    // All missing ids are gathered first so that a single error names them together.
    std::string ausentes;
    for (const std::string& id : page_plan.photo_ids) {
        // A photograph counts as prepared if it comes with this call or was embedded earlier by
        // incorporar.
        if (assets.count(id) || incorporadas_.count(id)) continue;
        if (!ausentes.empty()) ausentes += ", ";
        ausentes += id;
    }
    if (!ausentes.empty())
        throw Erro(CodigoErro::plano_invalido,
                   "Fotos do plano que não foram preparadas: " + ausentes + ".");

    // A slot without a caption band has a zero width or height there; one slot with a band is
    // enough for the proof to keep the template's own places.
    const bool tem_legendas = std::any_of(
        template_.slots().begin(), template_.slots().end(),
        [](const Slot& s) { return s.caption.width() != 0.0 && s.caption.height() != 0.0; });
    const Template layout =
        (modo_ == Modo::fotolivro || !tem_legendas) ? template_.resolve(modo_) : template_;

    // Conversion may read and encode a photograph, so the result is kept here for both the
    // proportions and the drawing. An asset passed in wins over an embedded copy with the same id.
    std::vector<std::optional<RenderAsset>> dadas(fotos);
    std::vector<double> proporcoes;
    for (std::size_t i = 0; i < fotos; ++i) {
        const std::string& id = page_plan.photo_ids[i];
        const auto dada = assets.find(id);
        if (dada != assets.end()) dadas[i].emplace(criar_render_asset(id, dada->second));
        // The check above guarantees the entry when no asset was given.
        proporcoes.push_back(dadas[i] ? dadas[i]->ratio() : incorporadas_.at(id).ratio);
    }
    // Fitted pages: each photograph's place comes from the page's photographs; its
    // shadow stays within half the gutter around its cell.
    const AjusteDoLivro livro = ajuste();
    // Left empty for catalogue pages, and the loop below uses that emptiness to tell the two
    // layouts apart.
    std::vector<Slot> ajustados;
    if (diagramacao_ == ModoDiagramacao::ajustada)
        ajustados = ajustar_pagina(template_, proporcoes, livro.area).lugares;

    // Nothing before this touches the document, so a refused plan or an unreadable photograph
    // leaves no blank page behind.
    pdf::PaginaPdf& pagina = nova_pagina();
    for (std::size_t i = 0; i < fotos; ++i) {
        const Slot& slot = ajustados.empty() ? layout.slots()[i] : ajustados[i];
        const std::string& id = page_plan.photo_ids[i];
        const std::optional<RenderAsset>& asset = dadas[i];
        // Null exactly when an asset was given; one of the two is therefore always there to supply
        // the label and the picture.
        const Incorporada* incorporada = asset ? nullptr : &incorporadas_.at(id);
        const std::string& label = asset ? asset->label() : incorporada->label;
        Retangulo limite, foto;
        if (ajustados.empty()) {
            // Catalogue slots are fractions of the page and rarely have the photograph's shape:
            // the photograph is contained in the slot, and its shadow may use the rest of it.
            limite = em_pontos(slot.rect, tamanho_);
            foto = de_rect(fit_contain(para_rect(limite), proporcoes[i]));
        } else {
            // Fitted places are already in points and in the photograph's shape, so they are used
            // without scaling or containing.
            foto = de_rect(slot.rect);
            const double folga = livro.area.medianiz / 2.0;
            // The lower limit is counted from the caption when there is one, which lets the shadow
            // fall into the band between photograph and gutter.
            limite = {foto.x0 - folga, foto.y0 - folga, foto.x1 + folga,
                      (slot.caption.vazio() ? foto.y1 : slot.caption.bottom()) + folga};
        }
        if (sombra_fotos_) desenhar_sombra_foto(pagina, foto, limite);
        if (asset)
            inserir_imagem(pagina, asset->jpeg(), foto, true);
        else
            inserir_imagem(pagina, incorporada->imagem, foto, true);
        desenhar_contorno(pagina, foto, p_.moldura, LINHA_MOLDURA);

        const bool com_legenda = slot.caption.width() != 0.0 && slot.caption.height() != 0.0;
        // The code is the last thing drawn for a slot, so a photobook, or a slot without a band,
        // can go straight to the next photograph.
        if (modo_ != Modo::prova || !com_legenda) continue;
        const Retangulo faixa =
            ajustados.empty() ? em_pontos(slot.caption, tamanho_) : de_rect(slot.caption);
        // Starting size only: encaixar_legenda_na_foto settles the final one, and the box and
        // baseline are then derived from legenda.tamanho.
        const double base = faixa.largura() >= 150.0 ? 7.2 : 6.2;
        const LegendaEncaixada legenda =
            encaixar_legenda_na_foto(tipo_, label, largura_do_codigo(foto.largura()), base);
        // Just under the photograph it names (the gap a caption keeps below the top
        // of its band), never lower than the band allows.
        const double linha_base = std::min(faixa.y1 - 2.0, foto.y1 + legenda.tamanho + 2.0);
        escrever_codigo(pagina, label, legenda, (foto.x0 + foto.x1) / 2.0, linha_base, foto.y1);
    }
    return pagina;
}

// Computes where each cover text goes without drawing anything; capa reads the result. `base`
// walks down from the anchor, a fraction of the page height, each item setting it for the next,
// and the finished block is lifted at the end if it comes too low.
BlocoCapa Documento::bloco_capa(double ancora) const {
    const double W = tamanho_.largura;
    const double H = tamanho_.altura;
    const double centro = W / 2.0;
    // An anchor in the lower half leaves little room beneath, so spacings and logo shrink and the
    // call follows the text instead of sitting near the foot of the page.
    const bool compacto = ancora > 0.5;
    BlocoCapa bloco;
    // The site line hangs from the bottom edge and is not moved by the lift below.
    bloco.site = H - 32.0;
    double base = H * ancora;
    bloco.rotulo = base;
    if (logo_) {
        // Any proportion fits a bounded box: a tall logo no longer pushes the text
        // off the page, a wide one keeps the box's width.
        const double proporcao =
            std::isfinite(logo_proporcao_) && logo_proporcao_ > 0.0 ? logo_proporcao_ : 40.0 / 21.0;
        const double largura_maxima =
            std::min(compacto ? 150.0 : 180.0, W * (compacto ? 0.34 : 0.4));
        // Whichever bound is tighter sets the width, and the height follows from it: a logo of
        // proportion 0.5 is at most half as wide as the greatest height allowed.
        const double largura = std::min(largura_maxima, LOGO_CAPA_ALTURA_MAXIMA * proporcao);
        const double altura = largura / proporcao;
        bloco.logo = Retangulo{centro - largura / 2.0, base + 18.0, centro + largura / 2.0,
                               base + 18.0 + altura};
        base += 18.0 + altura;
    } else if (!aparar(estudio_).empty()) {
        // Text positions are baselines, so the wordmark's own size is added to the gap; the logo,
        // placed by its top edge, needs only the gap.
        bloco.marca = base + 18.0 + TAMANHO_MARCA_ESTUDIO;
        base += 18.0 + TAMANHO_MARCA_ESTUDIO + 4.0;
    }
    base += compacto ? 44.0 : 52.0;
    bloco.titulo = base;
    // A title on two lines moves everything under it down by one line.
    const std::optional<TituloComposto> titulo = compor_titulo(titulo_, regra_titulo_capa(ancora));
    if (titulo && titulo->linhas.size() == 2) {
        // Only a title set on two lines has this value. If the title cannot be composed at all,
        // the block keeps its one-line positions.
        bloco.titulo_segunda = base + PASSO_LINHAS_TITULO * titulo->tamanho;
        base = *bloco.titulo_segunda;
    }
    bloco.filete = base + 18.0;
    bloco.meta = base + 38.0;
    // Compact, the call comes 26 points under the meta line; open, it stays 74 points above the
    // bottom edge however long the title is.
    bloco.chamada = compacto ? base + 64.0 : H - 74.0;
    bloco.nota = bloco.chamada + 18.0;

    // With a logo or a wordmark the block is measured and lifted to end well above
    // the site line (the compact block ends with the note, or the meta line on a
    // photobook, which has no call; the open one with the meta line, above the call
    // kept low on the page). Without either it stays where it always was, unless a
    // page lower than A4 brings its end too near the line under it.
    const double fim = compacto && modo_ == Modo::prova ? bloco.nota : bloco.meta;
    const double abaixo = compacto ? bloco.site : bloco.chamada;
    if (bloco.logo || bloco.marca || bloco.titulo_segunda || fim > abaixo - FOLGA_MINIMA_SITE) {
        const double limite = abaixo - FOLGA_SOBRE_SITE;
        // Never negative, so the block moves up or stays: ending at 560 with a limit of 540, it
        // rises 20, and ending at 500 it does not move.
        const double subida = std::max(0.0, fim - limite);
        // One shift for the whole block keeps its inner spacing; positions that may be absent are
        // moved separately below.
        for (double* y : {&bloco.rotulo, &bloco.titulo, &bloco.filete, &bloco.meta}) *y -= subida;
        if (bloco.titulo_segunda) *bloco.titulo_segunda -= subida;
        // In the open layout the call and note hang from the foot of the page and are the line the
        // block must clear, so they do not move with it.
        if (compacto) {
            bloco.chamada -= subida;
            bloco.nota -= subida;
        }
        if (bloco.logo) {
            // Both edges move together, which keeps the logo's height.
            bloco.logo->y0 -= subida;
            bloco.logo->y1 -= subida;
        }
        if (bloco.marca) *bloco.marca -= subida;
    }
    return bloco;
}

// The sizes are listed from largest to smallest, from 22 or 25 points down to TITULO_CAPA_MINIMO.
// The returned rule refers to `tipo`, which has to outlive it.
RegraTitulo regra_titulo_bloco_capa(const Tipografia& tipo, TamanhoPagina pagina, double ancora) {
    RegraTitulo regra;
    for (double t = ancora > 0.5 ? 22.0 : 25.0; t >= TITULO_CAPA_MINIMO; t -= 1.0)
        regra.tamanhos.push_back(t);
    // 45 points are kept free on each side of a centred title.
    regra.largura = pagina.largura - 90.0;
    // measured as it is written: shaped in the serif's file when there is one
    const auto arquivo = tipo.arquivo(PapelTipografico::serif);
    // `tipo` is captured by reference and the font file by value. The letterspacing of 0.4 is the
    // one capa writes the title with; if they differed, a title measured as fitting could run
    // over.
    regra.medir = [&tipo, arquivo](std::string_view linha, double tamanho) {
        return arquivo ? tipo.largura_modelada(linha, *arquivo, tamanho, 0.4)
                       : tipo.largura(linha, PapelTipografico::serif, tamanho, 0.4);
    };
    return regra;
}

// Puts a photograph in the document ahead of its page, so the caller can let go of the JPEG and
// still call render_page without it. The first asset for an id stays; later ones are ignored.
void Documento::incorporar(const RenderAsset& asset) {
    if (incorporadas_.count(asset.id())) return;
    pdf::Obj imagem = doc_.imagem(asset.jpeg().data(), asset.jpeg().size());
    // The label and ratio are kept beside the image because render_page needs them for the caption
    // and the place once the asset is gone.
    incorporadas_.emplace(asset.id(), Incorporada{std::move(imagem), asset.label(), asset.ratio()});
}

namespace {

// The call to the client and the note under it, centred in a field a cover left for
// them (points): the call as large as it fits from 10.5 pt down to 7, the note at
// 6.6 pt on one line, else on two balanced lines, else smaller.
void escrever_chamada(const Tipografia& tipo, pdf::PaginaPdf& pagina, const Retangulo& campo,
                      const std::string& chamada, const std::string& nota, const Cor& cor_chamada,
                      const Cor& cor_nota) {
    const double largura = campo.largura();
    double tamanho_chamada = 10.5;
    // Goes down in half points and stops at 7, even if the call is still too wide; encaixar then
    // deals with the remainder when it is written.
    while (tamanho_chamada > 7.0 &&
           tipo.largura(chamada, PapelTipografico::serif_italico, tamanho_chamada) > largura)
        tamanho_chamada -= 0.5;
    double tamanho_nota = 6.6, entreletra = 2.0;
    std::vector<std::string> linhas{nota};
    // Reads the current size and letterspacing by reference, so each turn of the loop measures
    // with the values just reduced.
    const auto cabe = [&](std::string_view linha) {
        return tipo.largura(linha, PapelTipografico::sans, tamanho_nota, entreletra) <= largura;
    };
    // At each size one line is tried first, then two. A note too wide at 6.6 is split and measured
    // again; if a half is still too wide, the size becomes 6.2 with letterspacing 1.7 and it
    // starts over on one line.
    while (!cabe(linhas.front()) || (linhas.size() == 2 && !cabe(linhas.back()))) {
        if (linhas.size() == 1) {
            if (auto duas = duas_linhas_equilibradas(nota, [&](std::string_view l) {
                    return tipo.largura(l, PapelTipografico::sans, tamanho_nota, entreletra);
                })) {
                linhas = {duas->first, duas->second};
                continue;
            }
        }
        // The loop ends here for a note that fits at no size; encaixar handles its lines when they
        // are written.
        if (tamanho_nota <= 5.0) break;
        tamanho_nota -= 0.4;
        entreletra = std::max(0.8, entreletra - 0.3);
        linhas = {nota};
    }
    const double entrelinha = tamanho_nota * 1.5;
    const double vao = nota.empty() ? 0.0 : tamanho_chamada * 0.9;
    const double altura = tamanho_chamada + (nota.empty() ? 0.0 : vao + entrelinha * linhas.size());
    const double centro = (campo.x0 + campo.x1) / 2.0;
    // Centres the text in the field's height, or starts at the top when the field is too low. In a
    // field 60 high with a one-line note the text measures 29.85, so the call's baseline is 15.08
    // + 8.4 = 23.48 under the top.
    double y = campo.y0 + std::max(0.0, (campo.altura() - altura) / 2.0) + tamanho_chamada * 0.8;
    tipo.escrever(pagina, centro, y,
                  tipo.encaixar(chamada, PapelTipografico::serif_italico, tamanho_chamada, largura),
                  PapelTipografico::serif_italico, tamanho_chamada, cor_chamada, 0.0,
                  Alinhamento::centro);
    if (nota.empty()) return;
    y += vao + tamanho_nota * 0.4;
    for (const std::string& linha : linhas) {
        // The step before the loop already moved part of the way, so the first line advances 0.6
        // of a line and a second one a full line.
        y += entrelinha * (&linha == &linhas.front() ? 0.6 : 1.0);
        tipo.escrever(
            pagina, centro, y,
            tipo.encaixar(linha, PapelTipografico::sans, tamanho_nota, largura, entreletra),
            PapelTipografico::sans, tamanho_nota, cor_nota, entreletra, Alinhamento::centro);
    }
}

// PDF colours run from 0 to 1: 255 gives 1 and 51 gives 0.2.
Cor cor_de(const std::array<std::uint8_t, 3>& c) {
    return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0};
}

}  // namespace

// Returns the characters escrever_modelado reported back while writing, each once and in order of
// appearance. With `identity_embedded` only `textos` and, in a proof, the call field are written
// over the picture; otherwise the whole title block is set here at `ancora`.
std::u32string Documento::capa(const Bytes& capa_jpeg, int quantidade, const std::string& chamada,
                               double ancora, bool identity_embedded,
                               const std::vector<TextoCapa>& textos, double pontos_por_pixel,
                               const std::optional<CampoChamada>& campo_chamada) {
    const TamanhoPagina tamanho = tamanho_;
    // No background is painted: the picture covers the page and its mirrored bands cover the
    // bleed.
    pdf::PaginaPdf& pagina = pagina_em_branco(tamanho, false);
    // Embedded once and drawn from the same object for the page and for the mirrored bands.
    const pdf::Obj imagem = doc_.imagem(capa_jpeg.data(), capa_jpeg.size());
    espelhar_na_sangria(pagina, imagem);
    // Stretched to the exact page, since containing it could leave a strip of paper at an edge.
    inserir_imagem(pagina, imagem, {0.0, 0.0, tamanho.largura, tamanho.altura}, false);
    std::u32string sem_desenho;
    const auto anotar = [&sem_desenho](const std::u32string& faltam) {
        for (char32_t c : faltam)
            if (sem_desenho.find(c) == std::u32string::npos) sem_desenho += c;
    };
    // Cover texts are placed in pixels of the cover picture. Position, size and letterspacing all
    // take the same factor: at 0.24 points per pixel, x = 1000 becomes 240.
    const double s = pontos_por_pixel;
    for (const TextoCapa& t : textos) {
        const Cor cor = cor_de(t.cor);
        anotar(tipo_.escrever_modelado(pagina, t.x * s, t.y * s, t.texto, t.fonte, t.tamanho * s,
                                       cor, t.entreletra * s));
    }
    if (identity_embedded) {
        // the call and the note speak to a client choosing photographs, as below
        if (modo_ == Modo::prova && campo_chamada)
            escrever_chamada(tipo_, pagina,
                             {campo_chamada->x0 * s, campo_chamada->y0 * s, campo_chamada->x1 * s,
                              campo_chamada->y1 * s},
                             chamada, nota_capa_, cor_de(campo_chamada->cor_chamada),
                             cor_de(campo_chamada->cor_nota));
        // Leaves before the label, logo, title, meta line and site, which would otherwise be
        // written over a cover that already has them.
        return sem_desenho;
    }

    const double W = tamanho.largura;
    const double centro = W / 2.0;
    const BlocoCapa bloco = bloco_capa(ancora);
    const Paleta& pc = p_capa_;

    tipo_.escrever(pagina, centro, bloco.rotulo,
                   modo_ == Modo::prova ? "PROVAS DO ENSAIO" : "FOTOLIVRO",
                   PapelTipografico::sans_medio, 8.0, pc.acento, 3.4, Alinhamento::centro);
    // bloco_capa sets this place only when logo_ exists, so the logo can be used without another
    // test.
    if (bloco.logo) inserir_imagem(pagina, *logo_, *bloco.logo, true);
    if (bloco.marca) {
        // Capitals are made before fitting because they are wider than the small letters; fitted
        // first, the name could outgrow its width.
        const std::string marca = maiusculas(aparado(estudio_));
        tipo_.escrever(pagina, centro, *bloco.marca,
                       tipo_.encaixar(marca, PapelTipografico::sans_medio, TAMANHO_MARCA_ESTUDIO,
                                      W - 90.0, 3.0),
                       PapelTipografico::sans_medio, TAMANHO_MARCA_ESTUDIO, pc.texto, 3.0,
                       Alinhamento::centro);
    }

    // The engine refuses a title that cannot be set before any photograph is read.
    const TituloComposto titulo = exigir_titulo(titulo_, regra_titulo_capa(ancora));
    // Looked up as in regra_titulo_bloco_capa, so the title is written by the same path it was
    // measured with.
    const auto arquivo_serif = tipo_.arquivo(PapelTipografico::serif);
    for (std::size_t i = 0; i < titulo.linhas.size(); ++i) {
        // The second position exists whenever there is a second line because bloco_capa composes
        // the same title with the same rule; the two calls have to stay alike.
        const double y = i == 0 ? bloco.titulo : *bloco.titulo_segunda;
        if (arquivo_serif)
            anotar(tipo_.escrever_modelado(pagina, centro, y, titulo.linhas[i], *arquivo_serif,
                                           titulo.tamanho, pc.texto, 0.4, Alinhamento::centro));
        else
            tipo_.escrever(pagina, centro, y, titulo.linhas[i], PapelTipografico::serif,
                           titulo.tamanho, pc.texto, 0.4, Alinhamento::centro);
    }
    desenhar_linha(pagina, centro - 18.0, bloco.filete, centro + 18.0, bloco.filete, pc.acento,
                   1.1);

    std::string meta;
    // An empty subtitle is left out along with its separator, so the line is then just the count.
    for (const std::string& parte : {subtitulo_, contagem(quantidade, "FOTO", "FOTOS")}) {
        if (parte.empty()) continue;
        if (!meta.empty()) meta += " · ";
        meta += parte;
    }
    tipo_.escrever(pagina, centro, bloco.meta, maiusculas(meta), PapelTipografico::sans, 7.5,
                   pc.apagado, 2.2, Alinhamento::centro);

    // The call and the note speak to a client choosing photographs: a photobook is
    // the finished book and carries neither.
    if (modo_ == Modo::prova) {
        tipo_.escrever(pagina, centro, bloco.chamada, chamada, PapelTipografico::serif_italico,
                       10.5, pc.texto, 0.0, Alinhamento::centro);
        tipo_.escrever(pagina, centro, bloco.nota, nota_capa_, PapelTipografico::sans, 6.6,
                       pc.apagado, 2.0, Alinhamento::centro);
    }
    tipo_.escrever(pagina, centro, bloco.site, site_, PapelTipografico::sans_medio, 6.6, pc.acento,
                   1.6, Alinhamento::centro);
    return sem_desenho;
}

// ---------------------------------------------------------------------------
// Contact-sheet pages

void Documento::moldura(pdf::PaginaPdf& pagina, int numero, int total) {
    // Draws the header and footer around a contact-sheet page; the photographs come from cartao.
    const double W = tamanho_.largura;
    const double H = tamanho_.altura;
    const double esquerda = MARGEM_LATERAL;
    const double direita = W - MARGEM_LATERAL;

    // Header: the logo (or the studio's name) left, the running title right.
    if (logo_) {
        // The logo's width follows from the fixed header height and its proportion, so the header
        // rule does not depend on the logo.
        inserir_imagem(pagina, *logo_,
                       {esquerda, TOPO_CABECALHO, esquerda + ALTURA_CABECALHO * logo_proporcao_,
                        TOPO_CABECALHO + ALTURA_CABECALHO},
                       true);
    } else if (!estudio_.empty()) {
        tipo_.escrever(pagina, esquerda, 38.0, maiusculas(estudio_), PapelTipografico::sans_medio,
                       8.0, p_.texto, 1.6);
    }
    // Limited to 55 % of the page width, because the logo or the studio's name shares the line
    // from the left.
    tipo_.escrever(pagina, direita, 40.0,
                   tipo_.encaixar(titulo_, PapelTipografico::serif_italico, 9.5, 0.55 * W),
                   PapelTipografico::serif_italico, 9.5, p_.apagado, 0.0, Alinhamento::direita);
    desenhar_linha(pagina, esquerda, Y_FILETE_TOPO, direita, Y_FILETE_TOPO, p_.filete, 0.6);
    // Painted over the first 30 points of the thin rule, so it has to come after it.
    desenhar_linha(pagina, esquerda, Y_FILETE_TOPO, esquerda + 30.0, Y_FILETE_TOPO, p_.acento, 1.2);

    // Footer: rule, then texts on one baseline below it.
    const double y_filete = H - ALTURA_RODAPE;
    const double base = H - 25.0;
    desenhar_linha(pagina, esquerda, y_filete, direita, y_filete, p_.filete, 0.6);
    // The footer text takes the left and sends the site to the centre; without it the site moves
    // to the left, and the page number keeps the right either way.
    if (!rodape_.empty()) {
        tipo_.escrever(pagina, esquerda, base, rodape_, PapelTipografico::sans, 6.2, p_.apagado,
                       1.4);
        if (!site_.empty())
            tipo_.escrever(pagina, W / 2.0, base, site_, PapelTipografico::sans_medio, 6.4,
                           p_.acento, 1.2, Alinhamento::centro);
    } else if (!site_.empty()) {
        tipo_.escrever(pagina, esquerda, base, site_, PapelTipografico::sans_medio, 6.4, p_.acento,
                       1.2);
    }
    tipo_.escrever(pagina, direita, base, numero_de_pagina(numero, total), PapelTipografico::serif,
                   8.5, p_.apagado, 0.0, Alinhamento::direita);
}

void Documento::cartao(pdf::PaginaPdf& pagina, const Retangulo& retangulo, const Bytes& jpeg,
                       double proporcao, const std::string& rotulo, double altura_legenda) {
    // Checked before any drawing, as the proportion is a divisor below.
    if (!std::isfinite(proporcao) || proporcao <= 0.0)
        throw ErroContrato("a proporção da foto deve ser um número positivo");
    // Breathing space is left on three sides; at the bottom the caption's height takes its place.
    const Retangulo caixa{retangulo.x0 + RESPIRO_CARTAO, retangulo.y0 + RESPIRO_CARTAO,
                          retangulo.x1 - RESPIRO_CARTAO, retangulo.y1 - altura_legenda};
    if (caixa.vazio()) return;  // a cell with no room for a photograph stays empty
    // `e` is the photograph's height. In a box of 200 × 150, proportion 1.5 gives min(133.3, 150)
    // = 133.3 and the full width of 200; proportion 0.75 gives 150 and a width of 112.5.
    const double e = std::min(caixa.largura() / proporcao, caixa.altura());
    const double largura = e * proporcao;
    const double x0 = caixa.x0 + (caixa.largura() - largura) / 2.0;
    const double y0 = caixa.y0 + (caixa.altura() - e) / 2.0;
    const Retangulo foto{x0, y0, x0 + largura, y0 + e};

    if (sombra_fotos_) desenhar_sombra_foto(pagina, foto, caixa);
    inserir_imagem(pagina, jpeg, foto, true);
    desenhar_contorno(pagina, foto, p_.moldura, 0.5);
    // An empty label means a card without a code, and so without a box to tick.
    if (rotulo.empty()) return;

    const double base = foto.largura() > 150.0 ? 7.2 : 6.2;
    const LegendaEncaixada legenda =
        encaixar_legenda_na_foto(tipo_, rotulo, largura_do_codigo(foto.largura()), base);
    // Measured from the photograph rather than the cell, so the code stays near a photograph that
    // does not fill its box. As the photograph ends at least altura_legenda above the cell's edge,
    // the baseline stays 6.5 points or more inside it.
    escrever_codigo(pagina, rotulo, legenda, (foto.x0 + foto.x1) / 2.0,
                    foto.y1 + altura_legenda - 6.5, foto.y1);
}

// Writes to a path and reports failures of the file as gravacao_falhou with the path and cause.
// The document is closed afterwards in either case.
void Documento::salvar(const std::filesystem::path& caminho) {
    const auto falhar = [&](int numero) {
        doc_.fechar();
        throw Erro(
            CodigoErro::gravacao_falhou,
            "Não foi possível gravar o PDF " + caminho.string() + ": " + causa_do_erro(numero));
    };
    // Opening creates the file or empties the one already there, before any of the PDF is written.
    const Descritor arquivo(
        ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // errno is read at once as the argument, before closing the document can change it.
    if (arquivo.fd() < 0) falhar(errno);
    try {
        salvar(arquivo.fd());
    } catch (const std::system_error& e) {
        // Only system errors are reworded; other exceptions pass on unchanged. The overload has
        // closed the document by then, so falhar closes it a second time.
        falhar(e.code().value());
    }
}

// Writes to a descriptor the caller opened and keeps. The information entries are set first
// because the save writes them out with the rest, and the document cannot be drawn on afterwards.
void Documento::salvar(int descritor) {
    try {
        const bool prova = modo_ == Modo::prova;
        // The information as the pages print it: no control character.
        doc_.definir_info("Title", sem_controles(titulo_) + (prova ? " — provas" : " — fotolivro"));
        doc_.definir_info("Author", sem_controles(estudio_));
        doc_.definir_info("Subject", prova ? ASSUNTO_DA_PROVA : "Fotolivro editorial");
        doc_.definir_info("Creator", "Tessela");
        // What tells a proof flattened by the client's reader from one made without boxes.
        if (com_caixas()) doc_.definir_info(INFO_CAIXAS, ESTADO_FAVORITA);
        doc_.definir_info("Producer", std::string(PRODUCT_NAME) + " " + ORVELA_VERSAO);
        doc_.intencao_saida_srgb();
        doc_.definir_info("CreationDate",
                          pdf::data_pdf(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count()));
        doc_.salvar(descritor, pdf::OpcoesSalvar{.deflate = true,
                                                 .lixo = 3,
                                                 .impressao = impressao_ ? &*impressao_ : nullptr});
    } catch (...) {
        // A failed save also closes the document and drops the embedded images, then lets the
        // original exception continue.
        fechar();
        throw;
    }
    fechar();
}

// ---------------------------------------------------------------------------
// Assets

RenderAsset criar_render_asset(const std::string& photo_id, const OrigemAsset& source) {
    // One overload for each form a photograph can arrive in; std::visit picks the one for the
    // alternative held.
    struct Visitante {
        const std::string& id;
        // Already prepared: the copy shares the JPEG bytes and keeps the asset's own id and label,
        // whatever `photo_id` says.
        RenderAsset operator()(const RenderAsset& asset) const { return asset; }
        // The costly case: the photograph is read from disk and encoded again. The size is that of
        // the decoded image, not the one recorded in PhotoInfo.
        RenderAsset operator()(const PhotoInfo& foto) const {
            const Imagem imagem = abrir(Foto{foto.path, foto.label});
            return RenderAsset(foto.id, foto.label, codificar_jpeg_colorido(imagem, 90),
                               imagem.largura(), imagem.altura());
        }
        // An image in memory has no name of its own, so the id also serves as the label printed
        // under it.
        RenderAsset operator()(const std::shared_ptr<const Imagem>& imagem) const {
            if (!imagem) throw ErroContrato("imagem ausente para a foto " + id);
            return RenderAsset(id, id, codificar_jpeg_colorido(*imagem, 90), imagem->largura(),
                               imagem->altura());
        }
        // The bytes are taken as they come and not encoded again; only the size is read from them.
        RenderAsset operator()(const Bytes& bytes) const {
            const TamanhoImagem t = ler_tamanho(std::span<const std::uint8_t>(bytes), id);
            return RenderAsset(id, id, bytes, t.largura, t.altura);
        }
    };
    return std::visit(Visitante{photo_id}, source);
}

}  // namespace orvela
