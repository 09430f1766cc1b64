#include "orvela/ui/recuperacao.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QUuid>
#include <cstdlib>
#include <exception>

namespace orvela::ui {

namespace {

const QString PREFIXO = QStringLiteral("mesa-");
const QString COPIA = QStringLiteral(".tessela.json");
const QString ORIGEM = QStringLiteral(".origem");
const QString TRAVA = QStringLiteral(".trava");

// The files of one desk share its name: mesa-{id}.tessela.json, .origem and .trava.
QString irmao(const QString& copia, const QString& fim) {
    return copia.left(copia.size() - COPIA.size()) + fim;
}

QString ler_origem(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(arquivo.readAll());
}

}  // namespace

QString pasta_de_estado() {
    // Only an absolute XDG_STATE_HOME counts, as the base directory rules say.
    const QString estado = qEnvironmentVariable("XDG_STATE_HOME");
    if (!estado.isEmpty() && QDir::isAbsolutePath(estado))
        return QDir(estado).filePath(QStringLiteral("orvela"));
    return QDir(QDir::homePath()).filePath(QStringLiteral(".local/state/orvela"));
}

CopiaDeRecuperacao::CopiaDeRecuperacao(QString pasta)
    : pasta_(pasta.isEmpty() ? pasta_de_estado() : std::move(pasta)) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    copia_ = QDir(pasta_).filePath(PREFIXO + id + COPIA);
}

CopiaDeRecuperacao::~CopiaDeRecuperacao() {
    {
        std::lock_guard trava(guarda_);
        parar_ = true;
    }
    aviso_.notify_all();
    if (escritor_.joinable()) escritor_.join();
    QFile::remove(copia_);
    QFile::remove(irmao(copia_, ORIGEM));
    if (trava_) trava_->unlock();
}

void CopiaDeRecuperacao::guardar(const ProjectState& estado, const QString& origem) {
    {
        std::lock_guard trava(guarda_);
        pendente_ = Pedido{estado, origem};
        if (!escritor_.joinable()) escritor_ = std::thread([this] { trabalhar(); });
    }
    aviso_.notify_all();
}

void CopiaDeRecuperacao::descartar() {
    {
        std::lock_guard trava(guarda_);
        if (!escritor_.joinable()) return;  // nothing was ever written
        pendente_ = Pedido{std::nullopt, {}};
    }
    aviso_.notify_all();
}

void CopiaDeRecuperacao::esperar() {
    std::unique_lock trava(guarda_);
    aviso_.wait(trava, [this] { return !pendente_ && !trabalhando_; });
}

void CopiaDeRecuperacao::trabalhar() {
    std::unique_lock trava(guarda_);
    for (;;) {
        aviso_.wait(trava, [this] { return pendente_ || parar_; });
        if (!pendente_) return;
        const Pedido pedido = std::move(*pendente_);
        pendente_.reset();
        trabalhando_ = true;
        trava.unlock();
        cumprir(pedido);
        trava.lock();
        trabalhando_ = false;
        aviso_.notify_all();
    }
}

void CopiaDeRecuperacao::garantir_trava() {
    if (trava_) return;
    QDir().mkpath(pasta_);
    trava_ = std::make_unique<QLockFile>(irmao(copia_, TRAVA));
    // A desk runs for hours: only a lock whose process is gone is stale.
    trava_->setStaleLockTime(0);
    trava_->tryLock(0);
}

void CopiaDeRecuperacao::cumprir(const Pedido& pedido) {
    // A copy that cannot be written costs nothing now; the photographer's own
    // saves report their failures.
    try {
        if (!pedido.estado) {
            QFile::remove(copia_);
            return;
        }
        garantir_trava();
        if (pedido.origem != origem_ || !QFileInfo::exists(irmao(copia_, ORIGEM))) {
            QSaveFile arquivo(irmao(copia_, ORIGEM));
            if (arquivo.open(QIODevice::WriteOnly)) {
                arquivo.write(pedido.origem.toUtf8());
                if (arquivo.commit()) origem_ = pedido.origem;
            }
        }
        save_project(copia_.toStdString(), *pedido.estado);
    } catch (const std::exception&) {
    }
}

std::optional<CopiaAbandonada> CopiaDeRecuperacao::abandonada() const {
    std::optional<CopiaAbandonada> escolhida;
    const QDir pasta(pasta_);
    for (const QFileInfo& info :
         pasta.entryInfoList({PREFIXO + QLatin1Char('*') + COPIA}, QDir::Files, QDir::Time)) {
        const QString copia = info.absoluteFilePath();
        if (copia == QFileInfo(copia_).absoluteFilePath()) continue;
        const QString trava = irmao(copia, TRAVA);
        if (QFileInfo::exists(trava)) {
            // Held by a desk still running: not abandoned.
            QLockFile teste(trava);
            teste.setStaleLockTime(0);
            if (!teste.tryLock(0)) continue;
            teste.unlock();
        }
        if (!escolhida || info.lastModified() > escolhida->quando)
            escolhida =
                CopiaAbandonada{copia, ler_origem(irmao(copia, ORIGEM)), info.lastModified()};
    }
    return escolhida;
}

void CopiaDeRecuperacao::apagar(const CopiaAbandonada& copia) {
    QFile::remove(copia.copia);
    QFile::remove(irmao(copia.copia, ORIGEM));
    QFile::remove(irmao(copia.copia, TRAVA));
}

}  // namespace orvela::ui
