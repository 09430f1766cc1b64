#pragma once
// The editorial PDF: one cover page and the internal pages of a plan. Each
// internal page is drawn from its template's normalised slots and always shows
// whole photographs (contained, never cropped or stretched). Proofs ("prova")
// print each photograph's code under it; photobooks ("fotolivro") show the
// photographs alone. Thumbnails rasterise pages drawn by this same code.
//
// Coordinates are PDF points, origin at the page's top-left corner, y downward.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/geometria.hpp"
#include "orvela/base/imagem/imagem.hpp"
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/paginas/regra_titulo.hpp"
#include "orvela/paginas/tema.hpp"
#include "orvela/paginas/texto_capa.hpp"
#include "orvela/paginas/tipografia.hpp"
#include "orvela/plano/geometria.hpp"
#include "orvela/plano/modelos.hpp"

namespace orvela {

struct LegendaEncaixada;

// A photograph ready to embed: its encoded bytes (JPEG, kept as they are) and
// their pixel size. Immutable; copies share the bytes.
class RenderAsset {
public:
    // A width or height of 0 or less is the input error
    // "Render asset dimensions must be positive". `proporcao` is the photograph's
    // own width / height when the pixels were reduced from it: their rounded sides
    // would otherwise break a fitted page's ties differently from the plan, and give
    // the large cell to the photograph reduced for a small one. By default (0) the
    // pixels' own.
    RenderAsset(std::string id, std::string label, Bytes jpeg, int width, int height,
                double proporcao = 0.0);

    const std::string& id() const { return id_; }
    const std::string& label() const { return label_; }
    const Bytes& jpeg() const;
    // SHA-256 of the bytes in hexadecimal, computed once and shared by the copies.
    const std::string& sha256() const;
    int width() const { return width_; }
    int height() const { return height_; }
    double ratio() const { return proporcao_; }

    bool operator==(const RenderAsset& outro) const;

private:
    std::string id_;
    std::string label_;
    struct Conteudo;
    std::shared_ptr<const Conteudo> conteudo_;
    int width_;
    int height_;
    double proporcao_;
};

// What may be given for a photo id: a finished asset, a measured photograph (decoded
// from its file), a decoded image (shared, read-only) or encoded image bytes.
using OrigemAsset = std::variant<RenderAsset, PhotoInfo, std::shared_ptr<const Imagem>, Bytes>;
using MapaAssets = std::map<std::string, OrigemAsset>;

// The values of a document that have defaults.
struct OpcoesDocumento {
    std::optional<Bytes> logo;            // encoded logo image
    double logo_proporcao = 40.0 / 21.0;  // logo width / height
    std::string rodape;                   // contact-sheet footer text
    std::string nota_capa;                // cover note
    std::string estudio;
    std::string site;
    Paleta paleta = orvela::paleta();  // page palette
    Modo modo = Modo::prova;
    std::optional<Paleta> paleta_capa;  // cover palette; the page palette when absent
    bool sombra_fotos = false;
    // Proofs only: a "favorita" check box beside each code, a form field named
    // after the code, so that the client ticks the chosen photographs in the PDF.
    bool formulario = false;
    double sangria = 0.0;  // bleed around every page, in points (0: none)
    // Internal pages: the catalogue's slots, or fitted to their photographs with the
    // book's gutter and margin (points).
    ModoDiagramacao diagramacao = ModoDiagramacao::catalogo;
    double medianiz = MEDIANIZ_PADRAO_MM * PONTOS_POR_MM;
    double margem = MARGEM_PADRAO_MM * PONTOS_POR_MM;
    // A photobook for the press: saved as PDF/X-4 for this printing condition.
    std::optional<pdf::CondicaoImpressao> impressao;
};

// The band a fitted proof keeps under each photograph for its code and favourite
// box, in points: the code's baseline sits 9.2 pt under the photograph, the box
// ends 10.7 pt under it.
inline constexpr double LEGENDA_AJUSTADA = 13.0;

// The area a document's fitted pages are laid in: the page, the book's margin and
// gutter, and in proofs the caption band under every photograph.
AreaPagina area_editorial(TamanhoPagina pagina, Modo modo, double margem, double medianiz);

// The name of the ticked state of a "favorita" box: it tells our boxes from any
// other form's check boxes when a returned proof is read.
inline constexpr const char* ESTADO_FAVORITA = "Favorita";
// The text fields of a proof's last page, read back with the boxes.
inline constexpr const char* CAMPO_OBSERVACOES = "Observações";
inline constexpr const char* CAMPO_CLIENTE = "Cliente";
inline constexpr const char* CAMPO_PACOTE = "Pacote";
// The subject a proof's document information gives, and the entry that a proof
// made with boxes carries there (their ticked state), kept by readers that
// flatten the form.
inline constexpr const char* ASSUNTO_DA_PROVA = "Seleção de fotos do ensaio";
inline constexpr const char* INFO_CAIXAS = "Caixas";

// Where the cover page's own text goes, in points from the top of the page
// (baselines, and the logo's rectangle). The logo fits LOGO_CAPA_ALTURA_MAXIMA in
// height; a block that a logo makes too tall is lifted so that it ends
// FOLGA_SOBRE_SITE above the site line.
struct BlocoCapa {
    double rotulo = 0.0;
    std::optional<Retangulo> logo;
    // Without a logo, the studio's name stands in its place as a wordmark (baseline).
    std::optional<double> marca;
    double titulo = 0.0;
    std::optional<double> titulo_segunda;  // a title set on two lines
    double filete = 0.0;                   // the short rule under the title
    double meta = 0.0;
    double chamada = 0.0;
    double nota = 0.0;
    double site = 0.0;
};
inline constexpr double LOGO_CAPA_ALTURA_MAXIMA = 48.0;
inline constexpr double TAMANHO_MARCA_ESTUDIO = 12.0;
// The smallest title of the cover text block.
inline constexpr double TITULO_CAPA_MINIMO = 14.0;
inline constexpr double FOLGA_SOBRE_SITE = 24.0;
// The nearest the block's last line comes to the line under it before the block is
// lifted like one with a logo (A4 landscape keeps 8.7 pt).
inline constexpr double FOLGA_MINIMA_SITE = 8.0;

// How the cover text block sets the title for an anchor (compact above 0.5) on a
// page: serif with tracking 0.4, 22 pt (compact) or 25 pt down to 14 pt, lines no
// wider than the page less 90 pt.
RegraTitulo regra_titulo_bloco_capa(const Tipografia& tipo, TamanhoPagina pagina, double ancora);

class Documento {
public:
    // Every page has the size `pagina` (the book's format; A4 portrait or landscape
    // for a contact sheet), the cover included.
    Documento(std::string titulo, std::string subtitulo, TamanhoPagina pagina,
              Tipografia tipografia, OpcoesDocumento opcoes = {});
    ~Documento();
    Documento(Documento&&) noexcept;
    Documento& operator=(Documento&&) noexcept;
    Documento(const Documento&) = delete;
    Documento& operator=(const Documento&) = delete;

