#pragma once
// What the files of the desk's controller share (controlador*.cpp).
#include <QFileInfo>
#include <QString>
#include <QVariant>
#include <memory>
#include <string>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/projeto/edicoes.hpp"
#include "orvela/ui/controlador.hpp"
#include "orvela/ui/preferencias.hpp"
#include "orvela/ui/workers.hpp"

namespace orvela::ui {

inline QString de_std(const std::string& texto) { return QString::fromStdString(texto); }
inline std::string para_std(const QString& texto) { return texto.toStdString(); }

// The detail of a failure sentence: no surrounding blanks, no trailing periods.
inline QString detalhe_da_falha(const QString& mensagem) {
    QString detalhe = mensagem.trimmed();
    while (detalhe.endsWith(QLatin1Char('.'))) detalhe.chop(1);
    detalhe = detalhe.trimmed();
    return detalhe.isEmpty() ? QStringLiteral("ocorreu um erro inesperado") : detalhe;
}

// The photograph as the photographer reads it: its file name without extension.
inline QString codigo_da_foto(const QString& photo_id) {
    const QString nome = QFileInfo(photo_id).completeBaseName();
    return nome.isEmpty() ? photo_id : nome;
}

// The engine's result of the kind a completion waits for; any other kind breaks the
// contract between the desk and its workers ("Erro interno: o motor não retornou …").
template <class T>
std::shared_ptr<T> resultado_do_motor(const QVariant& resultado, const char* o_que) {
    auto lido = resultado_como<T>(resultado);
    if (!lido) throw ErroContrato(std::string("o motor não retornou ") + o_que);
    return lido;
}

// The sidebar's identity map as the project's edit takes it: the four identity keys
// are the cover's whole identity (one left out is empty); the cover's other texts
// change only when given.
inline IdentidadeDaCapa identidade_do_mapa(const IdentidadeCapa& mapa) {
    const auto valor = [&](const char* chave) {
        return para_std(mapa.value(QString::fromLatin1(chave)).trimmed());
    };
    const auto se_dado = [&](const char* chave) -> std::optional<std::string> {
        if (!mapa.contains(QString::fromLatin1(chave))) return std::nullopt;
        return valor(chave);
    };
    return {valor("titulo"),      valor("estudio"),   valor("site"),  valor("logo"),
            se_dado("subtitulo"), se_dado("chamada"), se_dado("nota")};
}

// A configuration edit (a generic `mudar` over a configuration and over a state,
// as the project stage's edits come in pairs): the folder's draft and the project,
// as one step of the history.
template <class Mudar>
bool ControladorMesa::editar_config(Mudar&& mudar, const QString& descricao) {
    if (draft_config_) draft_config_ = Config(mudar(static_cast<ConfigCampos>(*draft_config_)));
    if (!project_state()) return false;
    ProjectState novo = mudar(*project_state());
    if (novo == *project_state()) return false;
    editar(std::move(novo), descricao);
    return true;
}

}  // namespace orvela::ui
