#pragma once
// Inner steps of the RAW container reader, visible to its tests. The directory
// values are never copied out of the mapped file: a held entry is a view that
// decodes its integers on demand, so a hostile count cannot inflate memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace orvela::raw::interno {

using Bytes = std::span<const std::uint8_t>;

// Size in bytes of one value of each TIFF field type (index = type); other types: 0.
inline constexpr std::array<std::uint8_t, 14> TAMANHO_TIPO = {0, 1, 1, 2, 4, 8, 1,
                                                              1, 2, 4, 8, 4, 8, 4};
std::uint64_t tamanho_tipo(std::uint16_t tipo);

inline constexpr std::uint16_t TAG_COMPRESSAO = 259;
inline constexpr std::uint16_t TAG_TIRAS_OFFSET = 273;
inline constexpr std::uint16_t TAG_ORIENTACAO = 274;
inline constexpr std::uint16_t TAG_TIRAS_BYTES = 279;
inline constexpr std::uint16_t TAG_SUBIFDS = 330;
inline constexpr std::uint16_t TAG_JPEG_OFFSET = 513;
inline constexpr std::uint16_t TAG_JPEG_BYTES = 514;
inline constexpr std::uint16_t TAG_EXIF_IFD = 34665;

// More entries than this and a directory is taken as garbage.
inline constexpr std::uint32_t MAX_ENTRADAS = 4096;
// Once this many directory offsets have been visited, the walk reads no more.
inline constexpr std::size_t MAX_VISITADOS = 64;
// Embedded JPEGs this size or smaller are thumbnails not worth decoding.
inline constexpr std::uint64_t MIN_PREVIA = 2048;

enum class Ordem { pequena, grande };  // "II" little-endian, "MM" big-endian

// Byte order named by the first two bytes, or none.
std::optional<Ordem> ler_ordem(Bytes arquivo);

// The unsigned values of one held entry, 16 or 32 bits each, read in place.
class Valores {
public:
    Valores() = default;
    Valores(const std::uint8_t* inicio, std::uint64_t quantidade, std::uint8_t largura, Ordem ordem)
        : inicio_(inicio), quantidade_(quantidade), largura_(largura), ordem_(ordem) {}
    std::uint64_t size() const { return quantidade_; }
    bool empty() const { return quantidade_ == 0; }
    std::uint32_t operator[](std::uint64_t i) const;
    std::vector<std::uint32_t> copia() const;

private:
    const std::uint8_t* inicio_ = nullptr;
    std::uint64_t quantidade_ = 0;
    std::uint8_t largura_ = 4;
    Ordem ordem_ = Ordem::pequena;
};

// One image file directory: held entries by tag and the link to the next one.
struct Diretorio {
    std::map<std::uint16_t, Valores> entradas;
    Valores proximo;  // one value, or none when the link lies outside the file

    const Valores* achar(std::uint16_t tag) const;
    // First value of a tag, or `padrao` when the tag is not held.
    std::uint32_t primeiro(std::uint16_t tag, std::uint32_t padrao) const;
    std::uint32_t deslocamento_proximo() const { return proximo.empty() ? 0 : proximo[0]; }
};

Diretorio ler_ifd(Bytes arquivo, Ordem ordem, std::uint64_t deslocamento);

// Every reachable directory with held entries, in visiting order, starting at the
// IFD0 offset stored at byte 4.
std::vector<Diretorio> percorrer_ifds(Bytes arquivo, Ordem ordem);

// True when the first frame marker of a stream that starts with FF D8 is a
// lossless one (SOF3, SOF7, SOF11, SOF15): sensor data, not a picture to show.
bool quadro_sem_perdas(Bytes jpeg);

struct Candidato {
    std::uint64_t deslocamento = 0;
    std::uint64_t tamanho = 0;
};

// The accepted embedded JPEG with the greatest length (the first on ties).
std::optional<Candidato> maior_previa(Bytes arquivo, const std::vector<Diretorio>& diretorios);

// Orientation 1..8 from the first directory that holds a valid one; 1 otherwise.
int ler_orientacao(const std::vector<Diretorio>& diretorios);

// Shorter than this and a file cannot hold a header and a directory worth reading.
inline constexpr std::size_t MIN_ARQUIVO = 16;

// extrair_previa over a file's bytes already in memory.
std::pair<std::optional<std::vector<std::uint8_t>>, int> extrair_previa(Bytes arquivo);

}  // namespace orvela::raw::interno
