#pragma once
// The desk's undo history: each step is the project before and after one edit,
// undone by installing the state before it again. Edits of one control that follow
// one another (the keystrokes of one identity field, reaching the project after
// each pause of its debounce; the watermark slider; the bleed) join the step on top,
// so typing a title is one step, not one per pause.
#include <QObject>
#include <QString>
#include <functional>

#include "orvela/projeto/projeto.hpp"

class QUndoStack;

namespace orvela::ui {

// What an edit changed, for joining: steps of the same control join; `nenhum`
// never joins.
enum class ControleDaEdicao {
    nenhum,
    titulo,
    subtitulo,
    estudio,
    site,
    logo,
    chamada,
    nota,
    opacidade_marca,
    sangria
};

class HistoricoDaMesa : public QObject {
    Q_OBJECT

public:
    // `restaurar` installs a state again, with the status to show; false when the
    // desk cannot now (the step then stays where it was).
    using Restaurar = std::function<bool(const ProjectState&, const QString& status)>;
    HistoricoDaMesa(Restaurar restaurar, QObject* parent = nullptr);

    // An edit already installed: `antes` became `depois`. Joins the step on top
    // when both changed only `controle`.
    void registrar(ProjectState antes, ProjectState depois, const QString& descricao,
                   ControleDaEdicao controle = ControleDaEdicao::nenhum);
    void limpar();
    bool pode_desfazer() const;
    bool pode_refazer() const;
    QString texto_desfazer() const;
    QString texto_refazer() const;
    void desfazer();
    void refazer();
    QUndoStack* pilha() const { return pilha_; }

Q_SIGNALS:
    void mudou();

private:
    Restaurar restaurar_;
    QUndoStack* pilha_ = nullptr;
};

// The one control whose edit turned `antes` into `depois` (an identity field, the
// watermark's opacity, the bleed), or `nenhum` when the edit changed anything else
// or more than one of them.
ControleDaEdicao controle_editado(const ProjectState& antes, const ProjectState& depois);

}  // namespace orvela::ui
