#pragma once
// The controller's questions answered with the desk's own dialogs: folder and file
// choosers (each starting where the photographer last was), the contact sheet's
// options, and the prompts about unsaved and recoverable work.
#include <functional>

#include "orvela/ui/controlador.hpp"

class QWidget;

namespace orvela::ui {

class PerguntasDaJanela : public Interlocutor {
public:
    // `preferencias`: where the folders last used are remembered (the user's
    // settings when empty).
    explicit PerguntasDaJanela(QWidget* janela, QString preferencias = {})
        : janela_(janela), preferencias_(std::move(preferencias)) {}

    QString escolher_pasta() override;
    QString escolher_projeto(const QString& pasta_inicial) override;
    QString destino_do_projeto(const QString& sugestao) override;
    QString destino_do_pdf(const QString& sugestao) override;
    Resposta alteracoes_nao_salvas(const QString& projeto, const QString& acao) override;
    bool recuperar(const QString& projeto, const QString& quando) override;
    int destino_da_pagina(int pagina, int paginas) override;
    Descarte descartar_edicoes(int edicoes) override;
    bool confirmar_exclusao(const QString& o_que) override;
    std::optional<OpcoesDaFolha> opcoes_da_folha(const QString& sugestao, int por_pagina) override;
    std::optional<OpcoesDoLaboratorio> opcoes_do_laboratorio(
        const OpcoesDoLaboratorio& sugestao) override;
    bool substituir_pasta(const QString& pasta) override;
    QString arquivo_de_escolhas(const QString& pasta_inicial) override;
    DestinoDasEscolhas destino_das_escolhas(const EscolhasDoCliente& escolhas) override;
    // Opens the choice of the studio's logo image; `escolhido` receives the file
    // when one is chosen.
    void escolher_logotipo(std::function<void(const QString&)> escolhido);
    // The same for the print shop's output ICC profile.
    void escolher_perfil_icc(std::function<void(const QString&)> escolhido);

private:
    // The folder a kind of dialog last showed, and remembering the one it ends in.
    QString pasta_lembrada(const char* dialogo, const QString& padrao = {}) const;
    void lembrar_pasta(const char* dialogo, const QString& escolhido, bool e_pasta) const;
    // A file chosen in a dialog that does not block (the logo, the ICC profile).
    void escolher_sem_esperar(const char* dialogo, const QString& titulo, const QString& filtro,
                              const QString& nome_objeto,
                              std::function<void(const QString&)> escolhido);

    QWidget* janela_;
    QString preferencias_;
};

}  // namespace orvela::ui
