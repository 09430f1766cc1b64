// The controller's marks: the photographer's flag, stars and label given to
// photographs (each one step of the history, no page rendered again) and written
// into the session's XMP sidecars on request. The rules are the engine's
// (projeto/marcas, motor/escolhas).
#include "orvela/base/sistema/erros.hpp"
#include "orvela/motor/escolhas.hpp"
#include "orvela/ui/controlador.hpp"
#include "orvela/ui/controlador_interno.hpp"
#include "orvela/ui/marcas.hpp"

namespace orvela::ui {

bool ControladorMesa::pode_marcar() const {
    // An analysis or a regeneration installs a project of its own when it ends.
    const bool substitui = trabalho_ == Trabalho::analise || trabalho_ == Trabalho::regeneracao ||
                           trabalho_ == Trabalho::escolhas;
    return project_state().has_value() && !substitui && !closing_;
}

bool ControladorMesa::marcar(const QStringList& photo_ids, const Marcacao& marcacao) {
    if (!pode_marcar()) return false;
    std::vector<std::string> ids;
    for (const QString& id : photo_ids) ids.push_back(para_std(id));
    std::optional<ProjectState> novo;
    try {
        novo = marcar_fotos(*project_state(), ids, marcacao);
    } catch (const std::exception& erro) {
        set_status(de_std(mensagem_para_usuario(erro)), QStringLiteral("error"));
        return false;
    }
    if (*novo == *project_state()) return true;
    const QString quais = photo_ids.size() == 1 ? codigo_da_foto(photo_ids.front())
                                                : QStringLiteral("%1 fotos").arg(photo_ids.size());
    const QString descricao =
        QStringLiteral("marcar %1: %2").arg(quais, texto_da_marcacao(marcacao));
    editar(std::move(*novo), descricao);
    Q_EMIT escolhidas_changed();
    set_status(QStringLiteral("Feito: %1.").arg(descricao));
    sync_actions();
    return true;
}

void ControladorMesa::gravar_marcas_no_catalogo() {
    if (!project_state() || is_busy() || closing_) return;
    begin_operation(Trabalho::catalogo, QStringLiteral("Gravando as marcas nos arquivos XMP…"));
    start_worker(
        new CatalogWorker(engine_config(), project_state()->marcas, *cancel_event_),
        [this](const QVariant& r) {
            const auto feita = resultado_do_motor<MarcacaoCatalogo>(r, "as marcas gravadas");
            end_operation();
            if (feita->fotos == 0)
                set_status(
                    QStringLiteral("Os arquivos XMP já tinham as marcas de todas as fotos."));
            else
                set_status(
                    QStringLiteral("Marcas gravadas nos XMP de %1 %2 (%3 %4).")
                        .arg(feita->fotos)
                        .arg(feita->fotos == 1 ? QStringLiteral("foto") : QStringLiteral("fotos"))
                        .arg(feita->novos)
                        .arg(feita->novos == 1 ? QStringLiteral("arquivo novo")
                                               : QStringLiteral("arquivos novos")),
                    QStringLiteral("success"));
            sync_actions();
        });
}

}  // namespace orvela::ui
