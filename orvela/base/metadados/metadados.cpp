/*
 * Turns the XMP and EXIF of a photograph into one MetadadosCatalogo, and writes marks back into an
 * XMP packet. A file is mapped and handed on as bytes; from the bytes the library extracts both
 * blocks, and da_imagem lets XMP speak first and EXIF fill the gaps. A sidecar goes through do_xmp
 * alone. The readers answer unreadable input with an empty result, while marcar_no_xmp throws,
 * since its caller would otherwise replace a sidecar with less than it held. The functions that
 * use the library first call preparar_biblioteca, whose one-time setup and lock are the only state
 * shared between calls.
 */
#include "orvela/base/metadados/metadados.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include <sys/mman.h>

#include <exiv2/exiv2.hpp>

#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"

namespace orvela {

namespace {

// The XMP toolkit registers namespaces in a table of its own; it is set up once,
// with a lock, so that photographs read side by side never race on it. The
// library's own warnings are English notes on stderr: silenced.
std::mutex trava_xmp;

// The toolkit calls this with true to take the lock and false to release it. The mutex must
// outlive every use of the library, hence its place at namespace scope.
void travar_xmp(void*, bool travar) {
    if (travar)
        trava_xmp.lock();
    else
        trava_xmp.unlock();
}

void preparar_biblioteca() {
    static std::once_flag uma_vez;
    // Threads arriving during the first call wait here until it ends, so none goes on with a
    // half-initialised toolkit.
    std::call_once(uma_vez, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(travar_xmp, nullptr);
    });
}

// "3", "3.0", " 4 ": the rating as a whole number within -1..5.
std::optional<int> avaliacao_do_texto(const std::string& texto) {
    // from_chars does not skip leading blanks, so they are passed over by hand. Text after the
    // number is ignored.
    const auto inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string::npos) return std::nullopt;
    double valor = 0.0;
    const char* fim = texto.data() + texto.size();
    const auto [parou, erro] = std::from_chars(texto.data() + inicio, fim, valor);
    // from_chars also accepts "inf" and "nan", which have no whole number to round to.
    if (erro != std::errc() || !std::isfinite(valor)) return std::nullopt;
    // Halves round away from zero: "4.5" gives 5. The result is then clamped, so "99" becomes 5
    // and "-7" becomes -1.
    const long inteiro = std::lround(valor);
    if (inteiro < AVALIACAO_REJEITADA) return AVALIACAO_REJEITADA;
    return static_cast<int>(std::min<long>(inteiro, AVALIACAO_MAXIMA));
}

// Chave cannot be deduced from the arguments, so the xmp and exif wrappers name it. The key is
// built inside the try because its constructor throws for a name the library does not know.
template <typename Dados, typename Chave>
std::optional<std::string> valor_de(const Dados& dados, const char* chave) {
    try {
        const auto it = dados.findKey(Chave(chave));
        if (it == dados.end()) return std::nullopt;
        std::string texto = it->toString();
        // An empty property counts as absent, which leaves the field open for a later source to
        // fill.
        if (texto.empty()) return std::nullopt;
        return texto;
    } catch (const std::exception&) {
        return std::nullopt;  // a key of a namespace the packet never declared
    }
}

std::optional<std::string> xmp(const Exiv2::XmpData& dados, const char* chave) {
    return valor_de<Exiv2::XmpData, Exiv2::XmpKey>(dados, chave);
}

std::optional<std::string> exif(const Exiv2::ExifData& dados, const char* chave) {
    return valor_de<Exiv2::ExifData, Exiv2::ExifKey>(dados, chave);
}

