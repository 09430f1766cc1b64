#pragma once
// A thin owner layer over MuPDF's C API: contexts, PDF documents, buffers, PDF
// objects and fonts as RAII values, plus the few page-building steps the editorial
// document needs (a page with a MediaBox, a content stream we write as text,
// resources for fonts, images and graphics states, saving and reopening).
//
// MuPDF's own headers stay out of here: its handles are named as incomplete types
// only, so other stages can hold these owners but never reach into MuPDF. The
// error trap (`protegido`) and the MuPDF headers are in pdf_interno.hpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvela/base/imagem/geometria.hpp"
#include "orvela/base/imagem/imagem.hpp"
#include "orvela/base/sistema/erros.hpp"

// MuPDF's handles, incomplete here.
struct fz_context;
struct fz_display_list;
struct fz_font;
struct pdf_obj;
struct pdf_document;

namespace orvela::pdf {

// ---------------------------------------------------------------------------
// Context: one fz_context with the locks MuPDF needs so that clones of it can work
// on other threads. The root context and all its clones share one set of mutexes.
class Contexto : public std::enable_shared_from_this<Contexto> {
public:
    // A new root context (default allocator, default store size, document handlers).
    static std::shared_ptr<Contexto> criar();
    // A clone for another thread; it keeps the root alive.
    std::shared_ptr<Contexto> clonar() const;
    // Drops the decoded images MuPDF keeps for reuse (shared by the root and its
    // clones); those being drawn stay until their drawing ends.
    void esvaziar_armazem() const;

    ~Contexto();
    Contexto(const Contexto&) = delete;
    Contexto& operator=(const Contexto&) = delete;

    fz_context* get() const { return ctx_; }

    struct Travas;  // the mutex set, shared by a root and its clones

private:
    Contexto() = default;
    std::shared_ptr<Travas> travas_;
    std::shared_ptr<const Contexto> raiz_;
    fz_context* ctx_ = nullptr;
};
using ContextoPtr = std::shared_ptr<Contexto>;

// ---------------------------------------------------------------------------
// Owners of MuPDF objects. Each keeps its context alive.

// MuPDF's buffer type has no tag to name; pdf_interno.hpp converts this one.
struct BufferNativo;

class Buffer {
public:
    explicit Buffer(ContextoPtr ctx, std::size_t capacidade = 256);
    Buffer(ContextoPtr ctx, const std::uint8_t* dados, std::size_t tamanho);  // copies
    ~Buffer();
    Buffer(Buffer&& outro) noexcept;
    Buffer& operator=(Buffer&& outro) noexcept;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    void anexar(std::string_view texto);
    std::string_view ver() const;  // the bytes held, valid until the next change
    std::size_t tamanho() const;
    BufferNativo* get() const { return buf_; }

private:
    ContextoPtr ctx_;
    BufferNativo* buf_ = nullptr;
};

// A counted reference to a PDF object (direct or indirect).
class Obj {
public:
    Obj() = default;
    // Takes over one reference already held by the caller.
    Obj(ContextoPtr ctx, pdf_obj* adotado) : ctx_(std::move(ctx)), obj_(adotado) {}
    ~Obj();
    Obj(const Obj& outro);
    Obj& operator=(const Obj& outro);
    Obj(Obj&& outro) noexcept;
    Obj& operator=(Obj&& outro) noexcept;

    pdf_obj* get() const { return obj_; }
    explicit operator bool() const { return obj_ != nullptr; }

private:
    ContextoPtr ctx_;
    pdf_obj* obj_ = nullptr;
};

// A loaded font (fz_font).
class Fonte {
public:
    // A font file (TrueType/OpenType; index 0 of a collection).
    static Fonte de_arquivo(ContextoPtr ctx, const std::filesystem::path& caminho);
    // One of MuPDF's base-14 fonts by its PDF name ("Times-Roman", "Helvetica", ...).
    static Fonte base14(ContextoPtr ctx, const std::string& nome);

    Fonte() = default;
    ~Fonte();
    Fonte(const Fonte& outra);
    Fonte& operator=(const Fonte& outra);
    Fonte(Fonte&& outra) noexcept;
    Fonte& operator=(Fonte&& outra) noexcept;

