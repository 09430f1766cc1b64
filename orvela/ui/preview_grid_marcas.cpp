// The preview grid's marks: the photographer's flag, stars and label (and the
// client's ★) drawn over each photograph of a card, the mark keys over the
// selection, and what the grid hands the cards and the large view (tooltips, the
// large drawing).
#include <QKeyEvent>
#include <QPainter>

#include "orvela/ui/marcas.hpp"
#include "orvela/ui/preview_grid.hpp"
#include "orvela/ui/vista_ampliada.hpp"

namespace orvela::ui {

void LazyPageThumbnail::set_marcas(std::map<QString, std::pair<MarcasFoto, bool>> marcas) {
    if (marcas == marcas_) return;
    marcas_ = std::move(marcas);
    update();
}

void LazyPageThumbnail::pintar_marcas_das_fotos(QPainter& pintor) const {
    if (pixmap_.isNull()) return;
    for (const FotoNoCartao& foto : fotos_) {
        const auto marcada = marcas_.find(foto.id);
        if (marcada == marcas_.end()) continue;
        pintar_marcas(pintor, area_da_foto(foto.id), marcada->second.first, marcada->second.second);
    }
}

void PreviewGrid::set_marcas(const std::vector<FotoDaSessao>& fotos) {
    marcas_.clear();
    for (const FotoDaSessao& foto : fotos)
        if (!foto.marcas.vazia() || foto.escolhida)
            marcas_.emplace(foto.id, std::pair(foto.marcas, foto.escolhida));
    for (LazyPageThumbnail* card : cards_) {
        std::map<QString, std::pair<MarcasFoto, bool>> da_pagina;
        for (const FotoNoCartao& foto : card->fotos())
            if (const auto m = marcas_.find(foto.id); m != marcas_.end()) da_pagina.insert(*m);
        card->set_marcas(std::move(da_pagina));
    }
}

void PreviewGrid::set_dicas(std::function<QString(const QString&)> dicas) {
    dicas_ = std::move(dicas);
    for (LazyPageThumbnail* card : cards_) card->set_dicas(dicas_);
}

void PreviewGrid::set_desenho_grande(VistaAmpliada::Desenho desenho) {
    desenho_grande_ = std::move(desenho);
    if (vista_) vista_->set_desenho(desenho_grande_);
}

bool PreviewGrid::pedir_marcacao(const QKeyEvent& tecla) {
    const auto marcacao = marcacao_da_tecla(tecla);
    if (!marcacao || pagina_selecionada_ < 0) return false;
    QStringList fotos;
    if (!foto_selecionada_.isEmpty()) {
        fotos << foto_selecionada_;
    } else if (const int i = entry_index(pagina_selecionada_); i >= 0) {
        // A page without a photograph chosen: all of its photographs.
        for (const std::string& id : entries_[static_cast<std::size_t>(i)].photo_ids)
            fotos << QString::fromStdString(id);
    }
    if (fotos.isEmpty()) return false;
    Q_EMIT marcacao_pedida(fotos, *marcacao);
    return true;
}

}  // namespace orvela::ui
