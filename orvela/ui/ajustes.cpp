/*
 * Builds the settings the sidebar can apply, each as a value holding functions that nothing here
 * runs. A factory captures the chosen value in one generic edit, and the shared helper turns that
 * edit into a version for a bare configuration and one for an open project. The status functions
 * capture nothing: they read the configuration handed to them, so the message describes the value
 * found there and not the one that was asked for. The reach given to each setting tells the caller
 * how much of what is on show has gone stale.
 */
#include "orvela/ui/ajustes.hpp"

#include <QFileInfo>
#include <QLocale>
#include <cmath>

#include "orvela/projeto/edicoes.hpp"

namespace orvela::ui {

namespace {

// The bytes are read as UTF-8, so accented names and paths come through intact.
QString qt(const std::string& texto) { return QString::fromStdString(texto); }

// Both forms of one edit of the project stage, over a configuration and a state.
template <class Editar>
AjusteDaSaida ajuste(Editar editar, QString descricao, AjusteDaSaida::Alcance alcance,
                     std::function<QString(const ConfigCampos&)> status) {
    // The edit is copied into both lambdas, and its auto parameter takes ConfigCampos in the first
    // and ProjectState in the second, so the function it calls must accept and return either type.
    // The braces fill AjusteDaSaida by position: reordering its fields means reordering these
    // values.
    return {[editar](ConfigCampos c) { return editar(std::move(c)); },
            [editar](const ProjectState& e) { return editar(e); }, std::move(descricao), alcance,
            std::move(status)};
}

// Appended to a sentence that already ends in a space, so it starts without one.
const QString PROXIMA_ANALISE =
    QStringLiteral("Vale na próxima análise: use “Analisar fotografias” para aplicar.");

}  // namespace

// Whole values lose the decimals and others keep one: 4.0 gives "4" and 2.5 gives "2,5". The test
// looks at the value before rounding, so 3.96 gives "4,0". The fixed locale keeps the decimal
// comma whatever the system's language.
QString numero_curto(double valor) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil)
        .toString(valor, 'f', valor == std::floor(valor) ? 0 : 1);
}

AjusteDaSaida ajuste_de_medianiz(double milimetros) {
    return ajuste([=](const auto& e) { return definir_medianiz(e, milimetros); },
                  QStringLiteral("Medianiz"), AjusteDaSaida::Alcance::paginas,
                  [](const ConfigCampos& c) {
                      // Zero and negative widths both read as no gutter; only a positive one is
                      // quoted in millimetres.
                      return c.medianiz_mm <= 0.0
                                 ? QStringLiteral(
                                       "Fotos encostadas, sem medianiz. Preparando a "
                                       "prévia.")
                                 : QStringLiteral(
                                       "Medianiz de %1 mm entre as fotos. Preparando a "
                                       "prévia.")
                                       .arg(numero_curto(c.medianiz_mm));
                  });
}

AjusteDaSaida ajuste_de_diagramacao(ModoDiagramacao modo) {
    return ajuste(
        [=](const auto& e) { return definir_diagramacao(e, modo); },
        QStringLiteral("Diagramação das páginas"), AjusteDaSaida::Alcance::paginas,
        [](const ConfigCampos& c) {
            // Only ajustada is tested, so a mode added later would get the catalogue message until
            // it has its own case.
            return c.diagramacao == ModoDiagramacao::ajustada
                       ? QStringLiteral("Páginas ajustadas às fotos. Preparando a prévia.")
                       : QStringLiteral(
                             "Páginas nos quadros do catálogo. Preparando a "
                             "prévia.");
        });
}

AjusteDaSaida ajuste_de_formato(FormatoLivro formato) {
    return ajuste([=](const auto& e) { return definir_formato(e, formato); },
                  QStringLiteral("Formato do livro"), AjusteDaSaida::Alcance::paginas,
                  [](const ConfigCampos& c) {
                      return QStringLiteral("Formato do livro: %1. Preparando a prévia.")
                          .arg(qt(nome(c.formato)));
                  });
}

AjusteDaSaida ajuste_de_pacote(int fotos) {
    return ajuste(
        [=](const auto& e) { return definir_pacote(e, fotos); },
        QStringLiteral("Pacote do cliente"), AjusteDaSaida::Alcance::capa,
        [](const ConfigCampos& c) {
            // Tested first, so chamada_da_prova is asked only for a package above zero.
            if (c.pacote <= 0) return QStringLiteral("A prova não fala de pacote.");
            return QStringLiteral("A capa da prova diz “%1”.").arg(qt(chamada_da_prova(c)));
        });
}

AjusteDaSaida ajuste_de_ordem(OrdemFotos ordem) {
    return ajuste([=](const auto& e) { return definir_ordem(e, ordem); },
                  QStringLiteral("Ordem das fotos"), AjusteDaSaida::Alcance::depois,
                  [](const ConfigCampos& c) {
                      // The parentheses matter: + binds tighter than ?:, so without them the
                      // reminder would follow only the file name sentence.
                      return (c.ordem == OrdemFotos::captura
                                  ? QStringLiteral("Fotos pela hora da captura. ")
                                  : QStringLiteral("Fotos pelo nome do arquivo. ")) +
                             PROXIMA_ANALISE;
                  });
}

