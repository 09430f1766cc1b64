// Uses the real desk at random for a while, as an impatient photographer would:
// clicks, double clicks and right clicks on whatever is on screen, typing (accents,
// invisible controls and all), shortcuts, the mouse wheel, window resizes, the
// cover and crop dialogs, and every question of the desk answered at random.
//
//   orvela-uso-aleatorio [--segundos N] [--semente S] [--sessao PASTA]
//
// Each draw comes from the seed, so a seed replays the same sequence of actions
// (what the background work has finished by then may differ). Everything the desk
// writes (projects, PDFs, its settings and recovery copy) goes to a temporary
// folder, over a copy of the session. Status: 0 when the desk stayed responsive and
// closed at the end; 1 when it stopped answering or would not close (the last
// actions are printed). Crashes and sanitizer reports end the process themselves.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "orvela/ui/controlador.hpp"
#include "orvela/ui/cover_dialog.hpp"
#include "orvela/ui/crop_dialog.hpp"
#include "orvela/ui/icones.hpp"
#include "orvela/ui/main_window.hpp"
#include "orvela/ui/sidebar.hpp"

using namespace orvela;
using namespace orvela::ui;
namespace fs = std::filesystem;

namespace {

// The draws: a 64-bit Mersenne twister mapped to ranges by our own rule, so that
// a seed means the same actions with any standard library.
class Sorteio {
public:
    explicit Sorteio(std::uint64_t semente) : gerador_(semente) {}
    // 0 ≤ n < limite (limite > 0).
    int ate(int limite) {
        const std::uint64_t faixa = static_cast<std::uint64_t>(limite);
        const std::uint64_t teto = UINT64_MAX - UINT64_MAX % faixa;
        std::uint64_t x;
        do x = gerador_();
        while (x >= teto);
        return static_cast<int>(x % faixa);
    }
    int entre(int menor, int maior) { return menor + ate(maior - menor + 1); }
    bool chance(int porcento) { return ate(100) < porcento; }
    template <class T>
    const T& um(const std::vector<T>& lista) {
        return lista[static_cast<std::size_t>(ate(static_cast<int>(lista.size())))];
    }

private:
    std::mt19937_64 gerador_;
};

// The questions of the desk, answered at random inside the temporary folder.
class RespostasAoAcaso : public Interlocutor {
public:
    RespostasAoAcaso(Sorteio& sorteio, QString sessao, QString pasta)
        : sorteio_(sorteio), sessao_(std::move(sessao)), pasta_(std::move(pasta)) {}