    // An empty page of the document's size, filled with the page background.
    pdf::PaginaPdf& nova_pagina();

    // Draws one internal page: every photograph contained in its slot, or in its
    // place fitted to the page's photographs, with its code under it in proofs.
    // Input errors (slot/photo count, missing assets) come before anything is drawn.
    pdf::PaginaPdf& render_page(const PagePlan& page_plan, const Template& template_,
                                const MapaAssets& assets);

    // The last page of a proof with boxes: where the client writes a name and a
    // note ("a 12 sem as olheiras, por favor") into two text fields that come
    // back with the ticked boxes, and, with a package, how many photographs it
    // includes, also kept in a hidden field for the read-back.
    pdf::PaginaPdf& pagina_de_observacoes(int pacote);

    // Puts the asset's photograph into the PDF now, as an image that pages drawn
    // later find by its photo id when their assets map lacks it, so the caller
    // can drop the encoded bytes at once: an export keeps each photograph only
    // as the PDF's own image stream. The same id again keeps the first.
    void incorporar(const RenderAsset& asset);

    // Adds the cover page: the finished cover picture over the whole page and, unless
    // the picture already carries its identity, the centred text block from
    // `ancora` × page height down.
    // The cover's own lines (`textos`, in pixels of the picture) are written over it
    // as PDF text, `pontos_por_pixel` points to a pixel. Titles and cover lines are
    // shaped (HarfBuzz); gives the characters that no font could draw, left out.
    // On a proof whose picture carries its identity, the call and the note go in
    // `campo_chamada`, made smaller (the note on two lines) where they are wide.
    std::u32string capa(const Bytes& capa_jpeg, int quantidade, const std::string& chamada,
                        double ancora = 0.34, bool identity_embedded = false,
                        const std::vector<TextoCapa>& textos = {},
                        double pontos_por_pixel = 72.0 / 150.0,
                        const std::optional<CampoChamada>& campo_chamada = std::nullopt);
    // The cover text's positions for an anchor on this document's page.
    BlocoCapa bloco_capa(double ancora) const;
    RegraTitulo regra_titulo_capa(double ancora) const {
        return regra_titulo_bloco_capa(tipo_, tamanho_, ancora);
    }

