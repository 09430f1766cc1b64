#include "orvela/paginas/tipografia.hpp"
#include "orvela/paginas/tipografia_interno.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/texto/texto.hpp"

namespace orvela {

namespace {

constexpr char32_t RETICENCIAS = U'\u2026';

// The PDF name of each base-14 short name.
std::string nome_base14(std::string_view curto) {
    if (curto == "tiro") return "Times-Roman";
    if (curto == "tiit") return "Times-Italic";
    if (curto == "hebo") return "Helvetica-Bold";
    return "Helvetica";
}

// A PDF text string in UTF-16BE with its byte-order mark, as hexadecimal digits.
std::string texto_utf16(const std::u32string& texto) {
    std::string hex = "FEFF";
    char par[16];
    for (char32_t c : texto) {
        // Characters past U+FFFF need a surrogate pair: U+1F600 leaves v = F600, giving D83D and
        // DE00. The eight digits and the terminator fit in `par`.
        if (c > 0xFFFF) {
            const char32_t v = c - 0x10000;
            std::snprintf(par, sizeof par, "%04X%04X", static_cast<unsigned>(0xD800 + (v >> 10)),
                          static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
        } else {
            std::snprintf(par, sizeof par, "%04X", static_cast<unsigned>(c));
        }
        hex += par;
    }
    return hex;
}

}  // namespace

const std::vector<std::filesystem::path>& fontes_de_reserva() {
    // Here names outrank folders, the reverse of procurar_fonte: the break leaves only the folder
    // loop, so each name contributes its first hit and the list keeps the order of NOMES.
    // modelador appends them in that order after the requested font. The search runs once per
    // process.
    static const std::vector<std::filesystem::path> reservas = [] {
        static constexpr std::string_view NOMES[] = {"DejaVuSans.ttf",
                                                     "NotoSans-Regular.ttf",
                                                     "NotoSansArabic-Regular.ttf",
                                                     "NotoSansHebrew-Regular.ttf",
                                                     "arial.ttf",
                                                     "tahoma.ttf",
                                                     "Arial Unicode.ttf",
                                                     "seguisym.ttf",
                                                     "seguiemj.ttf",
                                                     "Symbola.ttf"};
        std::vector<std::filesystem::path> achadas;
        for (const std::string_view nome : NOMES)
            for (const auto& pasta : pastas_de_fontes()) {
                const auto caminho = pasta / std::string(nome);
                std::error_code erro;
                if (std::filesystem::is_regular_file(caminho, erro)) {
                    achadas.push_back(caminho);
                    break;
                }
            }
        return achadas;
    }();
    return reservas;
}

// Codes 0x20 to 0x7E and 0xA0 to 0xFF are their own byte; the table fills part of the gap between,
// as U+2026 to 0x85. Control characters and all else give nothing, which desenhado turns into "?".
std::optional<unsigned char> codigo_winansi(char32_t c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    static constexpr std::pair<char32_t, unsigned char> EXTRAS[] = {
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
        {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A},
        {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92},
        {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
        {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C},
        {0x017E, 0x9E}, {0x0178, 0x9F},
    };
    for (const auto& [codigo, byte] : EXTRAS)
        if (codigo == c) return byte;
    return std::nullopt;
}

// ---------------------------------------------------------------------------

Tipografia::Tipografia(pdf::ContextoPtr ctx)
    : Tipografia(std::array<Fonte, 4>{SERIF(), SERIF_ITALICO(), SANS(), SANS_MEDIO()},
                 std::move(ctx)) {}

// The four fonts follow the order of PAPEIS_TIPOGRAFICOS, and papel() indexes by the enum's value,
// so the three orders must agree. A null context makes a new one, and then only documents made
// with ctx_ can be written to.
Tipografia::Tipografia(const std::array<Fonte, 4>& papeis, pdf::ContextoPtr ctx)
    : ctx_(ctx ? std::move(ctx) : pdf::Contexto::criar()) {
    for (std::size_t i = 0; i < 4; ++i) {
        Papel& p = papeis_[i];
        p.nome_recurso = std::string(nome_recurso(PAPEIS_TIPOGRAFICOS[i]));
        if (papeis[i].arquivo) {
            try {
                p.fonte = pdf::Fonte::de_arquivo(ctx_, *papeis[i].arquivo);
                p.do_arquivo = true;
                p.arquivo = papeis[i].arquivo;
                p.nome_escrita = p.nome_recurso;
            } catch (const Erro&) {
                // An unreadable file serves nothing; the base-14 font stands in.
            }
        }
        // Reached both when no file was found and when loading threw an Erro, since do_arquivo is
        // set only after de_arquivo returns. nome_escrita is the name used in page resources: the
        // role's own for a file, the short name for a base-14 font.
        if (!p.do_arquivo) {
            p.fonte = pdf::Fonte::base14(ctx_, nome_base14(papeis[i].embutida));
            p.nome_escrita = papeis[i].embutida;
        }
    }
}

bool Tipografia::usando_fontes_do_sistema() const {
    return std::any_of(papeis_.begin(), papeis_.end(), [](const Papel& p) { return p.do_arquivo; });
}

Tipografia::Papel& Tipografia::papel(PapelTipografico fonte) const {
    return papeis_[static_cast<std::size_t>(fonte)];
}

std::optional<std::filesystem::path> Tipografia::arquivo(PapelTipografico fonte) const {
    return papel(fonte).arquivo;
}

const std::string& Tipografia::nome_escrita(PapelTipografico fonte) const {
    return papel(fonte).nome_escrita;
}

// A base-14 font is written one WinAnsi byte per character, so what has no such byte is drawn as
// "?". Measuring and writing both come through here, which keeps the width true to what is drawn.
char32_t Tipografia::desenhado(const Papel& p, char32_t codigo) const {
    if (p.do_arquivo || codigo_winansi(codigo)) return codigo;
    return U'?';
}

const Tipografia::Glifo& Tipografia::glifo(Papel& p, char32_t codigo) const {
    // Cached under the character drawn, not the one asked for: on a base-14 role every unsupported
    // character shares the entry of "?". Advances are kept per em, so one entry serves all sizes.
    const char32_t c = desenhado(p, codigo);
    auto achado = p.glifos.find(c);
    if (achado != p.glifos.end()) return achado->second;
    const int id = p.fonte.glifo(c);
    return p.glifos.emplace(c, Glifo{id, p.fonte.avanco(id)}).first->second;
}

void Tipografia::garantir_fonte(pdf::PaginaPdf& pagina, const Papel& p) const {
    pdf::DocumentoPdf& doc = pagina.documento();
    // Checked before the shortcut below, so a foreign document is refused even when its page
    // already has a font of that name.
    if (doc.contexto() != ctx_)
        throw ErroContrato("a tipografia e o documento PDF usam contextos MuPDF diferentes");
    if (pagina.tem_fonte(p.nome_escrita)) return;
    // A file goes in as a CID font with two-byte codes, a base-14 font as a simple one with
    // one-byte codes; escrever_em must write its digits to match.
    pagina.definir_fonte(p.nome_escrita,
                         p.do_arquivo ? doc.fonte_cid(p.fonte) : doc.fonte_simples(p.fonte));
}

double Tipografia::largura(std::string_view texto_, PapelTipografico fonte, double tamanho,
                           double entreletra) const {
    return largura(papel(fonte), decodificar_impresso(texto_), tamanho, entreletra);
}

double Tipografia::largura(Papel& p, const std::u32string& texto, double tamanho,
                           double entreletra) const {
    double avanco = 0.0;
    for (char32_t c : texto) avanco += glifo(p, c).avanco;
    // Tracking falls between characters, not after the last: three characters of 0.5 em at size 10
    // with tracking 1 measure 15 + 2 = 17.
    const double espacos = texto.empty() ? 0.0 : static_cast<double>(texto.size() - 1);
    return avanco * tamanho + entreletra * espacos;
}

std::string Tipografia::encaixar(std::string_view texto_, PapelTipografico fonte, double tamanho,
                                 double limite, double entreletra) const {
    if (largura(texto_, fonte, tamanho, entreletra) <= limite) return std::string(texto_);
    // One pass of cumulative advances instead of measuring every shorter text again:
    // a title of many thousand characters is cut at once. The sums run in the same
    // order as largura(), so the cut is exactly where measuring each prefix puts it.
    Papel& p = papel(fonte);
    const std::u32string texto = decodificar_impresso(texto_);
    std::vector<double> acumulado(texto.size() + 1, 0.0);
    for (std::size_t i = 0; i < texto.size(); ++i)
        acumulado[i + 1] = acumulado[i] + glifo(p, texto[i]).avanco;
    const double reticencias = glifo(p, RETICENCIAS).avanco;
    // Longest prefix first, as if removing one character at a time from the end.
    std::size_t mantidos = texto.size();
    // With n characters kept the ellipsis makes n + 1, hence n gaps of tracking. Advances of 0.5,
    // an ellipsis of 1 and size 10 in a limit of 30 keep four characters: (2 + 1) × 10. When not
    // even the ellipsis fits, it is returned alone.
    while (mantidos > 0 && (acumulado[mantidos] + reticencias) * tamanho +
                                   entreletra * static_cast<double>(mantidos) >
                               limite)
        --mantidos;
    std::string saida = para_utf8(std::u32string_view(texto).substr(0, mantidos));
    anexar_utf8(saida, RETICENCIAS);
    return saida;
}

Tipografia::Papel* Tipografia::papel_do_arquivo(const std::filesystem::path& arquivo) const {
    // A file that already serves a role is that role: MuPDF embeds one font
    // program per file, and the glyphs kept when the document is saved must be
    // those of every text written in it.
    std::error_code erro;
    // equivalent compares the files themselves, so two spellings of one path match; with an error
    // code it answers false instead of throwing.
    for (Papel& p : papeis_)
        if (p.do_arquivo && p.arquivo && std::filesystem::equivalent(*p.arquivo, arquivo, erro))
            return &p;
    auto it = extras_.find(arquivo);
    if (it == extras_.end()) {
        std::optional<Papel> novo;
        try {
            Papel p;
            p.fonte = pdf::Fonte::de_arquivo(ctx_, arquivo);
            p.do_arquivo = true;
            p.arquivo = arquivo;
            // Files that failed to load also take a place in extras_, so the numbers do not repeat
            // and resource names stay distinct.
            p.nome_recurso = p.nome_escrita = "orvX" + std::to_string(extras_.size() + 1);
            novo = std::move(p);
        } catch (const Erro&) {
            // remembered as absent: the caller writes nothing
        }
        it = extras_.emplace(arquivo, std::move(novo)).first;
    }
    return it->second ? &*it->second : nullptr;
}

const Modelador& Tipografia::modelador(const std::filesystem::path& arquivo) const {
    auto it = modeladores_.find(arquivo);
    if (it == modeladores_.end()) {
        // The requested font leads the chain and the reserves follow. The shaper is kept per path,
        // so measuring and writing the same line go through the same one.
        std::vector<std::filesystem::path> cadeia{arquivo};
        for (const auto& reserva : fontes_de_reserva()) cadeia.push_back(reserva);
        it = modeladores_.emplace(arquivo, Modelador(cadeia)).first;
    }
    return it->second;
}

double Tipografia::largura_modelada(std::string_view texto_, const std::filesystem::path& arquivo,
                                    double tamanho, double entreletra) const {
    // Modelador works in ems: tracking of 2 at size 20 goes in as 0.1, and the advance comes back
    // to be multiplied by 20. `tamanho` must therefore not be zero.
    return modelador(arquivo).modelar(texto_, entreletra / tamanho).avanco * tamanho;
}

std::u32string Tipografia::sem_desenho(std::string_view texto_,
                                       const std::filesystem::path& arquivo) const {
    return modelador(arquivo).modelar(texto_).sem_desenho;
}

std::u32string Tipografia::escrever_modelado(pdf::PaginaPdf& pagina, double x, double y,
                                             std::string_view texto_,
                                             const std::filesystem::path& arquivo, double tamanho,
                                             const Cor& cor, double entreletra,
                                             Alinhamento alinhamento) const {
    const Modelador& m = modelador(arquivo);
    const TextoModelado modelado = m.modelar(texto_, entreletra / tamanho);
    if (modelado.glifos.empty()) return modelado.sem_desenho;
    const double w = modelado.avanco * tamanho;
    double inicio = x;
    if (alinhamento == Alinhamento::centro)
        inicio = x - w / 2.0;
    else if (alinhamento == Alinhamento::direita)
        inicio = x - w;

    // Each font of the chain that drew a glyph joins the page's resources.
    std::vector<Papel*> papeis(m.fontes().size(), nullptr);
    std::vector<std::vector<std::pair<int, char32_t>>> usados(m.fontes().size());
    for (const GlifoModelado& g : modelado.glifos) {
        const auto k = static_cast<std::size_t>(g.fonte);
        if (!papeis[k]) {
            papeis[k] = papel_do_arquivo(m.fontes()[k]);
            // Page content is appended only at the end, so leaving here writes no part of the
            // line.
            if (!papeis[k]) return modelado.sem_desenho;  // MuPDF cannot load what HarfBuzz read
            garantir_fonte(pagina, *papeis[k]);
        }
        // A glyph that carries no text is paired with 0; one that carries several characters is
        // paired with the first.
        usados[k].emplace_back(g.id, g.texto.empty() ? char32_t{0} : g.texto.front());
    }
    for (std::size_t k = 0; k < papeis.size(); ++k)
        if (papeis[k]) pagina.documento().usar_glifos(papeis[k]->fonte, usados[k]);

    // Every glyph at its own place: shaping decides advances, offsets and order.
    // The span's actual text gives copy and search the line as written.
    using pdf::num;
    std::u32string escrito;
    for (const GlifoModelado& g : modelado.glifos) escrito += g.texto;
    std::string ops = "q /Span <</ActualText <" +
                      texto_utf16(decodificar_utf8(para_utf8(escrito))) + ">>> BDC BT " +
                      num(cor.r) + " " + num(cor.g) + " " + num(cor.b) + " rg ";
    // -1 stands for no font yet, so the first glyph selects its font; after that Tf is repeated
    // only when the font changes.
    int fonte_atual = -1;
    char gid[8];
    const double base = pagina.y_pdf(y);
    for (const GlifoModelado& g : modelado.glifos) {
        if (g.fonte != fonte_atual) {
            ops += "/" + papeis[static_cast<std::size_t>(g.fonte)]->nome_escrita + " " +
                   num(tamanho) + " Tf ";
            fonte_atual = g.fonte;
        }
        std::snprintf(gid, sizeof gid, "%04X", static_cast<unsigned>(g.id) & 0xFFFF);
        // Tm sets the whole matrix anew, so no advance accumulates from glyph to glyph; g.x and
        // g.y are in ems, hence the product with the size.
        ops += "1 0 0 1 " + num(inicio + g.x * tamanho) + " " + num(base + g.y * tamanho) +
               " Tm <" + gid + "> Tj ";
    }
    ops += "ET EMC Q";
    pagina.conteudo(ops);
    return modelado.sem_desenho;
}

void Tipografia::escrever(pdf::PaginaPdf& pagina, double x, double y, std::string_view texto_,
                          PapelTipografico fonte, double tamanho, const Cor& cor, double entreletra,
                          Alinhamento alinhamento) const {
    const std::u32string texto = decodificar_impresso(texto_);
    Papel& p = papel(fonte);
    // x is the left edge, centre or right edge according to `alinhamento`. The start is worked out
    // from the same width that escrever_em checks against the page: x 300 and width 100, centred,
    // start at 250.
    const double w = largura(p, texto, tamanho, entreletra);
    double inicio = x;
    if (alinhamento == Alinhamento::centro)
        inicio = x - w / 2.0;
    else if (alinhamento == Alinhamento::direita)
        inicio = x - w;
    escrever_em(pagina, p, inicio, y, texto, tamanho, cor, entreletra);
}

void Tipografia::escrever_em(pdf::PaginaPdf& pagina, Papel& p, double inicio, double y,
                             const std::u32string& texto, double tamanho, const Cor& cor,
                             double entreletra) const {
    if (texto.empty()) return;
    const double w = largura(p, texto, tamanho, entreletra);
    // Text the page would cut or hide is left out: nobody could read it, and a
    // reader's search or copy would still find it.
    constexpr double FOLGA = 0.01;
    // The text is dropped whole, not trimmed: on a page 595.28 wide, a line starting at 500 and
    // 100 wide ends at 600 and is not written. FOLGA forgives rounding for text that exactly fills
    // the page.
    if (inicio < -FOLGA || inicio + w > pagina.largura() + FOLGA || y - tamanho < -FOLGA ||
        y > pagina.altura() + FOLGA)
        return;
    garantir_fonte(pagina, p);

    // Glyph ids (two bytes each) for embedded fonts, WinAnsi bytes for base-14 ones.
    std::string hex;
    std::vector<std::pair<int, char32_t>> glifos;
    char par[8];
    for (char32_t c : texto) {
        if (p.do_arquivo) {
            const int id = glifo(p, c).id;
            glifos.emplace_back(id, c);
            std::snprintf(par, sizeof par, "%04X", static_cast<unsigned>(id) & 0xFFFF);
        } else {
            std::snprintf(par, sizeof par, "%02X", codigo_winansi(desenhado(p, c)).value_or('?'));
        }
        hex += par;
    }
    if (p.do_arquivo) pagina.documento().usar_glifos(p.fonte, glifos);

    using pdf::num;
    // q and Q enclose colour, font and tracking, so none of them leaks into what is written next;
    // BDC must close with EMC under the same condition.
    std::string ops = "q ";
    // Readers split widely tracked letters into one-letter words; the span's
    // actual text gives copy and search the words as written. (Inside the saved
    // state: a reader that ends the span after a restore misplaces the words.)
    if (entreletra != 0.0) ops += "/Span <</ActualText <" + texto_utf16(texto) + ">>> BDC ";
    ops += "BT /" + p.nome_escrita + " " + num(tamanho) + " Tf " + num(cor.r) + " " + num(cor.g) +
           " " + num(cor.b) + " rg ";
    // Tracking as character spacing: each glyph advances by its own width plus
    // `entreletra`, with no kerning, exactly as it is measured.
    if (entreletra != 0.0) ops += num(entreletra) + " Tc ";
    ops += "1 0 0 1 " + num(inicio) + " " + num(pagina.y_pdf(y)) + " Tm <" + hex + "> Tj ET";
    if (entreletra != 0.0) ops += " EMC";
    ops += " Q";
    pagina.conteudo(ops);
}

// ---------------------------------------------------------------------------

std::string encurtar_no_meio(const Tipografia& tipo, std::string_view texto, PapelTipografico fonte,
                             double tamanho, double limite) {
    const std::u32string cps = decodificar_impresso(texto);
    const std::size_t n = cps.size();
    // A text no longer than the required ending is returned whole even if too wide, since there is
    // nothing to cut before it.
    const std::size_t fim_minimo = std::min<std::size_t>(FINAL_IDENTIFICAVEL, n);
    if (tipo.largura(texto, fonte, tamanho) <= limite || n <= fim_minimo) return std::string(texto);
    // Without tracking a text's width is the sum of its characters' widths.
    std::vector<double> acumulada(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        acumulada[i + 1] = acumulada[i] + tipo.largura(para_utf8(cps.substr(i, 1)), fonte, tamanho);
    const double reticencias =
        tipo.largura(para_utf8(std::u32string(1, RETICENCIAS)), fonte, tamanho);
    // k characters kept: the end takes half of them, never fewer than its minimum.
    const auto partes = [&](std::size_t k) {
        // With k = 9 the end takes 5 and the beginning 4, unless the minimum is larger: the odd
        // character goes to the end. `fim` cannot exceed k because k does not go below fim_minimo.
        const std::size_t fim = std::max(fim_minimo, k - k / 2);
        return std::pair<std::size_t, std::size_t>{k - fim, fim};
    };
    std::size_t k = n - 1;
    // Tries the longest result first and stops at the first that fits. If none does, k ends at
    // fim_minimo: the ellipsis and the ending alone, returned whatever their width.
    for (; k > fim_minimo; --k) {
        const auto [inicio, fim] = partes(k);
        if (acumulada[inicio] + reticencias + (acumulada[n] - acumulada[n - fim]) <= limite) break;
    }
    const auto [inicio, fim] = partes(k);
    return para_utf8(cps.substr(0, inicio)) + para_utf8(std::u32string(1, RETICENCIAS)) +
           para_utf8(cps.substr(n - fim));
}

LegendaEncaixada encaixar_legenda_na_foto(const Tipografia& tipo, std::string_view texto,
                                          double largura, double tamanho_base) {
    // Smaller, tighter type first: a code is only shortened at the smallest size.
    const std::pair<double, double> tentativas[] = {
        {tamanho_base, 0.25}, {6.2, 0.2}, {5.4, 0.1}, {4.8, 0.0}};
    for (const auto& [tamanho, entreletra] : tentativas)
        if (tipo.largura(texto, PapelTipografico::sans_medio, tamanho, entreletra) <= largura)
            return LegendaEncaixada{std::string(texto), tamanho, entreletra};
    // The last attempt must keep tracking 0, because encurtar_no_meio measures without any; with
    // tracking here the text would come out wider than it was fitted.
    const auto& [tamanho, entreletra] = tentativas[std::size(tentativas) - 1];
    return LegendaEncaixada{
        encurtar_no_meio(tipo, texto, PapelTipografico::sans_medio, tamanho, largura), tamanho,
        entreletra};
}

}  // namespace orvela