    QString escolher_pasta() override {
        return sorteio_.um(
            std::vector<QString>{sessao_, sessao_, pasta_ + "/nao-existe", QString()});
    }
    QString escolher_projeto(const QString&) override {
        return sorteio_.um(
            std::vector<QString>{projeto(), projeto(), pasta_ + "/lixo.tessela.json", QString()});
    }
    QString destino_do_projeto(const QString&) override {
        return sorteio_.um(
            std::vector<QString>{projeto(), pasta_ + "/sem-pasta/x/p.tessela.json", QString()});
    }
    QString destino_do_pdf(const QString&) override {
        return sorteio_.um(
            std::vector<QString>{pasta_ + "/album.pdf", pasta_ + "/novo/album.pdf", QString()});
    }
    Resposta alteracoes_nao_salvas(const QString&, const QString&) override {
        return sorteio_.um(
            std::vector<Resposta>{Resposta::salvar, Resposta::descartar, Resposta::cancelar});
    }
    bool recuperar(const QString&, const QString&) override { return sorteio_.chance(50); }
    std::optional<OpcoesDoLaboratorio> opcoes_do_laboratorio(
        const OpcoesDoLaboratorio& sugestao) override {
        if (sorteio_.chance(30)) return std::nullopt;
        OpcoesDoLaboratorio o = sugestao;
        o.pasta = pasta_ + (sorteio_.chance(50) ? "/laboratorio" : "/lab/outra");
        o.laminas = sorteio_.chance(50);
        o.sangria_mm = sorteio_.entre(0, 5);
        return o;
    }
    bool substituir_pasta(const QString&) override { return sorteio_.chance(50); }
    Descarte descartar_edicoes(int) override { return {sorteio_.chance(60), sorteio_.chance(20)}; }
    DestinoDasEscolhas destino_das_escolhas(const EscolhasDoCliente&) override {
        return {sorteio_.chance(50), false};  // never writes beside the session's originals
    }
    int destino_da_pagina(int, int paginas) override { return sorteio_.entre(0, paginas); }
    bool confirmar_exclusao(const QString&) override { return sorteio_.chance(50); }

private:
    QString projeto() const { return pasta_ + "/ensaio.tessela.json"; }
    Sorteio& sorteio_;
    QString sessao_, pasta_;
};

const std::vector<QString> TEXTOS{
    QStringLiteral("Ensaio"),
    QStringLiteral("Estúdio Lua · prova"),
    QStringLiteral("ação ÇÃO ñ"),
    QStringLiteral("foto\u202Egpj.exe"),
    QStringLiteral("a\u200Bb"),
    QStringLiteral("   "),
    QStringLiteral("www.exemplo.com.br"),
    QString(300, QLatin1Char('W')),
    QStringLiteral("😀 🌙"),
};

const std::vector<int> TECLAS{
    Qt::Key_A,      Qt::Key_Z,   Qt::Key_0,      Qt::Key_Space,  Qt::Key_Backspace,
    Qt::Key_Delete, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Left,
    Qt::Key_Right,  Qt::Key_Up,  Qt::Key_Down,   Qt::Key_PageUp, Qt::Key_PageDown,
    Qt::Key_Home,   Qt::Key_End, Qt::Key_Plus,   Qt::Key_Minus,
};

// Ctrl+O, Ctrl+Shift+O, Ctrl+S, Ctrl+Shift+S, Ctrl+E, Ctrl+Z and a few others.
const std::vector<std::pair<int, Qt::KeyboardModifiers>> ATALHOS{
    {Qt::Key_O, Qt::ControlModifier},    {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_S, Qt::ControlModifier},    {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_E, Qt::ControlModifier},    {Qt::Key_Z, Qt::ControlModifier},
    {Qt::Key_Q, Qt::ControlModifier},    {Qt::Key_W, Qt::ControlModifier},
    {Qt::Key_Plus, Qt::ControlModifier}, {Qt::Key_Minus, Qt::ControlModifier},
};

// Counted by a timer of the event loop: when it stops moving, the desk is stuck.
std::atomic<long long> pulso{0};

class Usuario : public QObject {
public:
    Usuario(Sorteio& sorteio, QString pasta) : sorteio_(sorteio), pasta_(std::move(pasta)) {}

    void usar(MainWindow* janela) { janela_ = janela; }

    // One action, drawn; the event loop runs between two of them.
    void agir() {
        if (!janela_ || profundidade_ > 3) return;  // nested loops: let the dialogs be answered
        ++profundidade_;
        ++eventos_;
        // A context menu or a combo's list runs a loop of its own: a person clicks
        // away from it now and then.
        if (QWidget* popup = QApplication::activePopupWidget(); popup && sorteio_.chance(30)) {
            registrar("fechar", nome(popup));
            popup->close();
            --profundidade_;
            return;
        }
        QWidget* alvo = onde_agir();
        const int d = sorteio_.ate(100);
        if (d < 30)
            clicar(alvo);
        else if (d < 45)
            teclar(alvo);
        else if (d < 53)
            digitar(alvo);
        else if (d < 60)
            atalho();
        else if (d < 72)
            rolar(alvo);
        else if (d < 76)
            redimensionar();
        else if (d < 82)
            dialogo();
        else if (d < 88)
            ajustar();
        else
            apertar_botao(alvo);
        --profundidade_;
    }

