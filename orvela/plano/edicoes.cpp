#include "orvela/plano/edicoes.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/plano/ciclo_paginas_interno.hpp"
#include "orvela/plano/compositor.hpp"
#include "orvela/plano/compositor_interno.hpp"
#include "orvela/plano/narrativa_interno.hpp"
#include "orvela/plano/templates.hpp"

namespace orvela {

namespace {

// An edit that does not fit the plan: the photographer asked for something the
// book cannot take.
[[noreturn]] void recusar(const std::string& mensagem,
                          CodigoErro codigo = CodigoErro::valor_invalido) {
    throw Erro(codigo, mensagem);
}

// The photograph as the photographer reads it: its code.
std::string codigo(const std::string& photo_id) {
    const std::string nome = std::filesystem::path(photo_id).stem().string();
    return nome.empty() ? photo_id : nome;
}

std::size_t indice_da_pagina(const BookPlan& plan, int page_number) {
    for (std::size_t i = 0; i < plan.pages.size(); ++i)
        if (plan.pages[i].number == page_number) return i;
    recusar("Página " + std::to_string(page_number) + " não encontrada no plano.",
            CodigoErro::pagina_inexistente);
}

void exigir_da_sessao(const std::string& photo_id, const ProporcoesFotos& proporcoes) {
    if (!proporcoes.contains(photo_id))
        recusar("A foto " + codigo(photo_id) + " não pertence a esta sessão.");
}

void exigir_fora_do_livro(const BookPlan& plan, const std::string& photo_id) {
    if (const int n = pagina_da_foto(plan, photo_id))
        recusar(codigo(photo_id) + " já está no livro, na página " + std::to_string(n) + ".");
}

void exigir_no_livro(const BookPlan& plan, const std::string& photo_id) {
    if (!pagina_da_foto(plan, photo_id)) recusar(codigo(photo_id) + " não está no livro.");
}

// A panorama always has a page of its own.
bool panorama(const std::string& photo_id, const ProporcoesFotos& proporcoes) {
    const auto razao = proporcoes.find(photo_id);
    if (razao == proporcoes.end())
        throw ErroContrato("A proporção de " + codigo(photo_id) + " não foi dada à edição.");
    return e_panorama(razao->second);
}

bool denso(const std::string& template_id) {
    const Template* t = buscar_template(template_id);
    return t && t->density_class() == "dense";
}

// A page between the first and the last is labelled like a middle beat of its
// size (grupo_do_meio): one photograph is a pause, more a sequence. Runs of any
// size are labelled before they are halved.
PapelPagina papel_do_meio(const std::vector<std::string>& ids) {
    return ids.size() == 1 ? PapelPagina::pausa : PapelPagina::sequencia;
}

// The content of one page before it is laid out: its photographs in order, the
// layout it had (empty for a new page) and the role it had. A page the
// photographer moved keeps its layout (`fixo`): the page before it gives way.
struct Trecho {
    std::vector<std::string> ids;
    std::string template_id;
    PapelPagina role = PapelPagina::sequencia;
    bool fixo = false;
};

std::vector<Trecho> trechos_do_plano(const BookPlan& plan) {
    std::vector<Trecho> trechos;
    for (const PagePlan& p : plan.pages) trechos.push_back({p.photo_ids, p.template_id, p.role});
    return trechos;
}

// Lays out pages one after the other, each seeing only the pages before it, as a
// composition does.
class Diagramador {
public:
    Diagramador(const BookPlan& base, const ProporcoesFotos& proporcoes,
                const AjusteDoLivro& ajuste)
        : proporcoes_(proporcoes),
          ajuste_(ajuste),
          plano_{.seed = base.seed,
                 .mode = base.mode,
                 .cover_photo_ids = base.cover_photo_ids,
                 .pages = {}} {}

