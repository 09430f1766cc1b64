#pragma once
// The studio's own settings, remembered between sessions and kept when another
// folder is chosen: who signs the covers (studio, site, logo) and how the pages
// look (background, shadow). Titles belong to each album and are not kept.
#include <QMap>
#include <QString>

#include "orvela/motor/config.hpp"

namespace orvela::ui {

// The cover identity as the sidebar emits it: "titulo", "estudio", "site", "logo".
using IdentidadeCapa = QMap<QString, QString>;

struct PreferenciasEstudio {
    std::string estudio;
    std::string site;
    std::string logo;
    std::string fundo_paginas = "branco";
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

}  // namespace orvela::ui