    long long eventos() const { return eventos_; }
    const std::map<std::string, long long>& contagem() const { return contagem_; }
    // The last actions, oldest first.
    const std::deque<std::string>& ultimas() const { return ultimas_; }

private:
    void registrar(const std::string& tipo, const QString& detalhe) {
        ++contagem_[tipo];
        ultimas_.push_back(std::to_string(eventos_) + " " + tipo + " " + detalhe.toStdString());
        if (ultimas_.size() > 40) ultimas_.pop_front();
    }

    static QString nome(const QWidget* w) {
        if (!w) return QStringLiteral("(nada)");
        const QString objeto = w->objectName();
        return QString::fromLatin1(w->metaObject()->className()) +
               (objeto.isEmpty() ? QString() : QLatin1Char('#') + objeto);
    }

    // The window that takes the action: an open modal dialog or popup first, a
    // cover or crop dialog half the time, else the desk.
    QWidget* janela_ativa() {
        if (QWidget* popup = QApplication::activePopupWidget()) return popup;
        if (QWidget* modal = QApplication::activeModalWidget()) return modal;
        if (sorteio_.chance(50)) {
            if (QWidget* d = janela_->cover_dialog(); d && d->isVisible()) return d;
            if (QWidget* d = janela_->crop_dialog(); d && d->isVisible()) return d;
        }
        return janela_;
    }

    // A visible, enabled widget of the active window, drawn among all of them.
    QWidget* onde_agir() {
        QWidget* raiz = janela_ativa();
        if (auto* escolha = qobject_cast<QFileDialog*>(raiz)) {
            escolher_arquivo(escolha);
            return nullptr;
        }
        std::vector<QWidget*> candidatos{raiz};
        for (QWidget* w : raiz->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled() && w->width() > 0 && w->height() > 0)
                candidatos.push_back(w);
        return sorteio_.um(candidatos);
    }

    // A file chooser (the sidebar's logo) answered with one of the prepared files:
    // never left to random clicks, which could delete or overwrite anything.
    void escolher_arquivo(QFileDialog* escolha) {
        const QString arquivo = sorteio_.um(std::vector<QString>{
            pasta_ + "/logo.png", pasta_ + "/lixo.png", pasta_ + "/sem-logo.png"});
        registrar("arquivo", arquivo);
        if (sorteio_.chance(70)) {
            escolha->selectFile(arquivo);
            static_cast<QDialog*>(escolha)->accept();
        } else {
            escolha->reject();
        }
    }

    QPoint ponto_em(const QWidget* w) {
        return QPoint(sorteio_.ate(std::max(1, w->width())),
                      sorteio_.ate(std::max(1, w->height())));
    }

    void clicar(QWidget* w) {
        if (!w) return;
        const QPoint p = ponto_em(w);
        const int tipo = sorteio_.ate(10);
        const Qt::MouseButton botao = tipo == 9 ? Qt::RightButton : Qt::LeftButton;
        registrar(tipo == 8 ? "duplo-clique" : "clique", nome(w));
        QPointer<QWidget> vivo(w);
        if (tipo == 8)
            QTest::mouseDClick(w, botao, {}, p);
        else
            QTest::mouseClick(w, botao, {}, p);
        // a drag now and then: the crop canvas, sliders, scroll bars
        if (vivo && sorteio_.chance(15)) {
            registrar("arrastar", nome(w));
            QTest::mousePress(vivo, Qt::LeftButton, {}, p);
            if (vivo) QTest::mouseMove(vivo, ponto_em(vivo));
            if (vivo) QTest::mouseRelease(vivo, Qt::LeftButton, {}, ponto_em(vivo));
        }
    }

    void teclar(QWidget* w) {
        QWidget* foco = QApplication::focusWidget();
        QWidget* destino = foco ? foco : w;
        if (!destino) return;
        const int tecla = sorteio_.um(TECLAS);
        const Qt::KeyboardModifiers mods = sorteio_.chance(15) ? Qt::ShiftModifier : Qt::NoModifier;
        registrar("tecla", QStringLiteral("%1 em ").arg(tecla, 0, 16) + nome(destino));
        clicar_tecla(destino, tecla, mods);
    }