    // `proximo`: the layout the following page has now, which this one avoids
    // when it can, so that the following page need not change; always, when the
    // following page keeps its layout (`proximo_fixo`).
    void dispor(const std::vector<std::string>& ids, const std::string& template_id,
                PapelPagina role, const std::optional<std::string>& proximo,
                bool proximo_fixo = false) {
        if (ids.size() > 1 && std::any_of(ids.begin(), ids.end(), [&](const std::string& id) {
                return panorama(id, proporcoes_);
            })) {
            dispor_em_volta_dos_panoramas(ids, role, proximo);
            return;
        }
        proximo_fixo_ = proximo_fixo && proximo.has_value();
        const bool repete_o_fixo = proximo_fixo_ && template_id == *proximo;
        if (cabe(ids, template_id) && !repete_o_fixo) {
            acrescentar(
                PagePlan{.number = 0, .template_id = template_id, .photo_ids = ids, .role = role});
            return;
        }
        // Three photographs keep their page too: what is left of a page of four.
        if (ids.size() >= 1 && ids.size() <= 4) {
            if (const Template* modelo = escolher(ids, role, proximo)) {
                acrescentar(PagePlan{.number = 0,
                                     .template_id = modelo->id(),
                                     .photo_ids = melhor_ordem(*modelo, ids),
                                     .role = role});
                return;
            }
            // Every orientation has two single layouts and only the previous page's
            // is excluded: one photograph always has a page.
            if (ids.size() == 1) throw ErroContrato("Nenhuma diagramação aceita uma foto sozinha.");
        }
        // No layout takes the run: halved in its own order (4 into 2 and 2, 3 into
        // 2 and 1, 2 into 1 and 1), more than four too.
        const auto meio = ids.begin() + static_cast<std::ptrdiff_t>((ids.size() + 1) / 2);
        const std::vector<std::string> primeira(ids.begin(), meio), segunda(meio, ids.end());
        dispor(primeira, "", role == PapelPagina::abertura ? role : papel_do_meio(primeira),
               std::nullopt);
        dispor(segunda, "", role == PapelPagina::fechamento ? role : papel_do_meio(segunda),
               proximo);
    }

    // The pages laid out, with the opening first, the ending last and numbers from 1.
    BookPlan concluir() && {
        const std::size_t n = plano_.pages.size();
        for (std::size_t i = 0; i < n; ++i) {
            PagePlan& p = plano_.pages[i];
            p.number = static_cast<int>(i) + 1;
            if (i == 0)
                p.role = PapelPagina::abertura;
            else if (i + 1 == n)
                p.role = PapelPagina::fechamento;
            else if (p.role != PapelPagina::narrativa || p.photo_ids.size() == 1)
                p.role = papel_do_meio(p.photo_ids);
        }
        return std::move(plano_);
    }

private:
    // Each panorama alone, the photographs between them as runs of their own.
    void dispor_em_volta_dos_panoramas(const std::vector<std::string>& ids, PapelPagina role,
                                       const std::optional<std::string>& proximo) {
        const auto trechos =
            cortar_panoramas(ids, [&](const std::string& id) { return panorama(id, proporcoes_); });
        for (std::size_t i = 0; i < trechos.size(); ++i) {
            const bool ultimo = i + 1 == trechos.size();
            const PapelPagina papel = (i == 0 && role == PapelPagina::abertura) ||
                                              (ultimo && role == PapelPagina::fechamento)
                                          ? role
                                          : papel_do_meio(trechos[i]);
            dispor(trechos[i], "", papel, ultimo ? proximo : std::nullopt);
        }
    }

    // The layouts a composition could draw for the photographs here: as many
    // slots as photographs, their orientation accepted, not the previous page's
    // layout, not a third dense page in a row.
    std::vector<const Template*> candidatos(const std::vector<std::string>& ids) const {
        std::optional<std::string> anterior;
        if (!plano_.pages.empty()) anterior = plano_.pages.back().template_id;
        int densas = 0;
        for (auto p = plano_.pages.rbegin(); p != plano_.pages.rend() && denso(p->template_id); ++p)
            ++densas;
        return modelos_aceitos(orientacao_da_pagina(ids, proporcoes_), ids.size(), anterior,
                               densas);
    }