MetadadosCatalogo do_xmp(const Exiv2::XmpData& dados) {
    MetadadosCatalogo m;
    if (const auto r = xmp(dados, "Xmp.xmp.Rating")) m.avaliacao = avaliacao_do_texto(*r);
    if (const auto r = xmp(dados, "Xmp.xmp.Label")) m.rotulo_cor = *r;
    // Pick flags: digiKam's label (1 rejected, 3 accepted) and the "good" box of
    // the dynamic-media schema.
    if (const auto r = xmp(dados, "Xmp.digiKam.PickLabel")) {
        // Other label values leave the flag absent, not false, so the "good" box below still gets
        // its say.
        if (*r == "1") m.escolhida = false;
        if (*r == "3") m.escolhida = true;
    }
    // This tests whether the flag is absent, not whether it is false: a frame rejected by
    // PickLabel is not picked again by "good".
    if (!m.escolhida)
        if (const auto r = xmp(dados, "Xmp.xmpDM.good"); r && (*r == "True" || *r == "true"))
            m.escolhida = true;
    for (const char* chave : {"Xmp.exif.DateTimeOriginal", "Xmp.photoshop.DateCreated"}) {
        // The first date that parses wins; a DateTimeOriginal that is present but malformed falls
        // through to DateCreated.
        if (m.captura_us) break;
        if (const auto r = xmp(dados, chave)) m.captura_us = momento_de_captura(*r);
    }
    return m;
}

MetadadosCatalogo do_exif(const Exiv2::ExifData& dados) {
    MetadadosCatalogo m;
    // The rating some cameras and viewers keep in EXIF (0..5).
    if (const auto r = exif(dados, "Exif.Image.Rating")) m.avaliacao = avaliacao_do_texto(*r);
    if (const auto r = exif(dados, "Exif.Photo.DateTimeOriginal"))
        m.captura_us =
            momento_de_captura(*r, exif(dados, "Exif.Photo.SubSecTimeOriginal").value_or(""));
    return m;
}

MetadadosCatalogo da_imagem(Exiv2::Image& imagem) {
    imagem.readMetadata();
    MetadadosCatalogo m = do_xmp(imagem.xmpData());
    // The merge goes field by field: a rating from XMP can stand beside a capture moment from
    // EXIF.
    m.completar(do_exif(imagem.exifData()));
    return m;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t dias_desde_1970(std::int64_t ano, unsigned mes, unsigned dia) {
    // The year is made to start in March, so that the leap day comes last and month lengths follow
    // one formula.
    ano -= mes <= 2;
    const std::int64_t era = (ano >= 0 ? ano : ano - 399) / 400;
    const auto ano_da_era = static_cast<unsigned>(ano - era * 400);
    const unsigned dia_do_ano = (153 * (mes > 2 ? mes - 3 : mes + 9) + 2) / 5 + dia - 1;
    const unsigned dia_da_era = ano_da_era * 365 + ano_da_era / 4 - ano_da_era / 100 + dia_do_ano;
    // An era is 400 years, or 146097 days; 719468 is the distance from 0000-03-01 to 1970-01-01.
    // For 2024-05-01: era 5, year 24 of it, day 61 of the year, day 8827 of the era, and 730485 +
    // 8827 - 719468 = 19844.
    return era * 146097 + static_cast<std::int64_t>(dia_da_era) - 719468;
}

// Reads exactly n digits, with no sign or blank allowed. On failure `valor` may hold a partial
// number, so callers must drop it.
bool digitos(std::string_view texto, std::size_t inicio, std::size_t n, int& valor) {
    if (inicio + n > texto.size()) return false;
    valor = 0;
    for (std::size_t i = inicio; i < inicio + n; ++i) {
        if (texto[i] < '0' || texto[i] > '9') return false;
        valor = valor * 10 + (texto[i] - '0');
    }
    return true;
}

}  // namespace

bool MetadadosCatalogo::rejeitada() const {
    // An absent flag compares unequal to false, so a frame nobody flagged is not rejected.
    return avaliacao == AVALIACAO_REJEITADA || escolhida == false;
}

int MetadadosCatalogo::avaliacao_efetiva() const {
    // Rejection beats the stars: four stars with a reject flag still give -1.
    return rejeitada() ? AVALIACAO_REJEITADA : std::max(0, avaliacao.value_or(0));
}

void MetadadosCatalogo::completar(const MetadadosCatalogo& outro) {
    if (!avaliacao) avaliacao = outro.avaliacao;
    if (!rotulo_cor) rotulo_cor = outro.rotulo_cor;
    if (!escolhida) escolhida = outro.escolhida;
    if (!captura_us) captura_us = outro.captura_us;
}

bool MetadadosCatalogo::vazio() const { return *this == MetadadosCatalogo{}; }

