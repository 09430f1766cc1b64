// Recognising an image file by its content and dispatching to its decoder; the
// size limit, EXIF orientation and the plane transpositions shared by all formats.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "orvela/base/imagem/decodificadores.hpp"
#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"

namespace orvela {
namespace {

enum class Formato { Desconhecido, Jpeg, Png, Tiff, Webp };

// Compares the leading bytes with each format's signature; the file's extension plays no part.
// Input too short for a signature does not match it, so the worst outcome is Desconhecido, which
// the callers turn into an error.
Formato reconhecer(std::span<const std::uint8_t> b) {
    using namespace std::string_view_literals;
    // The signatures hold NUL bytes: each is a view of its full length.
    auto comeca = [&](std::string_view assinatura, std::size_t em = 0) {
        return b.size() >= em + assinatura.size() &&
               std::memcmp(b.data() + em, assinatura.data(), assinatura.size()) == 0;
    };
    if (comeca("\xFF\xD8\xFF"sv)) return Formato::Jpeg;
    if (comeca("\x89PNG\r\n\x1A\n"sv)) return Formato::Png;
    if (comeca("II*\0"sv) || comeca("MM\0*"sv) || comeca("II+\0"sv) || comeca("MM\0+"sv))
        return Formato::Tiff;
    // Bytes 4 to 7 hold the RIFF size, which varies by file, so the two fixed parts are compared
    // apart. RIFF alone could also be a WAV or AVI file.
    if (comeca("RIFF"sv) && comeca("WEBP"sv, 8)) return Formato::Webp;
    return Formato::Desconhecido;
}

[[noreturn]] void nao_reconhecido(const std::string& nome) {
    throw Erro(CodigoErro::imagem_invalida, nome + ": formato de imagem não reconhecido");
}

// A file of no bytes holds no image of any format: said as it is.
[[noreturn]] void vazio(const std::string& nome) {
    throw Erro(CodigoErro::imagem_invalida, nome + ": arquivo vazio (0 bytes)");
}

struct FecharArquivo {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Arquivo = std::unique_ptr<std::FILE, FecharArquivo>;

Arquivo abrir_leitura(const std::string& caminho, const std::string& nome) {
    std::uint64_t tamanho = 0;
    Descritor descritor;
    try {
        descritor = abrir_arquivo_regular(caminho, tamanho);
    } catch (const FalhaDeLeitura& falha) {
        throw Erro(CodigoErro::arquivo_ilegivel, nome + ": " + por_que_nao_abriu(caminho, falha));
    }
    Arquivo f(::fdopen(descritor.fd(), "rb"));
    if (!f) throw Erro(CodigoErro::arquivo_ilegivel, nome + ": não foi possível abrir o arquivo");
    // The stream now closes the descriptor, so descritor gives it up. Done before the test of f,
    // this would leak the descriptor when fdopen fails.
    descritor.soltar();
    return f;
}

Bytes ler_inicio(std::FILE* f, std::size_t maximo) {
    Bytes inicio(maximo);
    inicio.resize(std::fread(inicio.data(), 1, maximo, f));
    return inicio;
}

}  // namespace

namespace detalhe {

// The 64-bit parameters keep the product of two 32-bit sides exact: 70000×70000 = 4,900,000,000
// would wrap in 32 bits. An image of exactly LIMITE_PIXELS passes.
void verificar_limite(const std::string& nome, std::uint64_t largura, std::uint64_t altura) {
    if (largura * altura > LIMITE_PIXELS) {
        throw Erro(CodigoErro::imagem_grande_demais, nome + ": imagem grande demais (" +
                                                         std::to_string(largura) + "×" +
                                                         std::to_string(altura) + " pixels)");
    }
}

DestinoLinhas::DestinoLinhas(int largura, int altura, Canais canais, int maior_lado_alvo) {
    // With a target of 1000, a 4000×3000 image is reduced as its rows arrive, through a buffer of
    // one full-width row. An 800×600 image, or a target of 0, takes the whole-image path below.
    if (maior_lado_alvo > 0 && std::max(largura, altura) > maior_lado_alvo) {
        const auto [w, h] = tamanho_reduzido(largura, altura, maior_lado_alvo);
        reducao_.emplace(largura, altura, canais, w, h, Filtro::Lanczos3);
        uma_linha_ = Imagem(largura, 1, canais);
        return;
    }
    // The budget is charged before the pixels are allocated. The factors are widened first because
    // 40000×30000×3 = 3,600,000,000 bytes does not fit an int.
    reserva_ =
        reservar_memoria(static_cast<std::size_t>(largura) * static_cast<std::size_t>(altura) *
                         static_cast<std::size_t>(canais));
    inteira_ = Imagem(largura, altura, canais);
}

// The row changes only when pronta() advances y_. In the reduced case one buffer serves each row
// in turn, so the decoder must finish with the pointer before calling pronta().
std::uint8_t* DestinoLinhas::linha() { return reducao_ ? uma_linha_.dados() : inteira_.linha(y_); }

void DestinoLinhas::pronta() {
    if (reducao_) reducao_->receber(uma_linha_.dados());
    ++y_;
}

// Moves the image and its reservation out, so call it once per object. The reservation travels
// with the pixels and keeps them counted while the result holds it.
ImagemDecodificada DestinoLinhas::concluir(int orientacao) {
    ImagemDecodificada resultado;
    resultado.imagem = reducao_ ? reducao_->concluir() : std::move(inteira_);
    resultado.orientacao = orientacao;
    resultado.reserva = std::move(reserva_);
    return resultado;
}

}  // namespace detalhe

ImagemDecodificada decodificar_arquivo(const std::string& caminho, int maior_lado_alvo) {
    const std::string nome = nome_arquivo(caminho);
    const Bytes bytes = ler_arquivo(caminho, nome);
    return decodificar_bytes(bytes, nome, maior_lado_alvo);
}

// WebP's decoder takes no target side, so maior_lado_alvo has no effect on that format. The null
// path makes the TIFF decoder read from bytes.
ImagemDecodificada decodificar_bytes(std::span<const std::uint8_t> bytes, const std::string& nome,
                                     int maior_lado_alvo) {
    if (bytes.empty()) vazio(nome);
    switch (reconhecer(bytes)) {
        case Formato::Jpeg: return decodificar_jpeg(bytes, nome, maior_lado_alvo);
        case Formato::Png: return detalhe::decodificar_png(bytes, nome, maior_lado_alvo);
        case Formato::Tiff: return detalhe::decodificar_tiff(nullptr, bytes, nome, maior_lado_alvo);
        case Formato::Webp: return detalhe::decodificar_webp(bytes, nome);
        case Formato::Desconhecido: break;
    }
    nao_reconhecido(nome);
}

TamanhoImagem ler_tamanho(const std::string& caminho) {
    const std::string nome = nome_arquivo(caminho);
    Arquivo f = abrir_leitura(caminho, nome);
    // Enough for every header but JPEG's, which is read from the stream as needed.
    const Bytes inicio = ler_inicio(f.get(), 4096);
    if (inicio.empty()) vazio(nome);
    switch (reconhecer(inicio)) {
        // ler_inicio has advanced the stream by up to 4096 bytes, and the JPEG reader must start
        // at the first one.
        case Formato::Jpeg: std::rewind(f.get()); return detalhe::tamanho_jpeg(f.get(), nome);
        case Formato::Png: return detalhe::tamanho_png(inicio, nome);
        // A TIFF directory may lie anywhere in the file, beyond the bytes already read, so the
        // TIFF reader gets the path and this stream is closed first.
        case Formato::Tiff: f.reset(); return detalhe::tamanho_tiff(&caminho, {}, nome);
        case Formato::Webp: return detalhe::tamanho_webp(inicio, nome);
        case Formato::Desconhecido: break;
    }
    nao_reconhecido(nome);
}

TamanhoImagem ler_tamanho(std::span<const std::uint8_t> bytes, const std::string& nome) {
    switch (reconhecer(bytes)) {
        case Formato::Jpeg: return detalhe::tamanho_jpeg(bytes, nome);
        case Formato::Png: return detalhe::tamanho_png(bytes, nome);
        case Formato::Tiff: return detalhe::tamanho_tiff(nullptr, bytes, nome);
        case Formato::Webp: return detalhe::tamanho_webp(bytes, nome);
        case Formato::Desconhecido: break;
    }
    nao_reconhecido(nome);
}

// Walks the first TIFF directory of an EXIF block for the orientation tag. Data that is too short,
// has another header or lacks the tag gives 1, the upright orientation, so poor metadata does not
// stop a decode.
int orientacao_exif(std::span<const std::uint8_t> exif) {
    if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0) exif = exif.subspan(6);
    const std::uint8_t* b = exif.data();
    const std::size_t n = exif.size();
    if (n < 8) return 1;
    bool intel;
    if (b[0] == 'I' && b[1] == 'I')
        intel = true;
    else if (b[0] == 'M' && b[1] == 'M')
        intel = false;
    else
        return 1;
    auto u16 = [&](std::size_t p) -> std::uint32_t {
        return intel ? b[p] | (b[p + 1] << 8) : (b[p] << 8) | b[p + 1];
    };
    auto u32 = [&](std::size_t p) -> std::uint32_t {
        return intel ? u16(p) | (u16(p + 2) << 16) : (u16(p) << 16) | u16(p + 2);
    };
    if (u16(2) != 42) return 1;
    // Held in 64 bits so that a huge offset read from the file cannot wrap round in the bounds
    // tests below.
    const std::uint64_t ifd = u32(4);
    if (ifd + 2 > n) return 1;
    const std::uint32_t entradas = u16(ifd);
    for (std::uint32_t i = 0; i < entradas; ++i) {
        const std::uint64_t e = ifd + 2 + 12ull * i;
        if (e + 12 > n) break;
        // Entries take 12 bytes: tag at 0, type at 2, count at 4, value at 8. The first entry with
        // tag 274, the orientation, decides.
        if (u16(e) != 274) continue;
        const std::uint32_t tipo = u16(e + 2);
        // A 16-bit value fills the first two of the four value bytes in either byte order.
        // Big-endian 00 06 00 00 is 6 through u16 but 393216 through u32, so only the 32-bit types
        // 4 and 9 read all four.
        const std::uint32_t valor = (tipo == 4 || tipo == 9) ? u32(e + 8) : u16(e + 8);
        return valor <= 8 ? static_cast<int>(valor) : 1;
    }
    return 1;
}

Imagem transpor(const Imagem& imagem, Transposicao operacao) {
    const int w = imagem.largura(), h = imagem.altura(), c = imagem.n_canais();
    const bool troca = operacao == Transposicao::Girar90 || operacao == Transposicao::Girar270 ||
                       operacao == Transposicao::Transpor || operacao == Transposicao::Transversa;
    Imagem saida(troca ? h : w, troca ? w : h, imagem.canais());
    if (imagem.vazia()) return saida;
    const int ws = saida.largura(), hs = saida.altura();

    if (!troca) {
        for (int y = 0; y < hs; ++y) {
            // Without an axis swap, operations other than EspelharHorizontal take the rows from
            // the bottom up. EspelharVertical then copies whole rows; the rest also reverse the
            // pixels within each row.
            const bool inverte_linha = operacao != Transposicao::EspelharHorizontal;
            const std::uint8_t* fonte = imagem.linha(inverte_linha ? h - 1 - y : y);
            std::uint8_t* destino = saida.linha(y);
            if (operacao == Transposicao::EspelharVertical) {
                std::memcpy(destino, fonte, saida.passo());
                continue;
            }
            for (int x = 0; x < ws; ++x)
                std::memcpy(destino + static_cast<std::ptrdiff_t>(x) * c,
                            fonte + static_cast<std::ptrdiff_t>(w - 1 - x) * c, c);
        }
        return saida;
    }
    // Source pixel of output (x, y): column sx = a + dx·y, row sy = b + dy·x.
    int a = 0, dx = 1, b = 0, dy = 1;
    // For a 3×2 source, Girar90 gives a 2×3 output whose pixel (0, 0) is source (2, 0): the right
    // column becomes the top row, a counter-clockwise quarter turn.
    switch (operacao) {
        case Transposicao::Transpor: break;                      // (y, x)
        case Transposicao::Girar90: a = w - 1, dx = -1; break;   // (w-1-y, x)
        case Transposicao::Girar270: b = h - 1, dy = -1; break;  // (y, h-1-x)
        case Transposicao::Transversa: a = w - 1, dx = -1, b = h - 1, dy = -1; break;
        default: break;
    }
    constexpr int BLOCO = 64;  // tiles keep both images' rows in cache
    for (int y0 = 0; y0 < hs; y0 += BLOCO) {
        for (int x0 = 0; x0 < ws; x0 += BLOCO) {
            const int y1 = std::min(hs, y0 + BLOCO), x1 = std::min(ws, x0 + BLOCO);
            for (int y = y0; y < y1; ++y) {
                std::uint8_t* destino = saida.linha(y);
                const int sx = a + dx * y;
                for (int x = x0; x < x1; ++x) {
                    std::memcpy(destino + static_cast<std::ptrdiff_t>(x) * c,
                                imagem.pixel(sx, b + dy * x), c);
                }
            }
        }
    }
    return saida;
}

}  // namespace orvela
