/*
 * Keeps the open project beside the state last saved and derives the modified flag by comparing
 * the two. Opening, saving, editing, restarting and recovering all end in the same comparison,
 * which announces a change of the flag and then either queues a fresh recovery copy or discards
 * it. The saved baseline must therefore be set before the comparison runs. Recent entries are kept
 * in the preferences file and mirrored here for the signal.
 */
#include "orvela/ui/projeto_aberto.hpp"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "orvela/base/sistema/recursos.hpp"
#include "orvela/ui/recuperacao.hpp"

namespace orvela::ui {

namespace {

const QString EXTENSAO_DE_PROJETO = QStringLiteral(".tessela.json");

}  // namespace

QString nome_de_arquivo(const QString& caminho) {
    QString nome = QFileInfo(caminho).fileName();
    if (nome.endsWith(EXTENSAO_DE_PROJETO)) nome.chop(EXTENSAO_DE_PROJETO.size());
    return nome;
}

// Both kinds of slash count: "/fotos/ana/" is trimmed to "/fotos/ana", its last slash is at 6, and
// "ana" is returned. Without a slash the index is -1, so the whole text is taken; "/" trims to
// nothing and comes back as given.
QString ultimo_componente(const QString& caminho) {
    QString sem_barras = caminho;
    while (sem_barras.endsWith(QLatin1Char('/')) || sem_barras.endsWith(QLatin1Char('\\')))
        sem_barras.chop(1);
    const qsizetype corte = std::max(sem_barras.lastIndexOf(QLatin1Char('/')),
                                     sem_barras.lastIndexOf(QLatin1Char('\\')));
    const QString nome = sem_barras.mid(corte + 1);
    return nome.isEmpty() ? caminho : nome;
}

// The recents are read through the member, since the parameter has already been moved from; this
// relies on arquivo_preferencias_ being declared before recentes_.
ProjetoAberto::ProjetoAberto(QString arquivo_preferencias, QString pasta_de_recuperacao,
                             QObject* parent)
    : QObject(parent),
      arquivo_preferencias_(std::move(arquivo_preferencias)),
      recuperacao_(std::make_unique<CopiaDeRecuperacao>(std::move(pasta_de_recuperacao))),
      recentes_(ler_recentes(arquivo_preferencias_)) {}

// Defined here because the header only forward-declares CopiaDeRecuperacao, and unique_ptr needs
// the complete type to delete it.
ProjetoAberto::~ProjetoAberto() = default;

void ProjetoAberto::instalar(std::optional<ProjectState> novo) {
    estado_ = std::move(novo);
    atualizar_modificacao();
}

void ProjetoAberto::atualizar_modificacao() {
    // With no saved baseline, any installed project counts as modified; with no project, nothing
    // does.
    const bool modificado = estado_ && (!estado_salvo_ || *estado_ != *estado_salvo_);
    if (modificado != modificado_) {
        modificado_ = modificado;
        Q_EMIT modificado_changed(modificado_);
    }
    // Runs even when the flag did not flip, so each further edit reaches the recovery copy. A true
    // flag implies that estado_ holds a value.
    if (modificado_)
        recuperacao_->guardar(*estado_, arquivo_);
    else
        recuperacao_->descartar();
}

void ProjetoAberto::instalar_composto(ProjectState composto) {
    estado_salvo_ = composto;
    instalar(std::move(composto));
}

void ProjetoAberto::nomear(const QString& nome) {
    nome_ = nome;
    Q_EMIT nomeado(nome_);
}

void ProjetoAberto::recomecar(const QString& nome) {
    arquivo_.clear();
    estado_salvo_.reset();
    nome_ = nome;
    instalar(std::nullopt);
}

void ProjetoAberto::abrir(const QString& caminho) {
    // Loaded before any member is touched: if this throws, the current project stays as it was.
    ProjectState estado = load_project(caminho.toStdString());
    arquivo_ = QFileInfo(caminho).absoluteFilePath();
    estado_salvo_ = estado;
    nome_ = nome_de_arquivo(caminho);
    instalar(std::move(estado));
    lembrar_recente(TipoRecente::projeto, arquivo_);
}

void ProjetoAberto::salvar(const QString& caminho) {
    const QString destino = QFileInfo(caminho).absoluteFilePath();
    // Needs an installed project. A throw here leaves the file, baseline and name unchanged.
    save_project(destino.toStdString(), *estado_);
    arquivo_ = destino;
    estado_salvo_ = estado_;
    nomear(nome_de_arquivo(destino));
    atualizar_modificacao();
    lembrar_recente(TipoRecente::projeto, destino);
}

QString ProjetoAberto::sugestao(const QString& pasta) const {
    if (!arquivo_.isEmpty()) return arquivo_;
    // A name such as " Ana/Rui " suggests "Ana-Rui.tessela.json".
    QString nome = nome_.trimmed();
    // A name cannot hold a folder separator.
    nome.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    if (nome.isEmpty())
        nome = QString::fromUtf8(PRODUCT_NAME.data(), static_cast<qsizetype>(PRODUCT_NAME.size()));
    return QDir(pasta).filePath(nome + EXTENSAO_DE_PROJETO);
}

QString ProjetoAberto::copia_de_recuperacao() const { return recuperacao_->caminho(); }

bool ProjetoAberto::recuperar(
    const std::function<bool(const QString& nome, const QString& quando)>& aceitar) {
    const std::optional<CopiaAbandonada> copia = recuperacao_->abandonada();
    if (!copia) return false;
    std::optional<ProjectState> estado = copia->estado;  // read off the interface thread
    if (!estado) {
        // A copy this version cannot read is of no use to anyone.
        CopiaDeRecuperacao::apagar(*copia);
        return false;
    }
    const QString nome = copia->origem.isEmpty()
                             ? ultimo_componente(QString::fromStdString(estado->config.pasta))
                             : nome_de_arquivo(copia->origem);
    const QString quando = copia->quando.toString(QStringLiteral("dd/MM/yyyy 'às' HH:mm"));
    // No member has changed yet, so declining keeps the current project.
    if (!aceitar(nome, quando)) {
        CopiaDeRecuperacao::apagar(*copia);
        return false;
    }
    // The project's own file, when it still reads, is what the recovered changes
    // are unsaved against.
    arquivo_ = copia->origem;
    // If the original file is absent or unreadable, the baseline stays empty and the recovered
    // project counts as modified.
    estado_salvo_.reset();
    if (!arquivo_.isEmpty()) {
        try {
            estado_salvo_ = load_project(arquivo_.toStdString());
        } catch (const std::exception&) {
        }
    }
    nome_ = nome;
    instalar(std::move(estado));
    CopiaDeRecuperacao::apagar(*copia);
    return true;
}

void ProjetoAberto::fechar() { recuperacao_->descartar(); }

void ProjetoAberto::lembrar_recente(TipoRecente tipo, const QString& caminho) {
    // The leading :: is needed because the member of the same name hides the free function.
    recentes_ = ::orvela::ui::lembrar_recente(tipo, caminho, arquivo_preferencias_);
    Q_EMIT recentes_changed(recentes_);
}

void ProjetoAberto::esquecer_recentes() {
    ::orvela::ui::esquecer_recentes(arquivo_preferencias_);
    recentes_ = {};
    Q_EMIT recentes_changed(recentes_);
}

}  // namespace orvela::ui