    // A key pressed and released with its text; QTest's own table of keys has no
    // entry (and a debug assertion) for some of them.
    static void clicar_tecla(QWidget* w, int tecla, Qt::KeyboardModifiers mods) {
        QString texto;
        if (tecla >= Qt::Key_Space && tecla <= Qt::Key_AsciiTilde && !(mods & Qt::ControlModifier))
            texto = QString(QChar(tecla)).toLower();
        QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(tecla), texto, mods);
    }

    void digitar(QWidget*) {
        // Typing goes to a text field; a pause between keys now and then, as a person types.
        const auto campos = janela_ativa()->findChildren<QLineEdit*>();
        std::vector<QLineEdit*> visiveis;
        for (QLineEdit* c : campos)
            if (c->isVisible() && c->isEnabled()) visiveis.push_back(c);
        if (visiveis.empty()) return;
        QLineEdit* campo = sorteio_.um(visiveis);
        const QString texto = sorteio_.um(TEXTOS);
        registrar("digitar", nome(campo) + " " + texto.left(20));
        campo->setFocus();
        QPointer<QLineEdit> vivo(campo);
        for (char32_t c : texto.toUcs4()) {
            if (sorteio_.chance(5)) QTest::qWait(sorteio_.entre(50, 900));
            if (!vivo) break;
            const QString letra = QString::fromUcs4(&c, 1);
            const int tecla = c < 0x80 ? static_cast<int>(QChar(c).toUpper().unicode())
                                       : static_cast<int>(Qt::Key_unknown);
            QTest::sendKeyEvent(QTest::Click, vivo, static_cast<Qt::Key>(tecla), letra,
                                Qt::NoModifier);
        }
    }

    void atalho() {
        const auto& [tecla, mods] = sorteio_.um(ATALHOS);
        QWidget* destino =
            QApplication::focusWidget() ? QApplication::focusWidget() : janela_ativa();
        registrar("atalho",
                  QStringLiteral("%1/%2").arg(tecla, 0, 16).arg(static_cast<int>(mods), 0, 16));
        clicar_tecla(destino, tecla, mods);
    }