    // Contact-sheet pages (their grid is in folha_contato.hpp): the header (logo
    // or studio name, running title, rules) and the footer (rule, footer text,
    // site, "03 / 12") of page `numero` of `total`.
    void moldura(pdf::PaginaPdf& pagina, int numero, int total);
    // One card in its cell: the photograph of width/height `proporcao` contained
    // above the caption band, outlined, and its code centred under it unless
    // `rotulo` is empty.
    void cartao(pdf::PaginaPdf& pagina, const Retangulo& retangulo, const Bytes& jpeg,
                double proporcao, const std::string& rotulo,
                double altura_legenda = ALTURA_LEGENDA);

    // Sets the document information (creation date included), writes the file
    // (fonts reduced to the glyphs written, deflate, garbage level 3) and closes the
    // document, also when writing fails. By path a failure is Erro gravacao_falhou naming the
    // file; through a descriptor a failed write is std::system_error.
    void salvar(const std::filesystem::path& caminho);
    void salvar(int descritor);
    // Closes an unsaved document; nothing when already closed.
    void fechar();
    bool aberto() const;

    // The MuPDF document (rasterising thumbnails, reading back).
    pdf::DocumentoPdf& pdf() { return doc_; }

    const std::string& titulo() const { return titulo_; }
    const std::string& subtitulo() const { return subtitulo_; }
    const std::string& rodape() const { return rodape_; }
    const std::string& nota_capa() const { return nota_capa_; }
    const std::string& estudio() const { return estudio_; }
    const std::string& site() const { return site_; }
    const Paleta& p() const { return p_; }
    const Paleta& p_capa() const { return p_capa_; }
    bool sombra_fotos() const { return sombra_fotos_; }
    // Whether codes get their "favorita" boxes (proofs with a form only).
    bool com_caixas() const { return formulario_ && modo_ == Modo::prova; }
    double sangria() const { return sangria_; }
    const std::optional<pdf::CondicaoImpressao>& impressao() const { return impressao_; }
    TamanhoPagina tamanho() const { return tamanho_; }
    const Tipografia& tipo() const { return tipo_; }
    const std::optional<Bytes>& logo() const { return logo_; }
    double logo_proporcao() const { return logo_proporcao_; }
    Modo modo() const { return modo_; }
    // How the internal pages of this document are laid out.
    AjusteDoLivro ajuste() const;

private:
    pdf::PaginaPdf& pagina_em_branco(TamanhoPagina tamanho, bool com_fundo);
    // Three soft black layers below and to the right of `foto`, clipped to `limite`.
    void desenhar_sombra_foto(pdf::PaginaPdf& pagina, const Retangulo& foto,
                              const Retangulo& limite);
    // Embeds encoded image bytes into `destino`; keeping proportions centres the
    // image's own proportion inside it.
    void inserir_imagem(pdf::PaginaPdf& pagina, const Bytes& bytes, const Retangulo& destino,
                        bool manter_proporcao);
    void inserir_imagem(pdf::PaginaPdf& pagina, const pdf::Obj& imagem, const Retangulo& destino,
                        bool manter_proporcao);
    // Continues a full-page picture into the bleed with its own edges, mirrored;
    // drawn before the picture itself.
    void espelhar_na_sangria(pdf::PaginaPdf& pagina, const pdf::Obj& imagem);
    void desenhar_contorno(pdf::PaginaPdf& pagina, const Retangulo& r, const Cor& cor,
                           double espessura);
    void desenhar_linha(pdf::PaginaPdf& pagina, double x0, double y0, double x1, double y1,
                        const Cor& cor, double espessura);
    // The width a code may take under a photograph `largura_foto` wide, the box
    // and its gap set aside on both sides so that the centred code keeps its box
    // within the photograph's width.
    double largura_do_codigo(double largura_foto) const;
    // The code centred on `centro` at `linha_base`, then its box just right of it,
    // never above `fundo_foto` (the photograph's bottom edge).
    void escrever_codigo(pdf::PaginaPdf& pagina, const std::string& codigo,
                         const LegendaEncaixada& legenda, double centro, double linha_base,
                         double fundo_foto);

    std::string titulo_, subtitulo_, rodape_, nota_capa_, estudio_, site_;
    Paleta p_;
    Paleta p_capa_;
    bool sombra_fotos_;
    bool formulario_;
    double sangria_;
    std::optional<pdf::CondicaoImpressao> impressao_;
    TamanhoPagina tamanho_;
    Tipografia tipo_;
    std::optional<Bytes> logo_;
    double logo_proporcao_;
    Modo modo_;
    ModoDiagramacao diagramacao_;
    double medianiz_;
    double margem_;
    pdf::DocumentoPdf doc_;
    struct Incorporada {
        pdf::Obj imagem;
        std::string label;
        double ratio;
    };
    std::map<std::string, Incorporada> incorporadas_;  // by photo id
};

}  // namespace orvela