    fz_font* get() const { return font_; }
    explicit operator bool() const { return font_ != nullptr; }
    // Glyph id for a Unicode code point (0 when the font lacks it).
    int glifo(char32_t codigo) const;
    // Horizontal advance of a glyph, in units of the font size.
    double avanco(int glifo) const;

private:
    Fonte(ContextoPtr ctx, fz_font* f) : ctx_(std::move(ctx)), font_(f) {}
    ContextoPtr ctx_;
    fz_font* font_ = nullptr;
};

// ---------------------------------------------------------------------------
// Number formatting for content streams: at most 4 decimals, no trailing zeros,
// never exponent notation ("12.5", "-0.25", "0").
std::string num(double valor);

class DocumentoPdf;

// A page's drawing, recorded once on the thread that owns its document and played
// back on any thread, each with its own context clone, as often as needed: pages
// are rasterised side by side while the document goes on being read.
class ListaDesenho {
public:
    ~ListaDesenho();
    ListaDesenho(ListaDesenho&& outra) noexcept;
    ListaDesenho& operator=(ListaDesenho&& outra) noexcept;
    ListaDesenho(const ListaDesenho&) = delete;
    ListaDesenho& operator=(const ListaDesenho&) = delete;

    // Draws the page into `destino` (RGB) at `escala` pixels per point, the top-left
    // corner of its MediaBox at (dx, dy) pixels, changing only the pixels inside
    // `recorte`. `ctx` is a context of the calling thread (a clone of the
    // document's); the list itself is only read.
    void desenhar(const ContextoPtr& ctx, Imagem& destino, double escala, double dx, double dy,
                  const PixelRect& recorte) const;

private:
    friend class DocumentoPdf;
    ListaDesenho(ContextoPtr ctx, fz_display_list* lista) : ctx_(std::move(ctx)), lista_(lista) {}
    ContextoPtr ctx_;  // the context that made it, which releases it
    fz_display_list* lista_ = nullptr;
};

// A check box form field placed on a page: a widget that carries its own
// appearance for each state, so that every reader draws it alike and none has to
// make one up. The appearances are content operators in the box's own space
// (origin at its bottom-left corner, one unit a point).
struct CaixaDeMarcar {
    std::string nome;        // the field's name
    std::string dica;        // what readers show over the box
    std::string estado;      // the name of the ticked state ("Off" is unticked)
    Retangulo caixa;         // top-down points on the page
    std::string marcada;     // the ticked appearance
    std::string desmarcada;  // the unticked appearance
};

// A check box field as read back from a file: its full name, the names of its
// ticked states (every appearance state but "Off"), its value (a name, or the
// text some writers put there instead), empty or "Off" when it is not ticked, the
// states its widgets show (/AS, "Off" left out) and the page of its first widget
// (from 1; 0 when none is on a page).
struct CampoMarcavel {
    std::string nome;
    std::vector<std::string> estados;
    std::string valor;
    std::vector<std::string> aparencias{};
    int pagina = 0;
};

// A text form field placed on a page, drawn by the readers from its default
// appearance (Helvetica, the size given; 0 fits the text to the box). A hidden
// one is read-only and never shown: it carries a value for whoever reads the
// file back.
struct CampoDeTexto {
    std::string nome;
    std::string dica;
    Retangulo caixa;  // top-down points on the page
    std::string valor{};
    double tamanho = 10.0;
    bool multilinha = false;
    bool oculto = false;
};

// A text field as read back from a file: its full name and its value.
struct CampoTextoLido {
    std::string nome;
    std::string valor;
};

// How many objects the walk of a form visits at most: a proof of tens of
// thousands of photographs needs a fraction of it.
inline constexpr std::size_t NOS_MAXIMOS_FORMULARIO = 200000;

// A form that would take more than NOS_MAXIMOS_FORMULARIO objects to walk. The
// message is the reader's own; whoever reads a file says what it is.
class FormularioGrandeDemais : public Erro {
public:
    FormularioGrandeDemais()
        : Erro(CodigoErro::valor_invalido, "O formulário do PDF passa de " +
                                               std::to_string(NOS_MAXIMOS_FORMULARIO) +
                                               " objetos.") {}
};

// One page being written. Coordinates given to the helpers are PDF points with the
// origin at the top-left corner and y growing downward; `y_pdf` turns such a y
// into the page's own bottom-up coordinate for operators we write ourselves.
class PaginaPdf {
public:
    // The page as trimmed; the bleed lies outside (negative coordinates and
    // beyond largura × altura).
    double largura() const { return largura_; }
    double altura() const { return altura_; }
    double y_pdf(double y_topo) const { return altura_ - y_topo; }

    // Appends operators to the page's content stream (a separating newline is added).
    void conteudo(std::string_view operadores);
    const Buffer& conteudo_atual() const { return conteudo_; }