    void rolar(QWidget* w) {
        if (!w) return;
        const QPoint p = ponto_em(w);
        const int passos = sorteio_.entre(-6, 6) * 120;
        const Qt::KeyboardModifiers mods =
            sorteio_.chance(10) ? Qt::ControlModifier : Qt::NoModifier;
        registrar("roda", nome(w) + QStringLiteral(" %1").arg(passos));
        QWheelEvent roda(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, passos),
                         Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &roda);
    }

    void redimensionar() {
        const int tipo = sorteio_.ate(6);
        if (tipo == 0) {
            registrar("janela", QStringLiteral("maximizada"));
            janela_->showMaximized();
        } else if (tipo == 1) {
            registrar("janela", QStringLiteral("normal"));
            janela_->showNormal();
        } else {
            const int w = sorteio_.entre(500, 2200), h = sorteio_.entre(400, 1300);
            registrar("janela", QStringLiteral("%1x%2").arg(w).arg(h));
            janela_->resize(w, h);
        }
    }

    // The cover and crop dialogs: opened through their buttons, then used, then
    // answered with their own buttons or closed.
    void dialogo() {
        QDialog* aberto = nullptr;
        if (QWidget* d = janela_->cover_dialog(); d && d->isVisible())
            aberto = qobject_cast<QDialog*>(d);
        if (QWidget* d = janela_->crop_dialog(); !aberto && d && d->isVisible())
            aberto = qobject_cast<QDialog*>(d);
        if (aberto) {
            const int escolha = sorteio_.ate(4);
            registrar("dialogo", nome(aberto) + (escolha == 0   ? " aceitar"
                                                 : escolha == 1 ? " recusar"
                                                                : " usar"));
            if (escolha == 0)
                aberto->accept();
            else if (escolha == 1)
                aberto->reject();
            else
                apertar_botao(aberto);
            return;
        }
        for (const char* objeto : {"coverButton", "cropButton"}) {
            auto* b = janela_->findChild<QAbstractButton*>(QString::fromLatin1(objeto));
            if (b && b->isVisible() && b->isEnabled() && sorteio_.chance(50)) {
                registrar("dialogo", QStringLiteral("abrir ") + nome(b));
                b->click();
                return;
            }
        }
    }

    // One of the book's settings, found by its object name, set to another value as
    // the photographer would set it: a step of a spin box, an item of a list, a box
    // ticked; now and then the lab export or the client's choice from the menus.
    void ajustar() {
        static const std::vector<const char*> CONTROLES{
            "gutterSpin",  "packageSpin",       "bleedSpin",       "layoutCombo",
            "formatCombo", "orderCombo",        "ratingCombo",     "qualityCombo",
            "printCheck",  "printProfileReset", "labExportAction", "importChoiceAction"};
        const char* nome_do_controle = sorteio_.um(CONTROLES);
        QObject* controle = janela_->findChild<QObject*>(QString::fromLatin1(nome_do_controle));
        registrar("ajuste", QString::fromLatin1(nome_do_controle));
        if (auto* acao = qobject_cast<QAction*>(controle)) {
            if (acao->isEnabled()) acao->trigger();
            return;
        }
        auto* w = qobject_cast<QWidget*>(controle);
        if (!w || !w->isEnabled()) return;
        if (auto* caixa = qobject_cast<QAbstractSpinBox*>(w)) {
            if (sorteio_.chance(50))
                caixa->stepUp();
            else
                caixa->stepDown();
        } else if (auto* lista = qobject_cast<QComboBox*>(w)) {
            if (lista->count() > 0) lista->setCurrentIndex(sorteio_.ate(lista->count()));
        } else if (auto* botao = qobject_cast<QAbstractButton*>(w)) {
            botao->click();
        }
    }

    // An enabled button of the active window (or of `w`'s window), clicked as such.
    void apertar_botao(QWidget* w) {
        QWidget* raiz = w ? w->window() : janela_ativa();
        std::vector<QAbstractButton*> botoes;
        for (QAbstractButton* b : raiz->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled()) botoes.push_back(b);
        if (botoes.empty()) return;
        QAbstractButton* b = sorteio_.um(botoes);
        registrar("botao", nome(b) + " " + b->text());
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
    }

    QPointer<MainWindow> janela_;
    Sorteio& sorteio_;
    QString pasta_;
    int profundidade_ = 0;
    long long eventos_ = 0;
    std::map<std::string, long long> contagem_;
    std::deque<std::string> ultimas_;
};

void copiar_sessao(const fs::path& de, const fs::path& para) {
    fs::create_directories(para);
    for (const auto& entrada : fs::directory_iterator(de))
        if (entrada.is_regular_file())
            fs::copy_file(entrada.path(), para / entrada.path().filename());
}

