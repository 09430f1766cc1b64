#pragma once
// The photographs of a session: listing in natural order (RAW and JPEG twins
// resolved), decoding upright in RGB, reduction and crop-to-fill.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <map>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/imagem.hpp"
#include "orvela/base/metadados/metadados.hpp"
#include "orvela/fotos/caches.hpp"

namespace orvela {

// One listed photograph: the chosen file's path and its code (file name without
// its last extension, in the case it has on disk). Other files of the same
// capture (the same name in the same folder) are its twins, in the order they are
// read when this one cannot be. The catalogue's word on the capture is read
// apart from the listing (ler_catalogos), which never opens a file.
struct Foto {
    std::string caminho;
    std::string rotulo;
    std::vector<Foto> gemeas;
    MetadadosCatalogo catalogo{};
    bool e_raw() const;
    bool operator==(const Foto&) const = default;
};

// The developed-image extensions, lower-cased.
extern const std::vector<std::string> EXTENSOES_JPG;

// Applies TRANSPOSICOES[orientacao]; the same pixels, moved, when there is nothing to do.
Imagem orientar(Imagem imagem, int orientacao);

// The session's photographs, one per capture (a developed file comes before its
// RAW twin), in natural order of their file names. Codes are unique in the session:
// a name that more than one sub-folder holds is coded with its sub-folder
// ("dia2/IMG_0001", the folders relative to the session's, "/" between them),
// except where the session folder itself holds it; every other code is the file's
// name without its extension. Without recursion an unreadable folder
// raises Erro pasta_ilegivel; with recursion unreadable folders are skipped.
std::vector<Foto> listar_fotos(const std::string& pasta, bool recursivo = false);

// Decodes the whole photograph, upright, in RGB.
Imagem abrir(const Foto& foto);

// Same picture as redimensionar(abrir(foto), maior_lado) within rounding, but a
// JPEG (or a RAW preview) is decoded at the largest DCT scale that still exceeds
// the target, and a PNG or TIFF is reduced row by row while it is decoded, so
// full-size pixels are never held. Every reduced decode looks among `retidas`
// first, when given: the same pixels either way.
Imagem abrir_reduzida(const Foto& foto, int maior_lado, DecodificacoesRetidas* retidas = nullptr);

// abrir_reduzida that also keeps the reduced JPEG decode (before its last
// reduction) in `retidas`: the analysis measures through it.
Imagem abrir_reduzida_retendo(const Foto& foto, int maior_lado, DecodificacoesRetidas* retidas);

// The photograph for a preview, at most `maior_lado`: the decode the analysis
// works from (taken again from `retidas` when it is there) when that is at least
// LADO_MINIMO_PREVIA, else decoded at `maior_lado`. The same pixels whether or not
// the decode was kept.
inline constexpr int LADO_MINIMO_PREVIA = 640;
Imagem abrir_para_previa(const Foto& foto, int maior_lado,
                         DecodificacoesRetidas* retidas = nullptr);

// The photograph upright, just large enough to cover largura × altura: decoded at
// the DCT scale that the measured proportion (width / height, upright) calls for,
// then reduced so that one side meets the size. Never enlarged: a photograph
// smaller than the size comes back whole.
Imagem abrir_cobrindo(const Foto& foto, int largura, int altura, double proporcao,
                      DecodificacoesRetidas* retidas = nullptr);
// The longest side a photograph of that proportion needs to cover largura ×
// altura, with a pixel to spare for rounding.
int alvo_cobrindo(int largura, int altura, double proporcao);

// One reduced decode of a photograph (upright, at the DCT scale abrir_reduzida
// uses for `maior_lado`), kept to cut several pictures from: each is what
// abrir_reduzida or abrir_cobrindo would give, from these pixels whenever those
// would decode at this very scale, else from the file decoded again. Made from a
// picture already decoded elsewhere (upright, at least as sharp as a decode of
// its size), it serves every size up to its own and decodes again only for more;
// every size, when that picture is the whole photograph (a decode never enlarges).
class DecodificacaoReduzida {
public:
    DecodificacaoReduzida(const Foto& foto, int maior_lado,
                          DecodificacoesRetidas* retidas = nullptr);
    DecodificacaoReduzida(const Foto& foto, Imagem em_pe, bool inteira);
    Imagem reduzida(int maior_lado) const;
    Imagem cobrindo(int largura, int altura, double proporcao) const;

private:
    bool serve(int maior_lado_alvo) const;
    Foto foto_;
    int lado_ = 0;
    DecodificacoesRetidas* retidas_ = nullptr;  // the caller's, for decoding again
    Imagem em_pe_;
    TamanhoImagem tamanho_jpeg_;
    int divisor_ = 0;               // 0: not a JPEG, only `lado_` itself is served
    bool ja_decodificada_ = false;  // from elsewhere: serves up to its longest side
    bool inteira_ = false;          // from elsewhere, and the whole photograph: serves all
};

// Longest side at most `maior_lado` (Lanczos); the very same image (same pixels,
// moved, not copied) when it is already small enough.
Imagem redimensionar(Imagem imagem, int maior_lado);

// Exactly largura × altura, cropping the fractional box around `centro`.
Imagem recortar_para_preencher(const Imagem& imagem, int largura, int altura,
                               std::pair<double, double> centro = {0.5, 0.34});

}  // namespace orvela
