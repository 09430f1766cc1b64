#pragma once
// The controller's questions answered with the desk's own dialogs: folder and file
// choosers, and the prompts about unsaved and recoverable work.
#include "orvela/ui/controlador.hpp"

class QWidget;

namespace orvela::ui {

class PerguntasDaJanela : public Interlocutor {
public:
    explicit PerguntasDaJanela(QWidget* janela) : janela_(janela) {}

    QString escolher_pasta() override;
    QString escolher_projeto(const QString& pasta_inicial) override;
    QString destino_do_projeto(const QString& sugestao) override;
    QString destino_do_pdf(const QString& sugestao) override;
    Resposta alteracoes_nao_salvas(const QString& projeto, const QString& acao) override;
    bool recuperar(const QString& projeto, const QString& quando) override;
    int destino_da_pagina(int pagina, int paginas) override;
    bool confirmar_exclusao(const QString& o_que) override;

private:
    QWidget* janela_;
};

}  // namespace orvela::ui