void imprimir_ultimas(const Usuario& usuario) {
    std::fprintf(stderr, "últimas ações:\n");
    for (const std::string& linha : usuario.ultimas())
        std::fprintf(stderr, "  %s\n", linha.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    double segundos = 60;
    std::uint64_t semente = 1;
    std::string sessao = std::string(ORVELA_SOURCE_DIR) + "/exemplos/ensaio-demo";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opcao = argv[i];
        if (opcao == "--segundos")
            segundos = std::atof(argv[i + 1]);
        else if (opcao == "--semente")
            semente = std::strtoull(argv[i + 1], nullptr, 10);
        else if (opcao == "--sessao")
            sessao = argv[i + 1];
        else {
            std::fprintf(
                stderr,
                "uso: orvela-uso-aleatorio [--segundos N] [--semente S] [--sessao PASTA]\n");
            return 2;
        }
    }
    QApplication app(argc, argv);
    orvela::ui::instalar_estilo_da_mesa();  // as the desk starts
    QTemporaryDir temporaria;
    const QString pasta = temporaria.path();
    const fs::path copia = fs::path(pasta.toStdString()) / "sessao";
    copiar_sessao(sessao, copia);
    QFile::copy(
        QString::fromStdString(std::string(ORVELA_SOURCE_DIR) + "/assets/orvela-symbol.png"),
        pasta + "/logo.png");
    if (QFile lixo(pasta + "/lixo.png"); lixo.open(QIODevice::WriteOnly))
        lixo.write("não é uma imagem");
    if (QFile lixo(pasta + "/lixo.tessela.json"); lixo.open(QIODevice::WriteOnly))
        lixo.write("{\"config\": 5}");

    Sorteio sorteio(semente);
    RespostasAoAcaso respostas(sorteio, QString::fromStdString(copia.string()), pasta);
    const LugaresDaMesa lugares{pasta + "/preferencias.ini", pasta + "/recuperacao"};
    Usuario usuario(sorteio, pasta);
    QPointer<MainWindow> janela;
    bool fim = false;
    int aberturas = 0;
    // The desk, opened again whenever the actions closed it (a menu, a shortcut):
    // the next start meets the recovery copy the last one may have left.
    std::function<void()> abrir = [&] {
        ++aberturas;
        janela = new MainWindow(nullptr, lugares);
        janela->setAttribute(Qt::WA_DeleteOnClose);
        janela->controlador()->set_interlocutor(&respostas);
        janela->show();
        janela->controlador()->select_folder(QString::fromStdString(copia.string()));
        janela->controlador()->request_analysis();
        QObject::connect(janela, &QObject::destroyed, &app, [&] {
            QTimer::singleShot(0, &app, [&] {
                if (fim)
                    app.quit();
                else
                    abrir();
            });
        });
        usuario.usar(janela);
    };
    app.setQuitOnLastWindowClosed(false);
    abrir();

    // A timer is not fired again while its own action waits in a nested loop (a
    // context menu's exec), so a few of them take turns: one still acts inside it.
    std::vector<std::unique_ptr<QTimer>> passos;
    for (int i = 0; i < 5; ++i) {
        auto passo = std::make_unique<QTimer>();
        passo->setInterval(2 + i);
        QObject::connect(passo.get(), &QTimer::timeout, &usuario, [&] { usuario.agir(); });
        passo->start();
        passos.push_back(std::move(passo));
    }
    QTimer batimento;
    batimento.setInterval(100);
    QObject::connect(&batimento, &QTimer::timeout, [] { pulso.fetch_add(1); });
    batimento.start();

    // A desk that processes no timer for this long is stuck.
    constexpr auto TRAVADA = std::chrono::seconds(60);
    std::atomic<bool> terminou{false};
    std::thread vigia([&] {
        long long ultimo = -1;
        auto desde = std::chrono::steady_clock::now();
        while (!terminou) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const long long agora = pulso.load();
            if (agora != ultimo) {
                ultimo = agora;
                desde = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - desde > TRAVADA) {
                std::fprintf(stderr, "a mesa não responde há %lld s\n",
                             static_cast<long long>(TRAVADA.count()));
                std::_Exit(1);
            }
        }
    });

    QElapsedTimer relogio;
    relogio.start();
    int status = 0;
    QTimer::singleShot(static_cast<int>(segundos * 1000), &app, [&] {
        for (auto& passo : passos) passo->stop();
        fim = true;
        // The end: close as the photographer would, discarding unsaved work; the
        // window closes itself once its workers end.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        if (janela) {
            janela->controlador()->set_interlocutor(nullptr);
            janela->controlador()->cancel_active_operation();
            janela->close();
        } else {
            app.quit();
        }
        QTimer::singleShot(120000, &app, [&] {
            if (janela) {
                std::fprintf(stderr, "a mesa não fechou em 120 s\n");
                status = 1;
            }
            app.quit();
        });
    });
    app.exec();
    terminou = true;
    vigia.join();

    const double minutos = relogio.elapsed() / 60000.0;
    std::printf("semente %llu: %lld ações em %.2f min, mesa aberta %d vez(es)\n",
                static_cast<unsigned long long>(semente), usuario.eventos(), minutos, aberturas);
    for (const auto& [tipo, n] : usuario.contagem()) std::printf("  %s: %lld\n", tipo.c_str(), n);
    if (status != 0) imprimir_ultimas(usuario);
    return status;
}