std::optional<std::int64_t> momento_de_captura(std::string_view data_hora,
                                               std::string_view subsegundos) {
    // "2024:05:01 14:03:22" (EXIF) or "2024-05-01T14:03:22.450+02:00" (XMP); a
    // zone, when written, is left out like EXIF's own.
    int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
    const auto separador = [&](std::size_t i, std::string_view aceitos) {
        return i < data_hora.size() && aceitos.find(data_hora[i]) != std::string_view::npos;
    };
    if (!digitos(data_hora, 0, 4, ano) || !separador(4, ":-") || !digitos(data_hora, 5, 2, mes) ||
        !separador(7, ":-") || !digitos(data_hora, 8, 2, dia))
        return std::nullopt;
    // Cameras with an unset clock may write all zeros, which is refused here instead of sorting as
    // a real moment.
    if (mes < 1 || mes > 12 || dia < 1 || dia > 31 || ano == 0) return std::nullopt;
    // `resto` is where a fraction may begin: 10 after a bare date, 16 after the minutes, 19 after
    // the seconds. A bare date means midnight.
    std::size_t resto = 10;
    if (separador(10, " T")) {
        if (!digitos(data_hora, 11, 2, hora) || !separador(13, ":") ||
            !digitos(data_hora, 14, 2, minuto))
            return std::nullopt;
        resto = 16;
        if (separador(16, ":")) {
            if (!digitos(data_hora, 17, 2, segundo)) return std::nullopt;
            resto = 19;
        }
    }
    // Second 60 is let through for leap seconds; it counts as the first second of the next minute.
    if (hora > 23 || minuto > 59 || segundo > 60) return std::nullopt;
    // The fraction: XMP's after the seconds, EXIF's in its own tag.
    std::string_view fracao = subsegundos;
    // A fraction written in the text itself replaces the one passed in `subsegundos`.
    if (separador(resto, ".")) {
        std::size_t fim = resto + 1;
        while (fim < data_hora.size() && data_hora[fim] >= '0' && data_hora[fim] <= '9') ++fim;
        fracao = data_hora.substr(resto + 1, fim - resto - 1);
    }
    std::int64_t micros = 0;
    int casas = 0;
    // digits beyond the microsecond, and whatever follows the digits, are left out
    for (const char c : fracao) {
        if (c < '0' || c > '9' || casas == 6) break;
        micros = micros * 10 + (c - '0');
        ++casas;
    }
    // Pads to six places, since the digits are a decimal fraction: "45" is 0.45 s, so 45 becomes
    // 450000.
    for (; casas < 6; ++casas) micros *= 10;
    const std::int64_t dias =
        dias_desde_1970(ano, static_cast<unsigned>(mes), static_cast<unsigned>(dia));
    // `dias` is 64-bit, which keeps the whole product from overflowing an int. 2024-05-01
    // 14:03:22.45 gives 1714572202450000. Before 1970 the days are negative and the time of day is
    // still added, so the order holds.
    return ((dias * 24 + hora) * 60 + minuto) * 60'000'000LL + segundo * 1'000'000LL + micros;
}

MetadadosCatalogo ler_metadados_imagem(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho == 0) return {};
    preparar_biblioteca();
    try {
        auto imagem = Exiv2::ImageFactory::open(dados, static_cast<long>(tamanho));
        if (!imagem.get()) return {};
        return da_imagem(*imagem);
    } catch (const std::exception&) {
        return {};
    }
}

MetadadosCatalogo ler_metadados_arquivo(const std::string& caminho) {
    // Opened here, not by the library: a FIFO or a device in a photograph's place
    // is refused without blocking. The mapping lets the library read the few
    // pages its metadata lives in, however large the file.
    std::uint64_t tamanho = 0;
    Descritor fd;
    try {
        fd = abrir_arquivo_regular(caminho, tamanho);
    } catch (const FalhaDeLeitura&) {
        return {};
    }
    // mmap refuses a length of zero, and ler_metadados_imagem passes the size on as a long.
    if (tamanho == 0 || tamanho > static_cast<std::uint64_t>(std::numeric_limits<long>::max()))
        return {};
    void* mapa = ::mmap(nullptr, tamanho, PROT_READ, MAP_PRIVATE, fd.fd(), 0);
    if (mapa == MAP_FAILED) return {};
    // The result owns its strings and numbers, so nothing in it points into the mapping once that
    // is released.
    MetadadosCatalogo lidos = ler_metadados_imagem(static_cast<const std::uint8_t*>(mapa),
                                                   static_cast<std::size_t>(tamanho));
    ::munmap(mapa, tamanho);
    return lidos;
}