    // The layout still takes the photographs in this place.
    bool cabe(const std::vector<std::string>& ids, const std::string& template_id) const {
        const auto aceitos = candidatos(ids);
        return std::any_of(aceitos.begin(), aceitos.end(),
                           [&](const Template* t) { return t->id() == template_id; });
    }

    // The composition's most likely draw: the greatest editorial weight (ties to
    // catalog order), avoiding the following page's layout when another remains.
    const Template* escolher(const std::vector<std::string>& ids, PapelPagina role,
                             const std::optional<std::string>& proximo) const {
        std::vector<const Template*> aceitos = candidatos(ids);
        const auto sem_o_proximo = [&] {
            std::erase_if(aceitos, [&](const Template* t) { return t->id() == *proximo; });
        };
        if (proximo && aceitos.size() > 1) {
            sem_o_proximo();
        } else if (proximo && proximo_fixo_) {
            // Only the following page's layout would do: that page gives way after all.
            const std::vector<const Template*> todos = aceitos;
            sem_o_proximo();
            if (aceitos.empty()) aceitos = todos;
        }
        if (aceitos.empty()) return nullptr;
        const PhotoGroup meio = grupo_do_meio(ids);
        const bool ponta = role == PapelPagina::abertura || role == PapelPagina::fechamento;
        const PhotoGroup grupo = ponta ? PhotoGroup(ids, role, meio.density()) : meio;
        std::vector<std::string> recentes;
        for (auto p = plano_.pages.rbegin(); p != plano_.pages.rend() && recentes.size() < 3; ++p)
            recentes.push_back(p->template_id);
        const Template* melhor = nullptr;
        double maior = 0.0;
        for (const Template* t : aceitos) {
            const double peso = peso_do_modelo(*t, grupo, recentes);
            if (!melhor || peso > maior) {
                melhor = t;
                maior = peso;
            }
        }
        return melhor;
    }

    // The order of the photographs that frames them best in the layout's slots;
    // the given order whenever it frames them as well as any other. A fitted page
    // keeps the order its arrangement draws.
    std::vector<std::string> melhor_ordem(const Template& modelo,
                                          const std::vector<std::string>& ids) const {
        if (ajuste_.modo == ModoDiagramacao::ajustada) {
            std::vector<double> razoes;
            for (const std::string& id : ids) razoes.push_back(proporcoes_.at(id));
            std::vector<std::string> desenhada;
            for (const std::size_t k : ajustar_pagina(modelo, razoes, ajuste_.area).ordem)
                desenhada.push_back(ids[k]);
            return desenhada;
        }
        std::vector<std::size_t> indices(ids.size());
        for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
        std::vector<std::string> melhor = ids;
        double menor = custo_enquadramento(modelo, ids, proporcoes_);
        while (std::next_permutation(indices.begin(), indices.end())) {
            std::vector<std::string> ordem;
            for (std::size_t i : indices) ordem.push_back(ids[i]);
            // Orderings that differ only by rounding frame alike.
            const double custo = custo_enquadramento(modelo, ordem, proporcoes_);
            if (custo < menor - 1e-9) {
                melhor = std::move(ordem);
                menor = custo;
            }
        }
        return melhor;
    }

    void acrescentar(PagePlan pagina) {
        pagina.number = static_cast<int>(plano_.pages.size()) + 1;
        plano_.pages.push_back(std::move(pagina));
    }

