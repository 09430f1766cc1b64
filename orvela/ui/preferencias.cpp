#include "orvela/ui/preferencias.hpp"

#include <QSettings>
#include <algorithm>
#include <memory>

#include "orvela/base/sistema/recursos.hpp"
#include "orvela/paginas/tema.hpp"

namespace orvela::ui {

namespace {

std::unique_ptr<QSettings> configuracoes(const QString& arquivo) {
    if (!arquivo.isEmpty()) return std::make_unique<QSettings>(arquivo, QSettings::IniFormat);
    return std::make_unique<QSettings>(
        QStringLiteral("Tessela"),
        QString::fromUtf8(PRODUCT_NAME.data(), static_cast<qsizetype>(PRODUCT_NAME.size())));
}

}  // namespace

PreferenciasEstudio ler_preferencias(const QString& arquivo) {
    const auto s = configuracoes(arquivo);
    PreferenciasEstudio p;
    s->beginGroup(QStringLiteral("estudio"));
    p.estudio = s->value(QStringLiteral("estudio")).toString().toStdString();
    p.site = s->value(QStringLiteral("site")).toString().toStdString();
    p.logo = s->value(QStringLiteral("logo")).toString().toStdString();
    const std::string fundo = s->value(QStringLiteral("fundo_paginas"), QStringLiteral("branco"))
                                  .toString()
                                  .toStdString();
    if (const auto conhecido = fundo_de_nome(fundo)) p.fundo_paginas = *conhecido;
    p.sombra_fotos = s->value(QStringLiteral("sombra_fotos"), false).toBool();
    s->endGroup();
    return p;
}

void gravar_preferencias(const PreferenciasEstudio& p, const QString& arquivo) {
    const auto s = configuracoes(arquivo);
    s->beginGroup(QStringLiteral("estudio"));
    s->setValue(QStringLiteral("estudio"), QString::fromStdString(p.estudio));
    s->setValue(QStringLiteral("site"), QString::fromStdString(p.site));
    s->setValue(QStringLiteral("logo"), QString::fromStdString(p.logo));
    s->setValue(QStringLiteral("fundo_paginas"),
                QString::fromStdString(std::string(nome(p.fundo_paginas))));
    s->setValue(QStringLiteral("sombra_fotos"), p.sombra_fotos);
    s->endGroup();
    s->sync();
}

void aplicar_preferencias(const PreferenciasEstudio& p, ConfigCampos& campos) {
    campos.estudio = p.estudio;
    campos.site = p.site;
    campos.logo = p.logo;
    campos.fundo_paginas = p.fundo_paginas;
    campos.sombra_fotos = p.sombra_fotos;
}

PreferenciasEstudio preferencias_de(const ConfigCampos& campos) {
    return {campos.estudio, campos.site, campos.logo, campos.fundo_paginas, campos.sombra_fotos};
}

// ---- recent folders and projects ----

namespace {

QString chave_recente(TipoRecente tipo) {
    return tipo == TipoRecente::pasta ? QStringLiteral("recentes/pastas")
                                      : QStringLiteral("recentes/projetos");
}

}  // namespace

Recentes ler_recentes(const QString& arquivo) {
    const auto s = configuracoes(arquivo);
    return {s->value(chave_recente(TipoRecente::pasta)).toStringList(),
            s->value(chave_recente(TipoRecente::projeto)).toStringList()};
}

Recentes lembrar_recente(TipoRecente tipo, const QString& caminho, const QString& arquivo) {
    {
        const auto s = configuracoes(arquivo);
        QStringList lista = s->value(chave_recente(tipo)).toStringList();
        lista.removeAll(caminho);
        lista.prepend(caminho);
        while (lista.size() > MAXIMO_RECENTES) lista.removeLast();
        s->setValue(chave_recente(tipo), lista);
        s->sync();
    }
    return ler_recentes(arquivo);
}

void esquecer_recentes(const QString& arquivo) {
    const auto s = configuracoes(arquivo);
    s->remove(QStringLiteral("recentes"));
    s->sync();
}

// ---- other remembered values ----

QVariant lembranca(const QString& chave, const QVariant& padrao, const QString& arquivo) {
    return configuracoes(arquivo)->value(chave, padrao);
}

void lembrar(const QString& chave, const QVariant& valor, const QString& arquivo) {
    const auto s = configuracoes(arquivo);
    s->setValue(chave, valor);
    s->sync();
}

}  // namespace orvela::ui
