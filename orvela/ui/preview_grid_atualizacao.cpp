// The preview grid's cards kept from one preview to the next: an edit changes a
// few pages, so a new preview moves the cards whose pictures it still shows to
// where their pages are now, and only the cards of changed pages get a picture
// (a new card, or one left over). Nothing of an unchanged page is scaled again.
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <map>

#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/preview_grid_interno.hpp"

namespace orvela::ui {

namespace {

// A picture by its pixels: the engine hands the same thumbnail again for a page
// it did not draw anew, and every QImage made of it shares those pixels.
const uchar* pixels_de(const QImage& imagem) {
    return imagem.isNull() ? nullptr : imagem.constBits();
}

}  // namespace

void LazyPageThumbnail::redefinir(int page_number, const QString& role, const QImage& image) {
    const bool outra_imagem = pixels_de(image) != pixels_de(source_);
    if (page_number != page_number_) {
        page_number_ = page_number;
        setAccessibleName(number_label());
        if (reload_button_) {
            const QString dica = QStringLiteral("Mudar diagramação da página %1").arg(page_number_);
            reload_button_->setAccessibleName(dica);
            reload_button_->setToolTip(dica);
            update_button();
        }
    }
    role_ = role;
    if (outra_imagem) {
        source_ = image;
        set_target_width(target_width_);
    }
    update();
}

LazyPageThumbnail* PreviewGrid::montar_cartao(std::size_t indice, int largura) {
    const PagePlan& entrada = entries_[indice];
    auto* card = new LazyPageThumbnail(entrada.number, role_label(std::string(nome(entrada.role))),
                                       images_[indice], largura, content_);
    wire_card(card);
    preparar_cartao(card, entrada);
    return card;
}

void PreviewGrid::preparar_cartao(LazyPageThumbnail* card, const PagePlan& entrada) {
    card->set_fotos(fotos_da_entrada(entrada));
    card->set_selecao(entrada.number == pagina_selecionada_, foto_selecionada_);
    const bool interna = entrada.number > 0;
    card->set_reload_available(interna && alternative_page_numbers_.count(entrada.number));
    card->set_reload_busy(interna && busy_pages_.count(entrada.number));
    const auto marca = low_resolution_pages_.find(entrada.number);
    card->set_low_resolution(interna && marca != low_resolution_pages_.end() ? marca->second
                                                                             : QString());
    card->set_esmaecido(esmaecida_);
    card->set_dicas(dicas_);
    std::map<QString, std::pair<MarcasFoto, bool>> marcas;
    for (const FotoNoCartao& foto : card->fotos())
        if (const auto m = marcas_.find(foto.id); m != marcas_.end()) marcas.insert(*m);
    card->set_marcas(std::move(marcas));
}

bool PreviewGrid::atualizar_cartoes() {
    const int largura = card_width();
    const int colunas = columns_for_viewport();
    if (estado_ != Estado::Paginas || cards_.empty() || colunas != laid_out_columns_ ||
        cards_.front()->target_width() != largura)
        return false;
    // The cards on show by the picture they hold; a picture shown twice (two equal
    // pages) goes to each in turn.
    std::multimap<const uchar*, LazyPageThumbnail*> por_imagem;
    for (LazyPageThumbnail* card : cards_) por_imagem.emplace(pixels_de(card->source()), card);
    std::vector<LazyPageThumbnail*> novos(entries_.size(), nullptr);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto achado = por_imagem.find(pixels_de(images_[i]));
        if (achado == por_imagem.end() || achado->first == nullptr) continue;
        novos[i] = achado->second;
        por_imagem.erase(achado);
    }
    // Cards whose pictures went take the new pictures; then new cards, if any are
    // still wanted; the rest leave.
    std::vector<LazyPageThumbnail*> sobras;
    for (const auto& [pixels, card] : por_imagem) sobras.push_back(card);
    // In their order on the page, so that a card stays near where it was.
    std::sort(sobras.begin(), sobras.end(), [this](auto* a, auto* b) {
        return std::find(cards_.begin(), cards_.end(), a) <
               std::find(cards_.begin(), cards_.end(), b);
    });
    std::size_t proxima_sobra = 0;
    cartoes_refeitos_ = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const PagePlan& entrada = entries_[i];
        const QString papel = role_label(std::string(nome(entrada.role)));
        if (novos[i]) {
            novos[i]->redefinir(entrada.number, papel, images_[i]);
            preparar_cartao(novos[i], entrada);
            continue;
        }
        ++cartoes_refeitos_;
        if (proxima_sobra < sobras.size()) {
            novos[i] = sobras[proxima_sobra++];
            novos[i]->redefinir(entrada.number, papel, images_[i]);
            preparar_cartao(novos[i], entrada);
        } else {
            novos[i] = montar_cartao(i, largura);
        }
    }
    for (std::size_t k = proxima_sobra; k < sobras.size(); ++k) {
        grid_->removeWidget(sobras[k]);
        sobras[k]->hide();
        sobras[k]->deleteLater();
    }
    // Placed again only where the order changed.
    for (std::size_t i = 0; i < novos.size(); ++i) {
        const int indice = static_cast<int>(i);
        const int posicao = grid_->indexOf(novos[i]);
        int linha = -1, coluna = -1, span_l = 0, span_c = 0;
        if (posicao >= 0) grid_->getItemPosition(posicao, &linha, &coluna, &span_l, &span_c);
        if (linha == indice / colunas && coluna == indice % colunas) continue;
        if (posicao >= 0) grid_->removeWidget(novos[i]);
        grid_->addWidget(novos[i], indice / colunas, indice % colunas);
        novos[i]->show();
    }
    cards_ = std::move(novos);
    grid_->activate();
    content_->resize(scroll_area->viewport()->width(),
                     std::max(scroll_area->viewport()->height(), grid_->sizeHint().height()));
    schedule_materialization();
    return true;
}

}  // namespace orvela::ui
