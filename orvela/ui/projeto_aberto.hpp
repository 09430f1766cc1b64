#pragma once
// The project open in the desk and what goes with it: its file, whether it differs
// from that file, its recovery copy (kept after every change while it does), and
// the recent folders and projects. It asks nothing and shows nothing: the
// controller decides when a project is opened, saved, recovered or replaced.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "orvela/projeto/projeto.hpp"
#include "orvela/ui/preferencias.hpp"

namespace orvela::ui {

class CopiaDeRecuperacao;

// A project file's name without ".tessela.json".
QString nome_de_arquivo(const QString& caminho);
// The last component of a path, trailing separators aside; the whole path when none.
QString ultimo_componente(const QString& caminho);

class ProjetoAberto : public QObject {
    Q_OBJECT

public:
    // `arquivo_preferencias` keeps the recents (empty: the user's settings);
    // `pasta_de_recuperacao` the recovery copy (empty: the user's state folder).
    ProjetoAberto(QString arquivo_preferencias, QString pasta_de_recuperacao,
                  QObject* parent = nullptr);
    ~ProjetoAberto() override;

    const std::optional<ProjectState>& estado() const { return estado_; }
    // Installs the project (or none): an edit, or a project of a new folder.
    void instalar(std::optional<ProjectState> novo);

    // The file the project was opened from or last saved to; empty before that.
    const QString& arquivo() const { return arquivo_; }
    // The name shown for the project: its file's, else its folder's.
    const QString& nome() const { return nome_; }
    bool modificado() const { return modificado_; }
    // A new folder: no file, nothing saved, named `nome`; the project is gone.
    void recomecar(const QString& nome);
    // Reads a project file (load_project's errors pass through) and installs it as
    // saved there.
    void abrir(const QString& caminho);
    // Writes the project to `caminho` (save_project's errors pass through), which
    // becomes its file.
    void salvar(const QString& caminho);
    // Where "Salvar" suggests writing it: its file, else PRODUCT_NAME.tessela.json
    // in `pasta`.
    QString sugestao(const QString& pasta) const;

    // The recovery copy of this desk (it exists while there is unsaved work).
    QString copia_de_recuperacao() const;
    // The copy a desk that was killed left, installed when `aceitar`(name, when)
    // says so; the copy is removed either way. False when there was none to take
    // (none, unreadable, or declined).
    bool recuperar(const std::function<bool(const QString& nome, const QString& quando)>& aceitar);
    // A clean close leaves nothing to recover.
    void fechar();

    const Recentes& recentes() const { return recentes_; }
    void lembrar_recente(TipoRecente tipo, const QString& caminho);
    void esquecer_recentes();

Q_SIGNALS:
    void modificado_changed(bool modificado);
    void nomeado(const QString& nome);
    void recentes_changed(const orvela::ui::Recentes& recentes);

private:
    void atualizar_modificacao();
    void nomear(const QString& nome);

    QString arquivo_preferencias_;
    std::unique_ptr<CopiaDeRecuperacao> recuperacao_;
    Recentes recentes_;
    std::optional<ProjectState> estado_;
    std::optional<ProjectState> estado_salvo_;
    QString arquivo_;
    QString nome_ = QStringLiteral("Novo projeto");
    bool modificado_ = false;
};

}  // namespace orvela::ui
