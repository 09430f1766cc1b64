#pragma once
// The cover of previews and exports: the studio logo prepared for the cover page
// and the cover raster of the configured style added as the document's first page.
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/capas/identidade_capa.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/motor/renderizacao_interno.hpp"
#include "orvela/paginas/documento.hpp"
#include "orvela/paginas/tema.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/projeto/config.hpp"

namespace orvela {

// Longest side of the photographs handed to the mosaic and curves covers.
inline constexpr int LADO_MINIATURA = 320;
// Resolution of the cover drawn for a preview thumbnail, which needs no more (an A4
// landscape cover is then 1754 x 1240 pixels); exports draw it at the quality's.
inline constexpr int DPI_MOSAICO = 150;

// The logo as placed on the cover page, with what the cover needs to know of it.
struct LogoDocumento {
    std::optional<Bytes> png;        // absent when missing or unreadable
    double proporcao = 40.0 / 21.0;  // width / height
    Paleta paleta_capa;
    std::vector<CoverWarning> warnings;  // "logo_ausente" or "logo_ilegivel"
};

// With `lidos`, an unchanged logo file read before is not read again.
LogoDocumento logo_do_documento(const Config& config, LogosLidos* lidos = nullptr);

// The warning for cover text characters that no font could draw (left out).
inline constexpr std::string_view CARACTERES_SEM_FONTE = "caracteres_sem_fonte";
CoverWarning aviso_sem_desenho(const std::u32string& caracteres);

// The one warning of a run whose printed texts (the configuration's as given, and
// `codigos`, the photographs' codes) held control characters, which nothing in
// the PDF keeps: which texts lost them. Nothing when none did.
inline constexpr std::string_view CONTROLES_RETIRADOS = "controles_retirados";
std::optional<CoverWarning> aviso_de_controles(const Config& config,
                                               const std::vector<std::string>& codigos);

// Pixels per inch of the cover picture: the pages' own, from the quality.
int dpi_da_capa(const Config& config);

// The cover's title (and, on the curves cover, studio and site) set as the
// configured style would set them for a book of that mode on its page (the book
// format's unless another is given), with nothing read: an Erro texto_nao_cabe,
// naming what the cover holds, before any photograph is touched.
void verificar_texto_da_capa(const Config& config, Modo modo,
                             std::optional<TamanhoPagina> pagina = std::nullopt);

// The call to the client on a proof's cover, whatever its style; nothing on a
// photobook, which has nothing to choose.
std::string chamada_da_capa(const Config& config, Modo modo);

// A logo given for a style that carries none: the classic cover says so once. The
// program's own placeholder logo is no one's choice and says nothing.
std::optional<CoverWarning> aviso_logo_sem_lugar(const Config& config);

// The share of the mosaic cover's height left to its photographs: 66 %, less what
// the document's cover text was lifted by to stay on the page.
double faixa_do_mosaico(const Documento& doc);

// The cover's photographs as an export decodes them for its pages: each decoded
// at least as large as the cover needs it (its mosaic cell, or the largest of
// the curves' leaves) and a copy of that size kept here, so that
// the cover cuts its cells, thumbnails and faces without reading the files a
// second time. Safe to fill from the pool's threads.
class DecodificacoesDaCapa {
public:
    DecodificacoesDaCapa() = default;  // keeps nothing
    // The mosaic: the cell each photograph covers, by id.
    explicit DecodificacoesDaCapa(std::map<std::string, std::pair<int, int>> celulas);
    // The curves: every photograph, to cover any of the leaves (sizes in pixels)
    // and have its faces searched.
    DecodificacoesDaCapa(std::set<std::string> ids, std::vector<std::pair<int, int>> folhas);

