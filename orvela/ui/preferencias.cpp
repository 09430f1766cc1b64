#include "orvela/ui/preferencias.hpp"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "orvela/base/sistema/recursos.hpp"
#include "orvela/paginas/tema.hpp"
#include "orvela/ui/recuperacao.hpp"

namespace orvela::ui {

namespace {

// Far above any desk's settings (recent lists of eight paths, a few sizes).
constexpr qint64 LIMITE_PREFERENCIAS = 1 << 20;
// How long the interface waits for the settings to be read; past it, the defaults.
constexpr std::chrono::milliseconds PRAZO_DE_LEITURA{2000};

QString nome_do_programa() {
    return QString::fromUtf8(PRODUCT_NAME.data(), static_cast<qsizetype>(PRODUCT_NAME.size()));
}

// The file the settings live in: the one given, or where QSettings keeps the
// user's settings of the desk (found without opening it).
QString arquivo_das_configuracoes(const QString& arquivo) {
    if (!arquivo.isEmpty()) return arquivo;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tessela/") + nome_do_programa() + QStringLiteral(".conf");
}

// The settings, or nothing when their file is no regular file of a sane size (a
// FIFO, a link to a device or out of its folder, gigabytes): such a file is never
// read nor written, and the desk goes on with its defaults.
std::unique_ptr<QSettings> configuracoes(const QString& arquivo) {
    if (!arquivo_da_mesa_legivel(arquivo_das_configuracoes(arquivo), LIMITE_PREFERENCIAS))
        return nullptr;
    if (!arquivo.isEmpty()) return std::make_unique<QSettings>(arquivo, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Tessela"), nome_do_programa());
}

// Reading runs off the interface thread, bounded in time.
template <class T>
T ler_fora(std::function<T()> ler, T padrao) {
    return fora_da_interface(std::move(ler), PRAZO_DE_LEITURA).value_or(std::move(padrao));
}

}  // namespace

PreferenciasEstudio ler_preferencias(const QString& arquivo) {
    return ler_fora<PreferenciasEstudio>(
        [arquivo] {
            PreferenciasEstudio p;
            const auto s = configuracoes(arquivo);
            if (!s) return p;
            s->beginGroup(QStringLiteral("estudio"));
            p.estudio = s->value(QStringLiteral("estudio")).toString().toStdString();
            p.site = s->value(QStringLiteral("site")).toString().toStdString();
            p.logo = s->value(QStringLiteral("logo")).toString().toStdString();
            const std::string fundo =
                s->value(QStringLiteral("fundo_paginas"), QStringLiteral("branco"))
                    .toString()
                    .toStdString();
            if (const auto conhecido = fundo_de_nome(fundo)) p.fundo_paginas = *conhecido;
            p.sombra_fotos = s->value(QStringLiteral("sombra_fotos"), false).toBool();
            s->endGroup();
            return p;
        },
        {});
}

void gravar_preferencias(const PreferenciasEstudio& p, const QString& arquivo) {
    const auto s = configuracoes(arquivo);
    if (!s) return;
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
    // The braces fill the struct in order of declaration. Three neighbours are plain strings, so
    // reordering those members would still compile and swap their values.
    return {campos.estudio, campos.site, campos.logo, campos.fundo_paginas, campos.sombra_fotos};
}

// ---- recent folders and projects ----

namespace {

QString chave_recente(TipoRecente tipo) {
    return tipo == TipoRecente::pasta ? QStringLiteral("recentes/pastas")
                                      : QStringLiteral("recentes/projetos");
}

}  // namespace

namespace {

// One spelling per folder or file: absolute, without "." or ".." or a trailing
// separator, links resolved while it exists.
QString caminho_unico(const QString& caminho) {
    const QFileInfo info(caminho);
    const QString canonico = info.canonicalFilePath();
    return canonico.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonico;
}

// Each place once, in the order first seen, however it was spelt when kept.
QStringList sem_repeticoes(const QStringList& caminhos) {
    QStringList unicos;
    for (const QString& caminho : caminhos) {
        const QString unico = caminho_unico(caminho);
        if (!unicos.contains(unico)) unicos.push_back(unico);
    }
    return unicos;
}

}  // namespace

Recentes ler_recentes(const QString& arquivo) {
    return ler_fora<Recentes>(
        [arquivo]() -> Recentes {
            const auto s = configuracoes(arquivo);
            if (!s) return {};
            return {sem_repeticoes(s->value(chave_recente(TipoRecente::pasta)).toStringList()),
                    sem_repeticoes(s->value(chave_recente(TipoRecente::projeto)).toStringList())};
        },
        {});
}

Recentes lembrar_recente(TipoRecente tipo, const QString& caminho, const QString& arquivo) {
    {
        const auto s = configuracoes(arquivo);
        if (!s) return {};
        QStringList lista = sem_repeticoes(s->value(chave_recente(tipo)).toStringList());
        const QString unico = caminho_unico(caminho);
        lista.removeAll(unico);
        lista.prepend(unico);
        while (lista.size() > MAXIMO_RECENTES) lista.removeLast();
        s->setValue(chave_recente(tipo), lista);
        s->sync();
    }
    return ler_recentes(arquivo);
}

void esquecer_recentes(const QString& arquivo) {
    const auto s = configuracoes(arquivo);
    if (!s) return;
    s->remove(QStringLiteral("recentes"));
    s->sync();
}

// ---- other remembered values ----

QVariant lembranca(const QString& chave, const QVariant& padrao, const QString& arquivo) {
    return ler_fora<QVariant>(
        [chave, padrao, arquivo] {
            const auto s = configuracoes(arquivo);
            return s ? s->value(chave, padrao) : padrao;
        },
        padrao);
}

void lembrar(const QString& chave, const QVariant& valor, const QString& arquivo) {
    const auto s = configuracoes(arquivo);
    if (!s) return;
    s->setValue(chave, valor);
    s->sync();
}

}  // namespace orvela::ui
