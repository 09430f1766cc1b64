/*
 * Finds the JPEG preview embedded in a TIFF-structured RAW file, and the orientation to show it
 * with, without decoding pixels. The file is mapped read-only, its byte order is read from the
 * first two bytes, and its linked directories are walked into a list from which both answers are
 * drawn. Directory values are views into the mapped bytes, so the mapping must outlive them; only
 * the winning preview is copied out. Malformed structure yields fewer directories or no preview,
 * while a file that cannot be opened or mapped raises Erro.
 */
#include "orvela/fotos/raw.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/fotos/raw_interno.hpp"

namespace orvela::raw {

const std::set<std::string> EXTENSOES = {".3fr", ".arw", ".cr2", ".dng", ".iiq", ".nef", ".nrw",
                                         ".orf", ".pef", ".raf", ".rw2", ".sr2", ".srf", ".srw"};

// The last dot is sought in the whole path: for "a.nef/foto" the piece is ".nef/foto", which is
// not in the set, so a folder's extension does not count.
bool e_raw(const std::string& caminho) {
    const auto ponto = caminho.rfind('.');
    if (ponto == std::string::npos) return false;
    std::string extensao = caminho.substr(ponto);
    std::transform(extensao.begin(), extensao.end(), extensao.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return EXTENSOES.count(extensao) > 0;
}

namespace interno {
namespace {

std::uint16_t ler16(const std::uint8_t* p, Ordem ordem) {
    return ordem == Ordem::pequena ? static_cast<std::uint16_t>(p[0] | (p[1] << 8))
                                   : static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t ler32(const std::uint8_t* p, Ordem ordem) {
    // Widened to unsigned 32 bits before shifting, since a byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    const std::uint32_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
    return ordem == Ordem::pequena ? (b0 | (b1 << 8) | (b2 << 16) | (b3 << 24))
                                   : ((b0 << 24) | (b1 << 16) | (b2 << 8) | b3);
}

// Held types: SHORT and SSHORT as 16-bit, LONG and SLONG as 32-bit, all unsigned.
std::uint8_t largura_mantida(std::uint16_t tipo) {
    switch (tipo) {
        case 3:
        case 8: return 2;
        case 4:
        case 9: return 4;
        // Zero marks a type whose values are not kept; ler_ifd drops such entries.
        default: return 0;
    }
}

// One entry of the pending-offset stack: the offsets of `valores` not yet taken,
// taken from the last towards the first, exactly as if each had been pushed alone.
struct Pendentes {
    Valores valores;
    std::uint64_t restantes;
};

bool e_quadro(std::uint8_t marcador) {
    // C4, C8 and CC lie within the range of frame markers but do not start a frame (C4 holds
    // Huffman tables, for one).
    return marcador >= 0xC0 && marcador <= 0xCF && marcador != 0xC4 && marcador != 0xC8 &&
           marcador != 0xCC;
}

bool e_quadro_sem_perdas(std::uint8_t marcador) {
    return marcador == 0xC3 || marcador == 0xC7 || marcador == 0xCB || marcador == 0xCF;
}

bool sem_comprimento(std::uint8_t marcador) {
    // These markers stand alone, with no length after them; reading one would take the next
    // marker's bytes for a size.
    return marcador == 0x01 || (marcador >= 0xD0 && marcador <= 0xD8);
}

}  // namespace

std::uint64_t tamanho_tipo(std::uint16_t tipo) {
    return tipo < TAMANHO_TIPO.size() ? TAMANHO_TIPO[tipo] : 0;
}

std::optional<Ordem> ler_ordem(Bytes arquivo) {
    if (arquivo.size() < 2) return std::nullopt;
    if (arquivo[0] == 'I' && arquivo[1] == 'I') return Ordem::pequena;
    if (arquivo[0] == 'M' && arquivo[1] == 'M') return Ordem::grande;
    return std::nullopt;
}

// No bounds check here: `i` must be below the quantity, and ler_ifd has already checked that the
// whole run of values lies inside the file.
std::uint32_t Valores::operator[](std::uint64_t i) const {
    const std::uint8_t* p = inicio_ + i * largura_;
    return largura_ == 2 ? ler16(p, ordem_) : ler32(p, ordem_);
}

std::vector<std::uint32_t> Valores::copia() const {
    std::vector<std::uint32_t> saida;
    saida.reserve(quantidade_);
    for (std::uint64_t i = 0; i < quantidade_; ++i) saida.push_back((*this)[i]);
    return saida;
}

const Valores* Diretorio::achar(std::uint16_t tag) const {
    const auto it = entradas.find(tag);
    return it == entradas.end() ? nullptr : &it->second;
}

std::uint32_t Diretorio::primeiro(std::uint16_t tag, std::uint32_t padrao) const {
    const Valores* valores = achar(tag);
    // Index 0 is valid for entries made by ler_ifd, which skips those with no values.
    return valores ? (*valores)[0] : padrao;
}

// Reads one directory: a 16-bit count, entries of 12 bytes each, then the offset of the next
// directory. A bad entry is skipped alone, and a table cut short by the end of the file keeps the
// entries read before the cut.
Diretorio ler_ifd(Bytes arquivo, Ordem ordem, std::uint64_t deslocamento) {
    Diretorio diretorio;
    const std::uint64_t limite = arquivo.size();
    if (deslocamento == 0 || deslocamento + 2 > limite) return diretorio;
    const std::uint32_t quantas = ler16(arquivo.data() + deslocamento, ordem);
    if (quantas > MAX_ENTRADAS) return diretorio;

    std::uint64_t posicao = deslocamento + 2;
    for (std::uint32_t k = 0; k < quantas; ++k, posicao += 12) {
        if (posicao + 12 > limite) break;
        const std::uint8_t* entrada = arquivo.data() + posicao;
        const std::uint16_t tag = ler16(entrada, ordem);
        const std::uint16_t tipo = ler16(entrada + 2, ordem);
        const std::uint64_t quantidade = ler32(entrada + 4, ordem);
        // Computed in 64 bits, as a 32-bit count times the type's size may not fit in 32. Zero
        // covers both an unknown type and an empty entry.
        const std::uint64_t tamanho = tamanho_tipo(tipo) * quantidade;
        if (tamanho == 0 || tamanho > limite) continue;
        const std::uint8_t* valores = entrada + 8;
        // Up to four bytes sit in the entry itself; longer values are elsewhere and the field
        // holds their offset. Two SHORTs (4 bytes) are inline, three (6 bytes) are not.
        if (tamanho > 4) {
            const std::uint64_t onde = ler32(entrada + 8, ordem);
            if (onde + tamanho > limite) continue;
            valores = arquivo.data() + onde;
        }
        const std::uint8_t largura = largura_mantida(tipo);
        if (largura == 0) continue;
        // When a tag repeats within a directory, the last usable entry wins.
        diretorio.entradas.insert_or_assign(tag, Valores(valores, quantidade, largura, ordem));
    }
    // Kept as a view of one 32-bit value so that the walk can stack it like any list of child
    // offsets.
    if (posicao + 4 <= limite) diretorio.proximo = Valores(arquivo.data() + posicao, 1, 4, ordem);
    return diretorio;
}

// Depth-first walk from the offset at byte 4 of the header. The next directory is pushed first and
// so visited last: with next N, sub-directories A and B and an EXIF directory E, the order is E,
// B, A, N, each followed by its own descendants. ler_orientacao and ties in maior_previa depend on
// this order.
std::vector<Diretorio> percorrer_ifds(Bytes arquivo, Ordem ordem) {
    std::vector<Diretorio> encontrados;
    if (arquivo.size() < 8) return encontrados;
    std::unordered_set<std::uint32_t> visitados;
    std::vector<Pendentes> pilha{{Valores(arquivo.data() + 4, 1, 4, ordem), 1}};

    while (!pilha.empty()) {
        // Past the limit every pending offset would be discarded: stop here.
        if (visitados.size() > MAX_VISITADOS) break;
        Pendentes& topo = pilha.back();
        // The offset is copied out before the stack changes, because popping or pushing may
        // invalidate `topo`.
        const std::uint32_t deslocamento = topo.valores[--topo.restantes];
        if (topo.restantes == 0) pilha.pop_back();
        // Marked before it is read, so directories that link back to each other end the walk
        // instead of looping.
        if (!visitados.insert(deslocamento).second) continue;

        Diretorio diretorio = ler_ifd(arquivo, ordem, deslocamento);
        // A directory without usable entries is dropped along with its link to the next one.
        if (diretorio.entradas.empty()) continue;
        if (diretorio.deslocamento_proximo() != 0) pilha.push_back({diretorio.proximo, 1});
        for (const std::uint16_t tag : {TAG_SUBIFDS, TAG_EXIF_IFD}) {
            if (const Valores* filhos = diretorio.achar(tag))
                pilha.push_back({*filhos, filhos->size()});
        }
        encontrados.push_back(std::move(diretorio));
    }
    return encontrados;
}

bool quadro_sem_perdas(Bytes jpeg) {
    // Walk the marker segments after SOI up to the first frame marker. Every step
    // moves forward and stays inside the stream, so garbage simply ends the walk.
    const std::size_t fim = jpeg.size();
    // Skips the two bytes of SOI, which maior_previa has checked before calling.
    std::size_t p = 2;
    while (p + 1 < fim) {
        if (jpeg[p] != 0xFF) return false;
        while (p + 1 < fim && jpeg[p + 1] == 0xFF) ++p;  // fill bytes
        if (p + 1 >= fim) return false;
        const std::uint8_t marcador = jpeg[p + 1];
        p += 2;
        if (e_quadro(marcador)) return e_quadro_sem_perdas(marcador);
        // Scan data, the end of the image or a stuffed zero before any frame header leaves nothing
        // to judge, so the stream is not reported as lossless.
        if (marcador == 0xDA || marcador == 0xD9 || marcador == 0x00) return false;
        if (sem_comprimento(marcador)) continue;
        if (p + 2 > fim) return false;
        const std::size_t comprimento = (std::size_t{jpeg[p]} << 8) | jpeg[p + 1];
        // The length counts its own two bytes: 00 10 moves 16 bytes on, to the next marker. Below
        // 2 it is invalid, and 0 would leave the walk in place.
        if (comprimento < 2) return false;
        p += comprimento;
    }
    return false;
}

// Picks the largest embedded stream that fits in the file, starts with SOI and is not lossless
// JPEG, the form raw sensor data may take.
std::optional<Candidato> maior_previa(Bytes arquivo, const std::vector<Diretorio>& diretorios) {
    const std::uint64_t limite = arquivo.size();
    auto aceito = [&](const Candidato& c) {
        if (c.tamanho <= MIN_PREVIA || c.deslocamento + c.tamanho > limite) return false;
        const Bytes fluxo = arquivo.subspan(c.deslocamento, c.tamanho);
        return fluxo[0] == 0xFF && fluxo[1] == 0xD8 && !quadro_sem_perdas(fluxo);
    };
    std::optional<Candidato> vencedor;
    auto considerar = [&](const Candidato& c) {
        // Size is compared first, sparing smaller candidates the marker walk. A larger one that is
        // rejected leaves the winner alone, and on a tie the earlier directory stays.
        if ((!vencedor || c.tamanho > vencedor->tamanho) && aceito(c)) vencedor = c;
    };
    for (const Diretorio& d : diretorios) {
        if (d.achar(TAG_JPEG_OFFSET) && d.achar(TAG_JPEG_BYTES))
            considerar({d.primeiro(TAG_JPEG_OFFSET, 0), d.primeiro(TAG_JPEG_BYTES, 0)});
        // Strips count as a JPEG stream only under TIFF compressions 6 and 7, and just the first
        // strip is considered.
        const std::uint32_t compressao = d.primeiro(TAG_COMPRESSAO, 0);
        if (d.achar(TAG_TIRAS_OFFSET) && d.achar(TAG_TIRAS_BYTES) &&
            (compressao == 6 || compressao == 7))
            considerar({d.primeiro(TAG_TIRAS_OFFSET, 0), d.primeiro(TAG_TIRAS_BYTES, 0)});
    }
    return vencedor;
}

int ler_orientacao(const std::vector<Diretorio>& diretorios) {
    for (const Diretorio& d : diretorios) {
        // The default 0 lies outside 1 to 8, so a missing tag and an invalid value both pass the
        // search on to the next directory.
        const std::uint32_t valor = d.primeiro(TAG_ORIENTACAO, 0);
        if (valor >= 1 && valor <= 8) return static_cast<int>(valor);
    }
    return 1;
}

}  // namespace interno

namespace {

// A file mapped read-only; unmapped and closed when destroyed. An empty file is
// not mapped at all and shows zero bytes.
class ArquivoMapeado {
public:
    explicit ArquivoMapeado(const std::string& caminho) {
        std::uint64_t tamanho = 0;
        try {
            descritor_ = abrir_arquivo_regular(caminho, tamanho);
        } catch (const FalhaDeLeitura& falha) {
            throw Erro(CodigoErro::arquivo_ilegivel, "Não foi possível abrir " + caminho + ": " +
                                                         por_que_nao_abriu(caminho, falha));
        }
        tamanho_ = static_cast<std::size_t>(tamanho);
        // mmap refuses a length of zero; leaving `dados_` null also tells the destructor there is
        // nothing to unmap.
        if (tamanho_ == 0) return;
        void* mapa = ::mmap(nullptr, tamanho_, PROT_READ, MAP_PRIVATE, descritor_.fd(), 0);
        if (mapa == MAP_FAILED) {
            // Saved at once, since building the message may itself change errno.
            const int numero = errno;
            throw Erro(CodigoErro::arquivo_ilegivel,
                       "Não foi possível abrir " + caminho + ": " + causa_do_erro(numero));
        }
        dados_ = static_cast<const std::uint8_t*>(mapa);
    }
    ~ArquivoMapeado() {
        if (dados_) ::munmap(const_cast<std::uint8_t*>(dados_), tamanho_);
    }
    // A copy would unmap the same region twice.
    ArquivoMapeado(const ArquivoMapeado&) = delete;
    ArquivoMapeado& operator=(const ArquivoMapeado&) = delete;

    // The view is valid only while this object lives.
    interno::Bytes bytes() const { return {dados_, dados_ ? tamanho_ : 0}; }

private:
    Descritor descritor_;
    const std::uint8_t* dados_ = nullptr;
    std::size_t tamanho_ = 0;
};

}  // namespace

namespace interno {

std::pair<std::optional<std::vector<std::uint8_t>>, int> extrair_previa(Bytes arquivo) {
    if (arquivo.size() < MIN_ARQUIVO) return {std::nullopt, 1};
    const std::optional<Ordem> ordem = ler_ordem(arquivo);
    if (!ordem) return {std::nullopt, 1};

    const std::vector<Diretorio> diretorios = percorrer_ifds(arquivo, *ordem);
    const int orientacao = ler_orientacao(diretorios);
    const std::optional<Candidato> vencedor = maior_previa(arquivo, diretorios);
    // The orientation is returned even when no preview is found.
    if (!vencedor) return {std::nullopt, orientacao};
    const Bytes fluxo = arquivo.subspan(vencedor->deslocamento, vencedor->tamanho);
    // Copied because the caller's mapping is gone once the overload taking a path returns.
    return {std::vector<std::uint8_t>(fluxo.begin(), fluxo.end()), orientacao};
}

}  // namespace interno

std::pair<std::optional<std::vector<std::uint8_t>>, int> extrair_previa(
    const std::string& caminho) {
    const ArquivoMapeado mapa(caminho);
    return interno::extrair_previa(mapa.bytes());
}

}  // namespace orvela::raw