    // The longest side the cover needs of a photograph of that proportion; 0 for
    // one the cover does not show.
    int lado(const std::string& id, double proporcao) const;
    // A copy of `foto`, decoded for `lado`, reduced to it when larger; smaller,
    // it is the whole photograph.
    void guardar(const std::string& id, const Imagem& foto, int lado);
    // The kept decode of `foto`, taken out (each serves once); none when it was
    // not kept.
    std::optional<DecodificacaoReduzida> tirar(const Foto& foto);

private:
    std::map<std::string, std::pair<int, int>> celulas_;
    std::set<std::string> ids_;
    std::vector<std::pair<int, int>> folhas_;
    std::mutex guarda_;
    std::unordered_map<std::string, std::pair<Imagem, bool>>
        guardadas_;  // with: the whole photograph
};

// What an export of `doc` keeps for its cover: the mosaic's cells or the curves'
// photographs; nothing for the classic cover (it reads one photograph, larger
// than the rest, after choosing it).
DecodificacoesDaCapa decodificacoes_para_a_capa(const Config& config, const BookPlan& plan,
                                                const Documento& doc);

// The size a photograph is decoded at for a mosaic cell of largura × altura: the
// cell's own, enlarged when the cell crops it so that its longest side reaches
// LADO_ROSTOS_CAPA (its faces are searched there).
std::pair<int, int> tamanho_para_celula(double proporcao, int largura, int altura);

// One photograph for a mosaic cell of largura × altura: decoded to cover it and,
// when that cell or another shape of the mosaic's (`formas`, where it may move to
// keep a head whole) crops it, with its faces searched on that decode, which is then
// at least LADO_ROSTOS_CAPA on its longest side. From `guardadas` when they keep it
// large enough.
struct FotoDeCelula {
    Imagem imagem;
    std::vector<FaceBox> rostos;
};
FotoDeCelula foto_de_celula(const Foto& foto, double proporcao, int largura, int altura,
                            DecodificacoesDaCapa* guardadas = nullptr,
                            DecodificacoesRetidas* retidas = nullptr,
                            const std::vector<std::pair<int, int>>& formas = {},
                            ClassificadoresRosto* classificadores = nullptr);

// The number of distinct photo ids on the plan's pages.
int fotos_distintas(const BookPlan& plan);

// The photographs of a mosaic or curves cover: each reduced to LADO_MINIATURA on
// its longest side, with its measures and whether the cover order was chosen by
// hand, and the decode each came from (sharper crops are cut from it). `fotos`
// point into `imagens`, which the vector's moves keep in place.
struct MiniaturasCapa {
    std::vector<Imagem> imagens;
    std::vector<DecodificacaoReduzida> decodificacoes;
    std::vector<std::vector<FaceBox>> rostos;  // searched on a larger decode than the thumbnail
    std::vector<CoverPhoto> fotos;
};

MiniaturasCapa miniaturas_da_capa(const Config& config,
                                  const std::vector<const PhotoInfo*>& selecionadas,
                                  DecodificacoesDaCapa* guardadas = nullptr,
                                  DecodificacoesRetidas* retidas = nullptr,
                                  ClassificadoresRosto* classificadores = nullptr);

// The photographs a classic cover chooses from: those on the book's pages and the
// one picked by hand, so that a photograph taken out of the book (or one the
// client did not choose) never fronts it; every measured one when the pages hold
// none of them.
std::vector<PhotoInfo> candidatas_classicas(const std::vector<PhotoInfo>& photos,
                                            const BookPlan& plan, const std::string& manual);

// Renders the configured cover into `doc` (fresh, nothing added yet) as its first
// page; absent when no cover page is made. `photos` maps photo id to every
// photograph measured by the folder analysis; `avisos_do_logo` are those of the
// logo the document was made with, reported with the cover's own. The cover
// picture is at `dpi` (a thumbnail needs less), the quality's own by default; its
// photographs come from `guardadas` where they were kept, and any other decode
// looks among `retidas` first. Faces are searched with the classifiers kept in
// `classificadores`, once per photograph.
std::optional<CoverRenderResult> desenhar_capa(
    Documento& doc, const Config& config, const BookPlan& plan,
    const std::vector<PhotoInfo>& photos, const std::vector<CoverWarning>& avisos_do_logo,
    std::optional<int> dpi = std::nullopt, DecodificacoesDaCapa* guardadas = nullptr,
    DecodificacoesRetidas* retidas = nullptr, ClassificadoresRosto* classificadores = nullptr);

}  // namespace orvela