    // Resources. Names are chosen by the caller for fonts; images and graphics
    // states get generated names ("Im1", "GS1"...), returned for use in operators.
    void definir_fonte(const std::string& nome, const Obj& fonte);
    bool tem_fonte(const std::string& nome) const;
    std::string usar_imagem(const Obj& imagem);
    // An ExtGState with fill (ca) and stroke (CA) opacity; equal pairs share one name.
    std::string estado_grafico(double opacidade_preenchimento, double opacidade_traco = 1.0);

    // Adds a check box field on this page and to the document's form.
    void caixa_de_marcar(const CaixaDeMarcar& caixa);
    // Adds a text field on this page and to the document's form.
    void campo_de_texto(const CampoDeTexto& campo);

    int indice() const { return indice_; }
    DocumentoPdf& documento() const { return *doc_; }

private:
    friend class DocumentoPdf;
    PaginaPdf(DocumentoPdf& doc, int indice, double largura, double altura, double sangria,
              Obj objeto, Obj recursos, Obj conteudo_ref);
    pdf_obj* subdicionario(const char* nome);  // Resources/<nome>, made on first use
    void gravar();                             // writes the content stream if changed

    DocumentoPdf* doc_;
    int indice_;
    double largura_, altura_;
    double sangria_;  // the content is shifted by it; annotations are not
    Obj objeto_;      // the page dictionary
    Obj recursos_;
    Obj conteudo_ref_;
    Buffer conteudo_;
    bool sujo_ = false;
    int proxima_imagem_ = 1;
    int proximo_estado_ = 1;
    std::map<std::pair<long, long>, std::string> estados_;
};

// The printing condition a print PDF is made for: the output-class ICC profile of
// the press (CMYK as a rule; RGB and grey presses have theirs too) and how the
// file's output intent names it.
struct CondicaoImpressao {
    std::vector<std::uint8_t> icc;
    int componentes = 4;        // of the profile's colour space: 1, 3 or 4
    std::string identificador;  // OutputConditionIdentifier: a registered name or "Custom"
    std::string descricao;      // the profile's own description
};

// The printing condition of an ICC profile file, or, with an empty path, of the
// standard CMYK press characterisation Debian's Ghostscript data installs (the
// SWOP press of package libgs-common). A file that cannot be read is an Erro
// arquivo_ilegivel; one that is no ICC profile, or no output profile of a grey,
// RGB or CMYK press, an Erro valor_invalido naming what it is; the standard
// profile missing, an Erro recurso_ausente.
CondicaoImpressao condicao_de_impressao(const std::filesystem::path& perfil = {});

struct OpcoesSalvar {
    bool deflate = true;  // compress streams
    int lixo = 3;         // garbage collection: 1 drop unused, 2 renumber, 3 merge duplicates
    // With a printing condition the file is written as PDF/X-4 for it: PDF 1.6,
    // the condition as its only output intent, XMP metadata matching the document
    // information (which must hold the title and creation date), a document ID,
    // Trapped False; every page with its TrimBox and BleedBox (the MediaBox when it
    // has no bleed) and no ArtBox; RGB images, and the pages' own RGB colours,
    // tagged with the sRGB profile, and pages that blend colours given an sRGB
    // transparency group. Every font must be embedded (Erro recurso_ausente
    // naming the first that is not).
    const CondicaoImpressao* impressao = nullptr;
};

// The owner of one pdf_document: either a new one being written or a file reopened.
class DocumentoPdf {
public:
    static DocumentoPdf criar(ContextoPtr ctx);
    // Opens an existing PDF; a file that cannot be opened is an Erro arquivo_ilegivel.
    static DocumentoPdf abrir(ContextoPtr ctx, const std::filesystem::path& caminho);
    // Opens a PDF held in memory (the bytes are copied); bytes that are no PDF are
    // an Erro pdf_invalido.
    static DocumentoPdf abrir(ContextoPtr ctx, const std::uint8_t* dados, std::size_t tamanho);

    ~DocumentoPdf();
    DocumentoPdf(DocumentoPdf&& outro) noexcept;
    DocumentoPdf& operator=(DocumentoPdf&& outro) noexcept;
    DocumentoPdf(const DocumentoPdf&) = delete;
    DocumentoPdf& operator=(const DocumentoPdf&) = delete;

    const ContextoPtr& contexto() const { return ctx_; }
    pdf_document* get() const { return doc_; }
    bool aberto() const { return doc_ != nullptr; }

    // Appends a page of the given size (MediaBox [0 0 largura altura]). With a
    // bleed of `sangria` points the MediaBox (and BleedBox) grows by it on every
    // side, the TrimBox is the page itself, and the content stream starts by
    // moving the origin to the trim: callers draw at the same coordinates with or
    // without bleed, and fill past the page's edges to reach into the bleed. The
    // page stays owned by the document; the reference is valid until it is closed.
    PaginaPdf& nova_pagina(double largura, double altura, double sangria = 0.0);