MetadadosCatalogo ler_metadados_xmp(std::string_view pacote) {
    if (pacote.empty()) return {};
    preparar_biblioteca();
    try {
        Exiv2::XmpData dados;
        if (Exiv2::XmpParser::decode(dados, std::string(pacote)) != 0) return {};
        return do_xmp(dados);
    } catch (const std::exception&) {
        return {};
    }
}

std::string marcar_no_xmp(std::string_view existente, const MarcacaoXmp& marcacao,
                          const std::string& nome) {
    preparar_biblioteca();
    // Built ahead because two paths throw it: a packet that fails to decode, and a library
    // exception further down.
    const Erro ilegivel(
        CodigoErro::valor_invalido,
        "O arquivo " + nome + " não é um XMP que se possa ler; ele não foi alterado.");
    try {
        Exiv2::XmpData dados;
        // Empty text skips decoding and starts from no properties at all.
        if (!existente.empty() && Exiv2::XmpParser::decode(dados, std::string(existente)) != 0)
            throw ilegivel;
        // Does nothing when the property is not there, so callers need not check first.
        const auto tirar = [&](const char* chave) {
            if (const auto it = dados.findKey(Exiv2::XmpKey(chave)); it != dados.end())
                dados.erase(it);
        };
        if (marcacao.rotulo_cor) {
            if (marcacao.rotulo_cor->empty())
                tirar("Xmp.xmp.Label");
            else
                dados["Xmp.xmp.Label"] = *marcacao.rotulo_cor;
        }
        if (marcacao.avaliacao) dados["Xmp.xmp.Rating"] = std::to_string(*marcacao.avaliacao);
        if (marcacao.pick) {
            // Another tool's "good" would say picked again when read back.
            tirar("Xmp.xmpDM.good");
            // The number is written as the label itself; do_xmp reads 1 back as rejected and 3 as
            // picked.
            if (*marcacao.pick == PICK_NENHUM)
                tirar("Xmp.digiKam.PickLabel");
            else
                dados["Xmp.digiKam.PickLabel"] = std::to_string(*marcacao.pick);
        }

        if (!marcacao.palavras_chave.empty()) {
            std::vector<std::string> palavras;
            const Exiv2::XmpKey chave("Xmp.dc.subject");
            if (const auto it = dados.findKey(chave); it != dados.end()) {
                for (long i = 0; i < it->count(); ++i) palavras.push_back(it->toString(i));
                // The old list must go once its words are copied, because add() does not replace
                // an entry with the same key but puts a second one beside it.
                dados.erase(it);
            }
            // The search covers words added in this loop too: a, b joined by b, c, c gives a, b,
            // c. Existing words keep their order.
            for (const std::string& palavra_chave : marcacao.palavras_chave)
                if (std::find(palavras.begin(), palavras.end(), palavra_chave) == palavras.end())
                    palavras.push_back(palavra_chave);
            Exiv2::XmpArrayValue lista(Exiv2::xmpBag);
            // For an array value, read() appends one element instead of replacing the content.
            for (const std::string& palavra : palavras) lista.read(palavra);
            // add() stores a copy of the value, so passing the address of a local is fine.
            dados.add(chave, &lista);
        }

        std::string pacote;
        if (Exiv2::XmpParser::encode(pacote, dados, Exiv2::XmpParser::omitPacketWrapper) != 0)
            throw ErroContrato("o XMP marcado não pôde ser escrito");
        return pacote;
    } catch (const Erro&) {
        // These two pass unchanged, ahead of the general handler that would report any other
        // exception as an unreadable packet.
        throw;
    } catch (const ErroContrato&) {
        throw;
    } catch (const std::exception&) {
        throw ilegivel;
    }
}

}  // namespace orvela
