#pragma once
// What the desk remembers between sessions, in the user's settings of the desk
// (QSettings "Tessela"/"Orvela - Fotolivro") or in a file given instead: the
// studio's own settings, kept when another folder is chosen (who signs the covers,
// how the pages look; titles belong to each album and are not kept), the recent
// folders and projects, and small things of the window (its size, the dividers,
// the folder each file dialog last showed).
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "orvela/projeto/config.hpp"

namespace orvela::ui {

// The cover identity as the sidebar emits it: "titulo", "estudio", "site", "logo".
using IdentidadeCapa = QMap<QString, QString>;

struct PreferenciasEstudio {
    std::string estudio;
    std::string site;
    std::string logo;
    FundoPaginas fundo_paginas = FundoPaginas::branco;
    bool sombra_fotos = false;

    bool operator==(const PreferenciasEstudio&) const = default;
};

// From a settings file, or the user's settings of the desk when `arquivo` is
// empty. A background the pages do not know reads as the default.
PreferenciasEstudio ler_preferencias(const QString& arquivo = {});
void gravar_preferencias(const PreferenciasEstudio& preferencias, const QString& arquivo = {});

// The settings written into a configuration, and read back from one.
void aplicar_preferencias(const PreferenciasEstudio& preferencias, ConfigCampos& campos);
PreferenciasEstudio preferencias_de(const ConfigCampos& campos);

// Recent session folders and project files, the latest first.
struct Recentes {
    QStringList pastas;
    QStringList projetos;
    bool operator==(const Recentes&) const = default;
};
enum class TipoRecente { pasta, projeto };
inline constexpr int MAXIMO_RECENTES = 8;

Recentes ler_recentes(const QString& arquivo = {});
// Puts `caminho` first among those of its kind (once), keeping MAXIMO_RECENTES.
Recentes lembrar_recente(TipoRecente tipo, const QString& caminho, const QString& arquivo = {});
void esquecer_recentes(const QString& arquivo = {});

// Any other remembered value, by key ("janela/tamanho", "dialogos/sessoes", …);
// `padrao` when nothing was kept.
QVariant lembranca(const QString& chave, const QVariant& padrao = {}, const QString& arquivo = {});
void lembrar(const QString& chave, const QVariant& valor, const QString& arquivo = {});

}  // namespace orvela::ui