    // Indirect font objects, created once per document for each font.
    // CID: Type0 / Identity-H with the font file embedded and a ToUnicode CMap;
    // text then refers to glyph ids. Simple: WinAnsi-encoded (base-14 fonts are
    // referenced by name, not embedded).
    Obj fonte_cid(const Fonte& fonte);
    Obj fonte_simples(const Fonte& fonte);
    // Glyphs written with a CID font, each with the character it stands for. On
    // saving, every CID font with recorded glyphs is reduced to them (glyph ids
    // kept, so written text stays valid), named as a subset ("ABCDEF+Name"), and
    // given widths and a ToUnicode map for exactly those glyphs.
    void usar_glifos(const Fonte& fonte, const std::vector<std::pair<int, char32_t>>& glifos);
    // An image XObject from encoded bytes (JPEG, PNG, ...), kept as it is where
    // MuPDF can pass it through.
    Obj imagem(const std::uint8_t* dados, std::size_t tamanho);

    // Declares sRGB as the archival output intent, with the ICC profile embedded:
    // the photographs are sRGB, written as DeviceRGB. A print-exchange (PDF/X)
    // intent needs a press's profile instead: see OpcoesSalvar::impressao.
    void intencao_saida_srgb();
    // Document information ("Title", "Author", "Subject", "Creator"...), UTF-8.
    void definir_info(const std::string& chave, const std::string& valor);
    std::string info(const std::string& chave) const;

    // Writes every page's content, reduces the CID fonts to their written glyphs
    // and saves; the document stays open.
    void salvar(const std::filesystem::path& caminho, const OpcoesSalvar& opcoes = {});
    // The same through an open file descriptor, from its current offset; the
    // descriptor stays open and nothing is forced to disk here. A failed write
    // (a full disk) throws std::system_error with the system's error number.
    void salvar(int descritor, const OpcoesSalvar& opcoes = {});
    // Releases the document; safe to call twice.
    void fechar();

    // Reading (also valid for a document being written, after its pages are written).
    int contar_paginas();
    // Page size in points (width, height), as displayed.
    std::pair<double, double> tamanho_pagina(int indice);
    // The page's TrimBox (x0, y0, x1, y1 in PDF points, bottom-up), or its MediaBox
    // when it has none.
    std::array<double, 4> caixa_corte(int indice);
    std::array<double, 4> caixa_midia(int indice);
    // Width and height in pixels of an image XObject made by `imagem`.
    std::pair<int, int> tamanho_da_imagem(const Obj& imagem) const;
    // Rasterises one page to RGB at `escala` pixels per point.
    Imagem rasterizar(int indice, double escala);
    // Records one page's drawing, to be played back on other threads. From another
    // thread than the document's own, pass that thread's context clone (and let no
    // other thread use the document meanwhile); the page contents must have been
    // written (gravar_paginas) beforehand.
    ListaDesenho lista_de_desenho(int indice, const ContextoPtr& ctx = nullptr);
    // Writes pending page contents into their streams.
    void gravar_paginas();
    // The check box fields of the document's form, in the form's order. Hostile
    // forms (cycles, absurd depth) are walked once per object; a form past the
    // walk's bound (NOS_MAXIMOS_FORMULARIO objects) is never read in part: it
    // throws FormularioGrandeDemais.
    std::vector<CampoMarcavel> caixas_de_marcar();
    // The text fields of the document's form, in the form's order, walked alike.
    std::vector<CampoTextoLido> campos_de_texto();
    // Whether the document is encrypted with a password it cannot be read
    // without: the empty one (which opens files protected only against changes)
    // is tried, and no other.
    bool protegido_por_senha();

private:
    DocumentoPdf(ContextoPtr ctx, pdf_document* doc) : ctx_(std::move(ctx)), doc_(doc) {}
    ContextoPtr ctx_;
    pdf_document* doc_ = nullptr;
    std::vector<std::unique_ptr<PaginaPdf>> paginas_;
    std::map<fz_font*, Obj> fontes_cid_;
    std::map<fz_font*, Obj> fontes_simples_;
    std::map<fz_font*, std::map<int, char32_t>> glifos_usados_;
    Obj campos_;  // the form's Fields array, made with the first field

    friend class PaginaPdf;
    pdf_obj* campos_do_formulario();
    void reduzir_fontes();
    void declarar_pdfx4(const CondicaoImpressao& condicao);
};

// A PDF date ("D:20261215141302+00'00'") of a moment, in the machine's local time.
std::string data_pdf(std::int64_t segundos_unix);

}  // namespace orvela::pdf
