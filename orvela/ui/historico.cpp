/*
 * Keeps the undo steps in a QUndoStack, each holding two whole project states and going back or
 * forth by handing one of them to the restaurar callback. registrar is called once an edit is in
 * place; the stack then adds the step or joins it to the one on top. controle_editado compares two
 * states to find the ControleDaEdicao that decides which steps may join.
 */
#include "orvela/ui/historico.hpp"

#include <QUndoStack>
#include <utility>
#include <vector>

namespace orvela::ui {

namespace {

// One step: the project before and after an edit. The edit is already installed
// when the step is pushed, so its first redo does nothing.
class PassoDoHistorico : public QUndoCommand {
public:
    PassoDoHistorico(const HistoricoDaMesa::Restaurar* restaurar, ProjectState antes,
                     ProjectState depois, const QString& texto, ControleDaEdicao controle)
        : QUndoCommand(texto),
          restaurar_(restaurar),
          antes_(std::move(antes)),
          depois_(std::move(depois)),
          controle_(controle) {}

    void undo() override { (*restaurar_)(antes_, QStringLiteral("Desfeito: %1.").arg(text())); }
    void redo() override {
        // QUndoStack::push calls redo at once; the flag is spent on that call, and later ones
        // install depois_.
        if (std::exchange(instalado_, false)) return;
        (*restaurar_)(depois_, QStringLiteral("Refeito: %1.").arg(text()));
    }
    int id() const override {
        // Qt offers a step to mergeWith only when both ids are equal, and an id of -1 never joins.
        return controle_ == ControleDaEdicao::nenhum ? -1 : static_cast<int>(controle_);
    }
    // The same control edited again right after: this step now ends where the
    // newer one does.
    bool mergeWith(const QUndoCommand* outro) override {
        const auto* seguinte = static_cast<const PassoDoHistorico*>(outro);
        // A to B followed by B to C becomes A to C. A newer step that does not start where this
        // one ends stays separate.
        if (seguinte->antes_ != depois_) return false;
        depois_ = seguinte->depois_;
        return true;
    }

private:
    // The callback lives in HistoricoDaMesa, whose child stack owns the steps.
    const HistoricoDaMesa::Restaurar* restaurar_;
    ProjectState antes_;
    ProjectState depois_;
    ControleDaEdicao controle_;
    bool instalado_ = true;
};

}  // namespace

HistoricoDaMesa::HistoricoDaMesa(Restaurar restaurar, QObject* parent)
    : QObject(parent), restaurar_(std::move(restaurar)), pilha_(new QUndoStack(this)) {
    connect(pilha_, &QUndoStack::indexChanged, this, &HistoricoDaMesa::mudou);
}

void HistoricoDaMesa::registrar(ProjectState antes, ProjectState depois, const QString& descricao,
                                ControleDaEdicao controle) {
    // The stack owns the step from here and deletes it when it is joined. A step that is not
    // joined emits mudou twice, through indexChanged and below.
    pilha_->push(new PassoDoHistorico(&restaurar_, std::move(antes), std::move(depois), descricao,
                                      controle));
    // A step joined to the one on top moves no index: the texts still changed.
    Q_EMIT mudou();
}

void HistoricoDaMesa::limpar() { pilha_->clear(); }
bool HistoricoDaMesa::pode_desfazer() const { return pilha_->canUndo(); }
bool HistoricoDaMesa::pode_refazer() const { return pilha_->canRedo(); }
QString HistoricoDaMesa::texto_desfazer() const { return pilha_->undoText(); }
QString HistoricoDaMesa::texto_refazer() const { return pilha_->redoText(); }
void HistoricoDaMesa::desfazer() { pilha_->undo(); }
void HistoricoDaMesa::refazer() { pilha_->redo(); }

ControleDaEdicao controle_editado(const ProjectState& antes, const ProjectState& depois) {
    if (antes.plan != depois.plan || antes.previous_plan != depois.previous_plan ||
        antes.photo_paths != depois.photo_paths || antes.cache_keys != depois.cache_keys)
        return ControleDaEdicao::nenhum;
    const ConfigCampos& a = antes.config;
    const ConfigCampos& d = depois.config;
    std::vector<ControleDaEdicao> mudados;
    // The new fields, with those tested below put back to their old values: whatever still differs
    // from `a` is a change outside the list. Titulo and modo changed together leave one entry in
    // mudados, yet sem_eles != a makes the answer nenhum.
    ConfigCampos sem_eles = d;
    const auto conferir = [&](auto membro, ControleDaEdicao controle) {
        if (a.*membro != d.*membro) mudados.push_back(controle);
        sem_eles.*membro = a.*membro;
    };
    conferir(&ConfigCampos::titulo, ControleDaEdicao::titulo);
    conferir(&ConfigCampos::subtitulo, ControleDaEdicao::subtitulo);
    conferir(&ConfigCampos::estudio, ControleDaEdicao::estudio);
    conferir(&ConfigCampos::site, ControleDaEdicao::site);
    conferir(&ConfigCampos::logo, ControleDaEdicao::logo);
    conferir(&ConfigCampos::chamada, ControleDaEdicao::chamada);
    conferir(&ConfigCampos::nota_capa, ControleDaEdicao::nota);
    conferir(&ConfigCampos::marca_opacidade, ControleDaEdicao::opacidade_marca);
    conferir(&ConfigCampos::sangria_mm, ControleDaEdicao::sangria);
    if (mudados.size() != 1 || sem_eles != a) return ControleDaEdicao::nenhum;
    return mudados.front();
}

}  // namespace orvela::ui
