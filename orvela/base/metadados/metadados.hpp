#pragma once
// What a photographer's catalogue says about a photograph: its rating, colour
// label, pick or reject flag, read from the file's own XMP and EXIF or from an
// XMP sidecar, and the moment it was taken. The choice of a client and the
// photographer's marks go back the same way, merged into a sidecar. The metadata
// library stays behind these functions.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvela {

// Ratings as catalogues write them: -1 is a rejected frame, 0 unrated, 1 to 5 stars.
inline constexpr int AVALIACAO_REJEITADA = -1;
inline constexpr int AVALIACAO_MAXIMA = 5;

struct MetadadosCatalogo {
    std::optional<int> avaliacao;            // -1 … 5
    std::optional<std::string> rotulo_cor;   // the colour label as the catalogue wrote it
    std::optional<bool> escolhida;           // pick flag: true picked, false rejected
    std::optional<std::int64_t> captura_us;  // moment of capture, microseconds (below)

    // Rated -1 or flagged as rejected.
    bool rejeitada() const;
    // The rating filters compare: -1 for a rejected frame, else the stars (0 unrated).
    int avaliacao_efetiva() const;
    // Fills the fields still absent from `outro`: the first source to say wins.
    void completar(const MetadadosCatalogo& outro);
    bool vazio() const;

    bool operator==(const MetadadosCatalogo&) const = default;
};

// DateTimeOriginal with its SubSecTimeOriginal, as written: the camera's local
// clock, counted in microseconds from 1970-01-01 00:00 of that clock. Only the
// order of two moments means anything. Absent when the text is no date.
std::optional<std::int64_t> momento_de_captura(std::string_view data_hora,
                                               std::string_view subsegundos = {});

// The metadata an image file carries (JPEG, TIFF, PNG, WebP, the RAW containers
// the library knows): XMP first, then EXIF. Bytes it cannot read give nothing:
// a photograph never fails for its metadata.
MetadadosCatalogo ler_metadados_imagem(const std::uint8_t* dados, std::size_t tamanho);
// The same from a file, read by the library without loading the pixels.
MetadadosCatalogo ler_metadados_arquivo(const std::string& caminho);
// The metadata of an XMP packet (a sidecar's text); nothing for text that is not one.
MetadadosCatalogo ler_metadados_xmp(std::string_view pacote);

// What a sidecar is to say of its photograph. Each property given takes the place
// of the packet's own: an empty label takes the label off, a pick flag of
// PICK_NENHUM takes the flag off (digiKam's and the dynamic-media schema's); each
// keyword joins the packet's keywords once.
inline constexpr int PICK_NENHUM = 0;
inline constexpr int PICK_REJEITADA = 1;
inline constexpr int PICK_ESCOLHIDA = 3;
struct MarcacaoXmp {
    std::optional<std::string> rotulo_cor;
    std::optional<int> avaliacao;  // -1 … 5
    std::optional<int> pick;       // PICK_NENHUM, PICK_REJEITADA or PICK_ESCOLHIDA
    std::vector<std::string> palavras_chave{};
};

// A sidecar packet saying `marcacao`, every other property kept as it was.
// `existente` empty makes a new packet. A packet that cannot be read is an Erro
// valor_invalido naming `nome`: it is never written over.
std::string marcar_no_xmp(std::string_view existente, const MarcacaoXmp& marcacao,
                          const std::string& nome);

}  // namespace orvela
