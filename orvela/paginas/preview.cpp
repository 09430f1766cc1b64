/*
 * Draws one page of a plan as an image, with an optional cache in front. The request is checked
 * first, then the page, its photographs, the style and the width are reduced to a text key. A hit
 * on that key ends the call, while a miss draws the page in a temporary document, rasterises it
 * and stores the result. The checks come before the key because building it looks up each
 * photograph of the page in the assets. The cache belongs to the caller, and no state is held here
 * between calls.
 */
#include "orvela/paginas/preview.hpp"
#include "orvela/paginas/preview_interno.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>

#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/resumos.hpp"
#include "orvela/plano/templates.hpp"

namespace orvela {

namespace {

using nlohmann::json;

const char* modo_pixels(Canais canais) {
    switch (canais) {
        case Canais::Cinza: return "L";
        case Canais::RGB: return "RGB";
        case Canais::RGBA: return "RGBA";
    }
    return "?";
}

// Absolute path, size in bytes and modification time in nanoseconds; size and
// time are null when the file cannot be examined.
json estado_do_arquivo(const std::string& caminho) {
    namespace fs = std::filesystem;
    std::error_code erro;
    // The error-code overload does not report a failure by throwing, so the path as given can
    // stand in for the absolute one and a key can still be built.
    fs::path absoluto = fs::absolute(caminho, erro);
    if (erro) absoluto = caminho;
    const auto impressao = impressao_arquivo(absoluto);
    if (!impressao) return json::array({absoluto.string(), nullptr, nullptr});
    return json::array({absoluto.string(), impressao->tamanho, impressao->modificado_ns});
}

// Rewrites a JSON value so that equal styles serialise to equal text. {"b":1,"a":{"d":2,"c":3}}
// becomes [["a",[["c",3],["d",2]]],["b",1]]. Arrays keep their order, since there the order is
// part of the value.
json estavel(const json& valor) {
    if (valor.is_object()) {
        std::vector<std::pair<std::string, json>> pares;
        for (const auto& [chave, item] : valor.items()) pares.emplace_back(chave, estavel(item));
        std::sort(pares.begin(), pares.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // Starting from json::array() makes an empty object come out as [] and not as null.
        json saida = json::array();
        for (auto& [chave, item] : pares) saida.push_back(json::array({chave, std::move(item)}));
        return saida;
    }
    if (valor.is_array()) {
        json saida = json::array();
        for (const auto& item : valor) saida.push_back(estavel(item));
        return saida;
    }
    return valor;
}

Documento documento_padrao(const BookPlan& plan) {
    OpcoesDocumento opcoes;
    opcoes.modo = plan.mode;
    return Documento("", "", A4_PAISAGEM, Tipografia(), std::move(opcoes));
}

// Draws the page into a fresh document and rasterises it; the document is closed
// whatever happens.
Imagem desenhar(const BookPlan& plan, const PagePlan& page, const Template& layout,
                const MapaAssets& assets, int width, const OpcoesMiniatura& opcoes) {
    Documento doc = opcoes.document_factory ? opcoes.document_factory() : documento_padrao(plan);
    try {
        pdf::PaginaPdf& pagina = doc.render_page(page, layout, assets);
        // Scale from page units to pixels: a page 800 units wide asked for at 400 pixels is
        // rasterised at 0.5, and the height follows in proportion.
        const double escala = static_cast<double>(width) / pagina.largura();
        Imagem imagem = doc.pdf().rasterizar(pagina.indice(), escala);
        doc.fechar();
        return imagem;
    } catch (...) {
        doc.fechar();
        throw;
    }
}

}  // namespace

// A page is drawn from its layout and photographs in the plan's mode, and from
// nothing else of the plan (not its number, role, neighbours or the cover): a page
// an edit elsewhere leaves alone, or only moves, is not drawn again.
std::string assinatura_da_pagina(const BookPlan& plan, const PagePlan& page) {
    return json::array({std::string(nome(plan.mode)), page.template_id, page.photo_ids}).dump();
}

// The leading tag keeps the kinds of source apart under the same photo id. Assets in memory are
// identified by a hash of their content, a PhotoInfo by its file's path, size and modification
// time, which spares reading the photograph on each lookup.
std::string assinatura_do_asset(const std::string& photo_id, const OrigemAsset& source) {
    struct Visitante {
        const std::string& id;
        json operator()(const RenderAsset& a) const {
            return json::array({"RenderAsset", id, a.label(), a.width(), a.height(), a.sha256()});
        }
        json operator()(const PhotoInfo& f) const {
            return json::array(
                {"PhotoInfo", id, f.label, f.width, f.height, estado_do_arquivo(f.path)});
        }
        json operator()(const std::shared_ptr<const Imagem>& im) const {
            if (!im) return json::array({"Imagem", id, nullptr});
            // The hash alone would not be enough: the same twelve bytes can be a 4x1 RGB image or
            // a 3x1 RGBA one, so channels and dimensions go in as well.
            return json::array({"Imagem", id, modo_pixels(im->canais()),
                                json::array({im->largura(), im->altura()}),
                                sha256_hex(im->dados(), im->tamanho_bytes())});
        }
        json operator()(const Bytes& b) const {
            return json::array({"bytes", id, sha256_hex(b.data(), b.size())});
        }
    };
    return std::visit(Visitante{photo_id}, source).dump();
}

std::string estilo_estavel(const json& estilo) { return estavel(estilo).dump(); }

std::string ChaveMiniatura::texto() const {
    // JSON quoting keeps neighbouring pieces from running together: the lists ["a","b"] and
    // ["a,b"] give different keys.
    return json::array({pagina, ativos, estilo, largura}).dump();
}

ChaveMiniatura chave_miniatura(const BookPlan& plan, const PagePlan& page, const MapaAssets& assets,
                               const json& estilo, int width) {
    ChaveMiniatura chave{assinatura_da_pagina(plan, page), {}, estilo_estavel(estilo), width};
    chave.ativos.reserve(page.photo_ids.size());
    for (const std::string& id : page.photo_ids)
        chave.ativos.push_back(assinatura_do_asset(id, assets.at(id)));
    return chave;
}

std::shared_ptr<const Imagem> render_page_thumbnail(const BookPlan& plan, int page_number,
                                                    const MapaAssets& assets, int width,
                                                    const OpcoesMiniatura& opcoes) {
    if (width <= 0)
        throw Erro(CodigoErro::valor_invalido, "A largura da prévia deve ser maior que zero.");
    const auto pagina = std::find_if(plan.pages.begin(), plan.pages.end(),
                                     [&](const PagePlan& p) { return p.number == page_number; });
    if (pagina == plan.pages.end())
        throw Erro(CodigoErro::pagina_inexistente,
                   "Página " + std::to_string(page_number) + " não encontrada no plano.");
    // Missing ids are gathered before failing, so that one error names them all, as in "p1, p2".
    std::string ausentes;
    for (const std::string& id : pagina->photo_ids) {
        if (assets.count(id)) continue;
        if (!ausentes.empty()) ausentes += ", ";
        ausentes += id;
    }
    if (!ausentes.empty())
        throw Erro(CodigoErro::plano_invalido,
                   "Faltam fotos para desenhar a página: " + ausentes + ".");

    // The key sees the document factory only through style_fingerprint, so whatever a factory
    // changes in the drawing must show there. Without a cache the key is skipped, which saves
    // hashing the photographs.
    const std::string chave =
        opcoes.cache
            ? chave_miniatura(plan, *pagina, assets, opcoes.style_fingerprint, width).texto()
            : "";
    if (opcoes.cache)
        if (auto achada = opcoes.cache->buscar(chave)) return *achada;

    const Template* modelo = buscar_template(pagina->template_id);
    if (!modelo)
        throw Erro(CodigoErro::plano_invalido,
                   "Diagramação desconhecida: " + pagina->template_id + ".");
    const Template layout = modelo->resolve(plan.mode);

    // If drawing throws, nothing is stored and the next call tries again.
    auto imagem =
        std::make_shared<const Imagem>(desenhar(plan, *pagina, layout, assets, width, opcoes));
    // another caller may have drawn the same page meanwhile: the later image wins
    if (opcoes.cache) opcoes.cache->guardar(chave, imagem, 1);
    // Ownership is shared, so the caller's image stays valid even after the cache drops its own
    // reference.
    return imagem;
}

}  // namespace orvela
