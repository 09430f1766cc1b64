/*
 * Gathers each photograph's catalogue metadata from sidecars and from the file itself, and puts a
 * session in name or capture order. Capture order reads the times left in each photograph's
 * catalogo, so ler_catalogos has to run before ordenar_fotos for them to count. em_ordem_da_sessao
 * chains the two for plain paths.
 */
#include "orvela/fotos/catalogo.hpp"

#include <algorithm>
#include <numeric>
#include <system_error>
#include <utility>

#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/paralelo.hpp"
#include "orvela/fotos/imagens_interno.hpp"

namespace orvela {

namespace fs = std::filesystem;

namespace {

// A sidecar is a few kilobytes; anything much larger is not one.
constexpr std::uint64_t LIMITE_SIDECAR = std::uint64_t{4} << 20;

// A failed read, such as a sidecar that vanished after being found, counts as an empty one, so the
// remaining sources are still read.
MetadadosCatalogo do_sidecar(const fs::path& caminho) {
    try {
        const std::vector<std::uint8_t> bytes = ler_arquivo(caminho, LIMITE_SIDECAR);
        return ler_metadados_xmp(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const FalhaDeLeitura&) {
        return {};
    }
}

}  // namespace

std::string_view nome(OrdemFotos ordem) {
    return ordem == OrdemFotos::captura ? "captura" : "nome";
}

// The match is exact and case-sensitive; other text gives nothing, leaving the fallback to the
// caller.
std::optional<OrdemFotos> ordem_de_nome(std::string_view nome) {
    if (nome == "nome") return OrdemFotos::nome;
    if (nome == "captura") return OrdemFotos::captura;
    return std::nullopt;
}

// The order matters because ler_catalogo merges in it. For "a/F1.CR2" it is "a/F1.CR2.xmp", the
// twins' equivalents, then "a/F1.xmp", each also with the upper-case extension.
std::vector<fs::path> sidecars_possiveis(const Foto& foto) {
    std::vector<fs::path> caminhos;
    const auto com_extensao = [&](const std::string& arquivo) {
        caminhos.emplace_back(arquivo + ".xmp");
        caminhos.emplace_back(arquivo + ".XMP");
    };
    com_extensao(foto.caminho);
    for (const Foto& gemea : foto.gemeas) com_extensao(gemea.caminho);
    const fs::path base = fs::path(foto.caminho).replace_extension();
    // concat changes the path in place, hence a fresh copy of base for each spelling.
    caminhos.push_back(fs::path(base).concat(".xmp"));
    caminhos.push_back(fs::path(base).concat(".XMP"));
    return caminhos;
}

MetadadosCatalogo ler_catalogo(const Foto& foto) {
    MetadadosCatalogo metadados;
    for (const fs::path& sidecar : sidecars_possiveis(foto)) {
        std::error_code erro;
        if (!fs::is_regular_file(sidecar, erro)) continue;
        metadados.completar(do_sidecar(sidecar));
    }
    metadados.completar(ler_metadados_arquivo(foto.caminho));
    return metadados;
}

void ler_catalogos(std::vector<Foto>& fotos) {
    // Each read is a few small reads of the file's head: a wide window keeps every
    // thread busy.
    em_ordem(
        static_cast<int>(fotos.size()),
        [&](int i) { return ler_catalogo(fotos[static_cast<std::size_t>(i)]); },
        [&](int i, MetadadosCatalogo lido) {
            // Each result goes to its own index, so the vector must keep its size meanwhile.
            fotos[static_cast<std::size_t>(i)].catalogo = std::move(lido);
            return true;
        },
        256);
}

// The pointers refer into `fotos`, which must outlive the result and not be resized. Equal keys
// keep their input order.
std::vector<const Foto*> ordenar_fotos(const std::vector<Foto>& fotos, OrdemFotos ordem) {
    std::vector<std::pair<std::vector<PedacoChave>, const Foto*>> por_chave;
    por_chave.reserve(fotos.size());
    for (const Foto& f : fotos) por_chave.emplace_back(chave_de_ordem(f), &f);
    std::stable_sort(por_chave.begin(), por_chave.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Foto*> ordenadas;
    ordenadas.reserve(por_chave.size());
    for (const auto& [chave, foto] : por_chave) ordenadas.push_back(foto);
    if (ordem == OrdemFotos::nome) return ordenadas;

    // The places of the timed photographs, in name order, refilled in time order.
    std::vector<std::size_t> lugares;
    // Untimed photographs keep their name-order place. With A at time 30, B untimed and C at 10,
    // places 0 and 2 are refilled, giving C, B, A.
    for (std::size_t i = 0; i < ordenadas.size(); ++i)
        if (ordenadas[i]->catalogo.captura_us) lugares.push_back(i);
    std::vector<const Foto*> com_hora;
    for (const std::size_t i : lugares) com_hora.push_back(ordenadas[i]);
    // Equal times stay in name order. The dereference relies on lugares holding only timed
    // photographs.
    std::stable_sort(com_hora.begin(), com_hora.end(), [](const Foto* a, const Foto* b) {
        return *a->catalogo.captura_us < *b->catalogo.captura_us;
    });
    for (std::size_t k = 0; k < lugares.size(); ++k) ordenadas[lugares[k]] = com_hora[k];
    return ordenadas;
}

std::vector<std::string> em_ordem_da_sessao(const std::vector<std::string>& caminhos,
                                            OrdemFotos ordem) {
    std::vector<Foto> fotos;
    fotos.reserve(caminhos.size());
    for (const std::string& caminho : caminhos)
        fotos.push_back(Foto{caminho, fs::path(caminho).stem().string()});
    // Name order returns before any capture time is consulted, so it skips reading the files.
    if (ordem == OrdemFotos::captura) ler_catalogos(fotos);
    std::vector<std::string> ordenados;
    ordenados.reserve(fotos.size());
    for (const Foto* foto : ordenar_fotos(fotos, ordem)) ordenados.push_back(foto->caminho);
    return ordenados;
}

}  // namespace orvela