AjusteDaSaida ajuste_de_avaliacao_minima(int avaliacao) {
    return ajuste(
        [=](const auto& e) { return definir_avaliacao_minima(e, avaliacao); },
        QStringLiteral("Avaliação mínima"), AjusteDaSaida::Alcance::depois,
        [](const ConfigCampos& c) {
            // Below zero even rejected photographs enter, and zero leaves just those out. One has
            // its own text for the singular "estrela"; from two up the number is inserted, so 3
            // gives "Só as fotos com 3 estrelas ou mais. ".
            const QString quais =
                c.avaliacao_minima < 0    ? QStringLiteral("Todas as fotos, até as rejeitadas. ")
                : c.avaliacao_minima == 0 ? QStringLiteral("Todas as fotos, menos as rejeitadas. ")
                : c.avaliacao_minima == 1 ? QStringLiteral("Só as fotos com 1 estrela ou mais. ")
                                          : QStringLiteral("Só as fotos com %1 estrelas ou mais. ")
                                                .arg(c.avaliacao_minima);
            return quais + PROXIMA_ANALISE;
        });
}

AjusteDaSaida ajuste_de_impressao(bool impressao, const QString& perfil) {
    // Converted before the lambda, which then copies this string and keeps no reference to the
    // caller's.
    const std::string caminho = perfil.toStdString();
    return ajuste(
        [=](const auto& e) { return definir_impressao(e, impressao, caminho); },
        QStringLiteral("PDF para impressão"), AjusteDaSaida::Alcance::depois,
        [](const ConfigCampos& c) {
            // With printing off the profile is not mentioned, even if the configuration still
            // holds a path.
            if (!c.impressao)
                return QStringLiteral("O fotolivro será exportado como PDF para a tela.");
            // Only the file name is shown: "/perfis/grafica.icc" reads "perfil grafica.icc". An
            // empty path is described as the default profile.
            const QString perfil_usado =
                c.perfil_impressao.empty()
                    ? QStringLiteral("perfil padrão de offset")
                    : QStringLiteral("perfil %1").arg(QFileInfo(qt(c.perfil_impressao)).fileName());
            return QStringLiteral("O fotolivro será exportado em PDF/X-4 para a gráfica (%1).")
                .arg(perfil_usado);
        });
}

AjusteDaSaida ajuste_de_qualidade(NivelQualidade qualidade) {
    // The preview is drawn at its own size whatever the quality: it stays.
    return ajuste([=](const auto& e) { return definir_qualidade(e, qualidade); },
                  QStringLiteral("Qualidade do PDF"), AjusteDaSaida::Alcance::depois,
                  [](const ConfigCampos& c) {
                      const Qualidade& q = qualidade_de(c.qualidade);
                      // Each arg call fills the lowest marker left, so the name must come before
                      // the resolution.
                      return QStringLiteral("Qualidade do PDF: %1, %2 dpi.")
                          .arg(qt(std::string(q.nome)))
                          .arg(q.dpi);
                  });
}

AjusteDaSaida ajuste_de_sangria(double milimetros) {
    // The preview shows the trimmed page: the bleed only widens the exported one.
    return ajuste(
        [=](const auto& e) { return definir_sangria(e, milimetros); }, QStringLiteral("Sangria"),
        AjusteDaSaida::Alcance::depois,
        [](const ConfigCampos& c) {
            // As with the gutter, zero or less means none; 2.5 reads "Sangria de 2,5 mm".
            return c.sangria_mm <= 0.0
                       ? QStringLiteral("PDF sem sangria.")
                       : QStringLiteral("Sangria de %1 mm em cada lado das páginas exportadas.")
                             .arg(numero_curto(c.sangria_mm));
        });
}

AjusteDaSaida ajuste_de_subpastas(bool incluir) {
    // The photographs of a project are those its analysis found: subfolders enter
    // with the next analysis.
    return ajuste([=](const auto& e) { return incluir_subpastas(e, incluir); },
                  QStringLiteral("Subpastas"), AjusteDaSaida::Alcance::depois,
                  [](const ConfigCampos& c) {
                      // Both texts carry their own request to analyse again instead of
                      // PROXIMA_ANALISE, so a change to the button's name there must be repeated
                      // here.
                      return c.recursivo ? QStringLiteral(
                                               "As subpastas entram na próxima análise. Use "
                                               "“Analisar fotografias” para incluí-las.")
                                         : QStringLiteral(
                                               "As subpastas ficam de fora da próxima análise. "
                                               "Use “Analisar fotografias” para aplicar.");
                  });
}

}  // namespace orvela::ui
