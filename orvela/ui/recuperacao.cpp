#include "orvela/ui/recuperacao.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QUuid>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvela::ui {

namespace {

const QString PREFIXO = QStringLiteral("mesa-");
const QString COPIA = QStringLiteral(".tessela.json");
const QString ORIGEM = QStringLiteral(".origem");
const QString TRAVA = QStringLiteral(".trava");

// The files of one desk share its name: mesa-{id}.tessela.json, .origem and .trava.
QString irmao(const QString& copia, const QString& fim) {
    // Expects a path ending in COPIA and does not check it. The 13 characters of that ending are
    // cut off: "mesa-7.tessela.json" with ".trava" gives "mesa-7.trava".
    return copia.left(copia.size() - COPIA.size()) + fim;
}

// An origin holds one path; a copy holds a project (they are bounded the same way).
constexpr qint64 LIMITE_ORIGEM = 64 * 1024;
constexpr qint64 LIMITE_COPIA = qint64{64} << 20;
// How long the interface waits for the search of an abandoned copy.
constexpr std::chrono::milliseconds PRAZO_DA_BUSCA{3000};

QString ler_origem(const QString& caminho) {
    const std::optional<QByteArray> bytes = ler_arquivo_da_mesa(caminho, LIMITE_ORIGEM);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

// The file a path names for reading, or nothing: itself, or the target of a link
// that stays in the path's own folder.
std::optional<std::string> alvo_na_pasta(const QString& caminho) {
    const std::string proprio = QFile::encodeName(caminho).toStdString();
    struct stat estado {};
    if (::lstat(proprio.c_str(), &estado) != 0) return std::nullopt;
    if (!S_ISLNK(estado.st_mode)) return proprio;
    std::error_code erro;
    const std::filesystem::path alvo = std::filesystem::canonical(proprio, erro);
    const std::filesystem::path pasta =
        std::filesystem::canonical(std::filesystem::path(proprio).parent_path(), erro);
    if (erro || alvo.parent_path() != pasta) return std::nullopt;
    return alvo.string();
}

}  // namespace

std::optional<QByteArray> ler_arquivo_da_mesa(const QString& caminho, qint64 limite) {
    const std::optional<std::string> alvo = alvo_na_pasta(caminho);
    if (!alvo) return std::nullopt;
    // Not opened unless it is a regular file (a FIFO would wait, a device never end);
    // O_NOFOLLOW: the path checked is the one read.
    const int fd = ::open(alvo->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    QByteArray bytes;
    struct stat estado {};
    if (::fstat(fd, &estado) == 0 && S_ISREG(estado.st_mode) && estado.st_size <= limite) {
        bytes.resize(static_cast<qsizetype>(estado.st_size));
        qsizetype lidos = 0;
        while (lidos < bytes.size()) {
            const ssize_t n =
                ::read(fd, bytes.data() + lidos, static_cast<std::size_t>(bytes.size() - lidos));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            lidos += n;
        }
        bytes.resize(lidos);
        ::close(fd);
        return bytes;
    }
    ::close(fd);
    return std::nullopt;
}

bool arquivo_da_mesa_legivel(const QString& caminho, qint64 limite) {
    const std::string proprio = QFile::encodeName(caminho).toStdString();
    struct stat estado {};
    if (::lstat(proprio.c_str(), &estado) != 0) return errno == ENOENT;
    const std::optional<std::string> alvo = alvo_na_pasta(caminho);
    return alvo && ::stat(alvo->c_str(), &estado) == 0 && S_ISREG(estado.st_mode) &&
           estado.st_size <= limite;
}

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
    // Wakes the thread if it is idle. A request still waiting is carried out before the thread
    // ends, so the files are removed only after the join; earlier, a late write could bring them
    // back.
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
        // The thread starts with the first write, so a desk that changes nothing never has one.
        if (!escritor_.joinable()) escritor_ = std::thread([this] { trabalhar(); });
    }
    aviso_.notify_all();
}

void CopiaDeRecuperacao::descartar() {
    {
        std::lock_guard trava(guarda_);
        if (!escritor_.joinable()) return;  // nothing was ever written
        // Removal goes through the same slot as writes. With one write running and another
        // waiting, it replaces the waiting one and deletes the file after the running one ends.
        pendente_ = Pedido{std::nullopt, {}};
    }
    aviso_.notify_all();
}

void CopiaDeRecuperacao::esperar() {
    std::unique_lock trava(guarda_);
    // Both conditions are needed: the slot is already empty while its request is being carried
    // out.
    aviso_.wait(trava, [this] { return !pendente_ && !trabalhando_; });
}

void CopiaDeRecuperacao::trabalhar() {
    std::unique_lock trava(guarda_);
    for (;;) {
        aviso_.wait(trava, [this] { return pendente_ || parar_; });
        // Tested before parar_ matters: the thread leaves only when stopping with an empty slot.
        if (!pendente_) return;
        const Pedido pedido = std::move(*pendente_);
        pendente_.reset();
        trabalhando_ = true;
        // Disk work runs unlocked, so guardar never waits for a slow write.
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
        // The existence test covers a project never saved, whose empty origin equals the initial
        // origem_. Since origem_ changes only after a commit, a failed write is tried again with
        // the next request.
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
    // Everything the search reads goes with it, by value: a search that outlives
    // its wait touches nothing of this object.
    const QString pasta_copias = pasta_;
    const QString propria = QFileInfo(copia_).absoluteFilePath();
    std::function<std::optional<CopiaAbandonada>()> buscar =
        [pasta_copias, propria]() -> std::optional<CopiaAbandonada> {
        std::optional<CopiaAbandonada> escolhida;
        const QDir pasta(pasta_copias);
        for (const QFileInfo& info :
             pasta.entryInfoList({PREFIXO + QLatin1Char('*') + COPIA}, QDir::Files, QDir::Time)) {
            const QString copia = info.absoluteFilePath();
            if (copia == propria) continue;
            const QString trava = irmao(copia, TRAVA);
            if (QFileInfo::exists(trava)) {
                // Held by a desk still running: not abandoned.
                QLockFile teste(trava);
                teste.setStaleLockTime(0);
                if (!teste.tryLock(0)) continue;
                teste.unlock();
            }
            if (!escolhida || info.lastModified() > escolhida->quando)
                escolhida = CopiaAbandonada{copia, {}, info.lastModified(), {}};
        }
        if (!escolhida) return escolhida;
        escolhida->origem = ler_origem(irmao(escolhida->copia, ORIGEM));
        // The copy is read only as a file of this folder, of a project's size.
        if (arquivo_da_mesa_legivel(escolhida->copia, LIMITE_COPIA)) {
            try {
                escolhida->estado = load_project(escolhida->copia.toStdString());
            } catch (const std::exception&) {
            }
        }
        return escolhida;
    };
    const auto achada = fora_da_interface(std::move(buscar), PRAZO_DA_BUSCA);
    return achada ? *achada : std::nullopt;
}

void CopiaDeRecuperacao::apagar(const CopiaAbandonada& copia) {
    QFile::remove(copia.copia);
    QFile::remove(irmao(copia.copia, ORIGEM));
    QFile::remove(irmao(copia.copia, TRAVA));
}

}  // namespace orvela::ui
