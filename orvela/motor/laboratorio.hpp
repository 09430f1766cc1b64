#pragma once
// The photobook as a photo lab's upload: one sRGB JPEG per page, or per spread
// as the book opens, at 300 ppi of the page with its bleed, rasterised from the
// very pages of the PDF. The files are written into a hidden folder beside the
// destination and the folder is moved into place whole.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "orvela/base/sistema/progresso.hpp"
#include "orvela/motor/caches.hpp"
#include "orvela/motor/resultados.hpp"
#include "orvela/plano/modelos.hpp"
#include "orvela/projeto/config.hpp"

namespace orvela {

// What labs print from: 300 pixels per inch of paper, JPEG at a quality where the
// compression is not seen.
inline constexpr int PPI_LABORATORIO = 300;
inline constexpr int QUALIDADE_JPEG_LABORATORIO = 95;

struct OpcoesLaboratorio {
    std::string pasta;     // the folder the files go to
    bool laminas = false;  // spreads: pages paired as the book opens
};

// One file of a lab export: its name and the document pages it shows from left to
// right (0 is the cover when there is one); -1 is the empty half beside a page
// alone in its spread.
struct ArquivoLaboratorio {
    std::string nome;
    std::vector<int> paginas;
    bool operator==(const ArquivoLaboratorio&) const = default;
};

// The files of a book of `paginas` internal pages: "00-capa.jpg" with a cover, then
// one per page ("01.jpg", …) or, in spreads, the first page alone on the right
// ("01.jpg"), then pairs ("02-03.jpg", …) and a last page alone on the left.
// Numbers take two digits, more when the book needs them, the same in every name.
std::vector<ArquivoLaboratorio> arquivos_do_laboratorio(int paginas, bool capa, bool laminas);

// Whether a file name is one a lab export writes.
bool e_arquivo_do_laboratorio(std::string_view nome);

// The pixel size of one file: a page is its trim and bleed all round at 300 ppi;
// a spread is two halves of one page and its outer bleed each, top and bottom
// bleed as a page's (2 × 297 mm + 2 × 3 mm wide for A4 landscape with 3 mm).
TamanhoImagem tamanho_do_arquivo(TamanhoPagina pagina, double sangria_pt, bool lamina);

// Whether the folder may receive the export now: absent, empty, or with
// `sobrescrever` one that holds only a lab export's files. Else the file error
// destino_existe saying why.
void verificar_pasta_do_laboratorio(const std::filesystem::path& pasta, bool sobrescrever);

// Exports the plan of a photobook into `opcoes.pasta`: the pages drawn as for the
// PDF, with the configuration's bleed and its photographs prepared at the
// configuration's quality ("alta" matches the files' 300 ppi; a lower one is
// enlarged to it), the resolution warnings judged by that quality as for the PDF.
// A proof is refused (input error): it carries a watermark and codes.
// Cancellation (and any failure) leaves no folder; the result names the folder in
// `saida` and its files in `arquivos`.
Resultado exportar_laboratorio(const Config& config, const BookPlan& plan,
                               const OpcoesLaboratorio& opcoes, const Progresso& progresso = {},
                               const Cancelar& cancelar = {}, bool sobrescrever = false,
                               Caches* caches = nullptr);

}  // namespace orvela