    const ProporcoesFotos& proporcoes_;
    const AjusteDoLivro& ajuste_;
    BookPlan plano_;
    bool proximo_fixo_ = false;
};

BookPlan diagramar(const BookPlan& base, const std::vector<Trecho>& trechos,
                   const ProporcoesFotos& proporcoes, const AjusteDoLivro& ajuste) {
    Diagramador d(base, proporcoes, ajuste);
    for (std::size_t i = 0; i < trechos.size(); ++i) {
        const Trecho& t = trechos[i];
        const std::optional<std::string> proximo =
            i + 1 < trechos.size() ? std::optional(trechos[i + 1].template_id) : std::nullopt;
        PapelPagina papel = t.role;
        if (i == 0)
            papel = PapelPagina::abertura;
        else if (i + 1 == trechos.size())
            papel = PapelPagina::fechamento;
        const bool proximo_fixo = i + 1 < trechos.size() && trechos[i + 1].fixo;
        d.dispor(t.ids, t.template_id, papel, proximo, proximo_fixo);
    }
    return std::move(d).concluir();
}

std::size_t fotos_no_livro(const BookPlan& plan) {
    std::size_t n = 0;
    for (const PagePlan& p : plan.pages) n += p.photo_ids.size();
    return n;
}

}  // namespace

int pagina_da_foto(const BookPlan& plan, const std::string& photo_id) {
    for (const PagePlan& p : plan.pages)
        if (std::find(p.photo_ids.begin(), p.photo_ids.end(), photo_id) != p.photo_ids.end())
            return p.number;
    return 0;
}

BookPlan substituir_foto(const BookPlan& plan, int page_number, int slot,
                         const std::string& photo_id, const ProporcoesFotos& proporcoes,
                         const AjusteDoLivro& ajuste) {
    const std::size_t i = indice_da_pagina(plan, page_number);
    const PagePlan& pagina = plan.pages[i];
    if (slot < 0 || slot >= static_cast<int>(pagina.photo_ids.size()))
        recusar("A página " + std::to_string(page_number) + " não tem a posição " +
                std::to_string(slot + 1) + ".");
    exigir_da_sessao(photo_id, proporcoes);
    exigir_fora_do_livro(plan, photo_id);
    std::vector<Trecho> trechos = trechos_do_plano(plan);
    trechos[i].ids[static_cast<std::size_t>(slot)] = photo_id;
    return diagramar(plan, trechos, proporcoes, ajuste);
}

BookPlan remover_foto(const BookPlan& plan, const std::string& photo_id,
                      const ProporcoesFotos& proporcoes, const AjusteDoLivro& ajuste) {
    exigir_no_livro(plan, photo_id);
    if (fotos_no_livro(plan) == 1) recusar("Não é possível remover a última foto do livro.");
    std::vector<Trecho> trechos;
    for (Trecho t : trechos_do_plano(plan)) {
        std::erase(t.ids, photo_id);
        if (!t.ids.empty()) trechos.push_back(std::move(t));
    }
    return diagramar(plan, trechos, proporcoes, ajuste);
}

BookPlan trocar_fotos(const BookPlan& plan, const std::string& photo_a, const std::string& photo_b,
                      const ProporcoesFotos& proporcoes, const AjusteDoLivro& ajuste) {
    if (photo_a == photo_b) recusar("Escolha duas fotos diferentes para trocar.");
    exigir_no_livro(plan, photo_a);
    exigir_no_livro(plan, photo_b);
    std::vector<Trecho> trechos = trechos_do_plano(plan);
    for (Trecho& t : trechos)
        for (std::string& id : t.ids) {
            if (id == photo_a)
                id = photo_b;
            else if (id == photo_b)
                id = photo_a;
        }
    return diagramar(plan, trechos, proporcoes, ajuste);
}

BookPlan mover_pagina(const BookPlan& plan, int page_number, int destino,
                      const ProporcoesFotos& proporcoes, const AjusteDoLivro& ajuste) {
    const std::size_t i = indice_da_pagina(plan, page_number);
    const int n = static_cast<int>(plan.pages.size());
    if (destino < 1 || destino > n)
        recusar("Não é possível mover a página para a posição " + std::to_string(destino) +
                ": o livro vai de 1 a " + std::to_string(n) + ".");
    if (destino == static_cast<int>(i) + 1) return plan;
    std::vector<Trecho> trechos = trechos_do_plano(plan);
    Trecho movido = std::move(trechos[i]);
    movido.fixo = true;
    trechos.erase(trechos.begin() + static_cast<std::ptrdiff_t>(i));
    trechos.insert(trechos.begin() + (destino - 1), std::move(movido));
    BookPlan movido_plano = diagramar(plan, trechos, proporcoes, ajuste);
    // A move changes the order, never what a page holds: where the new order would
    // need a page halved (a third page of four photographs in a row), the book
    // would grow under the photographer's hand, so the move is refused instead.
    if (movido_plano.pages.size() != plan.pages.size())
        recusar("Mover a página " + std::to_string(page_number) + " para a posição " +
                std::to_string(destino) +
                " dividiria uma página em duas (três de quatro fotos seguidas).");
    return movido_plano;
}

BookPlan excluir_pagina(const BookPlan& plan, int page_number, const ProporcoesFotos& proporcoes,
                        const AjusteDoLivro& ajuste) {
    const std::size_t i = indice_da_pagina(plan, page_number);
    if (plan.pages.size() == 1) recusar("O livro precisa de pelo menos uma página.");
    std::vector<Trecho> trechos = trechos_do_plano(plan);
    trechos.erase(trechos.begin() + static_cast<std::ptrdiff_t>(i));
    BookPlan sem_ela = diagramar(plan, trechos, proporcoes, ajuste);
    // As with a move: the pages around it joining into a third page of four in a row
    // would halve one, and the book would not shrink as asked.
    if (sem_ela.pages.size() + 1 != plan.pages.size())
        recusar("Excluir a página " + std::to_string(page_number) +
                " dividiria uma página em duas (três de quatro fotos seguidas).");
    return sem_ela;
}

BookPlan adicionar_pagina(const BookPlan& plan, const std::vector<std::string>& photo_ids,
                          int depois_de, const ProporcoesFotos& proporcoes,
                          const AjusteDoLivro& ajuste) {
    const std::size_t n = photo_ids.size();
    if (n != 1 && n != 2 && n != 4)
        recusar("Escolha uma, duas ou quatro fotos para a nova página.");
    std::set<std::string> vistas;
    for (const std::string& id : photo_ids) {
        if (!vistas.insert(id).second) recusar(codigo(id) + " foi escolhida mais de uma vez.");
        exigir_da_sessao(id, proporcoes);
        exigir_fora_do_livro(plan, id);
    }
    const int paginas = static_cast<int>(plan.pages.size());
    if (depois_de < 0 || depois_de > paginas)
        recusar("Não é possível pôr a página depois da página " + std::to_string(depois_de) +
                ": o livro tem " + std::to_string(paginas) + " páginas.");
    std::vector<Trecho> trechos = trechos_do_plano(plan);
    trechos.insert(trechos.begin() + depois_de, Trecho{photo_ids, "", papel_do_meio(photo_ids)});
    BookPlan com_ela = diagramar(plan, trechos, proporcoes, ajuste);
    // The new photographs may take two pages (a panorama has its own); the pages
    // already in the book must stay as many.
    const auto antigas =
        std::count_if(com_ela.pages.begin(), com_ela.pages.end(), [&](const PagePlan& p) {
            return std::none_of(p.photo_ids.begin(), p.photo_ids.end(),
                                [&](const std::string& id) { return vistas.contains(id); });
        });
    if (static_cast<std::size_t>(antigas) != plan.pages.size())
        recusar("Uma página nova depois da página " + std::to_string(depois_de) +
                " dividiria uma página em duas (três de quatro fotos seguidas).");
    return com_ela;
}

}  // namespace orvela
