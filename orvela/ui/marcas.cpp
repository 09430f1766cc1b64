/*
 * Turns a mark into each form the desk needs: the key that gives it, its words, its colour, a menu
 * entry and a painted pill. A single change travels as a Marcacao, holding either a flag, a star
 * count or a label, while a photograph's whole state is a MarcasFoto. Keys and menu entries both
 * end in a Marcacao, so the caller has one value to apply whichever way it was asked for. Nothing
 * here stores marks; the functions keep no state and share a fixed table tying keys 6 to 9 to
 * labels.
 */
#include "orvela/ui/marcas.hpp"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace orvela::ui {

namespace {

// Position is meaning: entry 0 belongs to key 6, so key 8 reads entry 2, verde. marcacao_da_tecla
// and menu_de_marcas both index this table and stay in step, but the wording in teclas_das_marcas
// is written by hand and has to follow any reordering.
constexpr RotuloCor ROTULOS_DAS_TECLAS[] = {RotuloCor::vermelho, RotuloCor::amarelo,
                                            RotuloCor::verde, RotuloCor::azul};

QString estrelas(int n) { return QString(n, QChar(0x2605)); }  // ★

}  // namespace

std::optional<Marcacao> marcacao_da_tecla(const QKeyEvent& tecla) {
    // Shift is left out of the test, so Shift+P still picks.
    if (tecla.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const int k = tecla.key();
    if (k == Qt::Key_P) return Bandeira::escolhida;
    if (k == Qt::Key_X) return Bandeira::rejeitada;
    if (k == Qt::Key_U) return Bandeira::nenhuma;
    // Qt numbers the digit keys consecutively, so the difference is the digit itself: Key_3 -
    // Key_0 gives three stars.
    if (k >= Qt::Key_0 && k <= Qt::Key_5) return Estrelas{k - Qt::Key_0};
    if (k >= Qt::Key_6 && k <= Qt::Key_9) return ROTULOS_DAS_TECLAS[k - Qt::Key_6];
    return std::nullopt;
}

QList<std::pair<QString, QString>> teclas_das_marcas() {
    return {
        {QStringLiteral("Escolhida, rejeitada ou sem bandeira"), QStringLiteral("P,  X  ou  U")},
        {QStringLiteral("Estrelas (0 tira as estrelas)"), QStringLiteral("1 a 5  ou  0")},
        {QStringLiteral("Rótulo vermelho, amarelo, verde ou azul"),
         QStringLiteral("6,  7,  8  ou  9")}};
}

QString nome_do_rotulo(RotuloCor rotulo) {
    const std::string_view texto = nome(rotulo);
    // The size goes along because a string_view need not end in a null character.
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
}

QColor cor_do_rotulo(RotuloCor rotulo) {
    switch (rotulo) {
        case RotuloCor::vermelho: return QColor(0xe0, 0x4f, 0x4f);
        case RotuloCor::amarelo: return QColor(0xe8, 0xc2, 0x3a);
        case RotuloCor::verde: return QColor(0x4c, 0xb0, 0x5c);
        case RotuloCor::azul: return QColor(0x4a, 0x8f, 0xe0);
        case RotuloCor::roxo: return QColor(0x9b, 0x6b, 0xd6);
        case RotuloCor::nenhum: break;
    }
    // An invalid QColor stands for no label, so test the label or isValid() before painting with
    // it.
    return {};
}

QString texto_da_marcacao(const Marcacao& marcacao) {
    if (const auto* b = std::get_if<Bandeira>(&marcacao)) {
        switch (*b) {
            case Bandeira::escolhida: return QStringLiteral("escolhida");
            case Bandeira::rejeitada: return QStringLiteral("rejeitada");
            case Bandeira::nenhuma: return QStringLiteral("sem bandeira");
        }
    }
    if (const auto* r = std::get_if<RotuloCor>(&marcacao))
        return *r == RotuloCor::nenhum ? QStringLiteral("sem rótulo")
                                       : QStringLiteral("rótulo ") + nome_do_rotulo(*r);
    // Flag and label have returned by now; std::get would throw if Marcacao held another kind that
    // is not handled above.
    const int n = std::get<Estrelas>(marcacao).valor;
    return n == 0 ? QStringLiteral("sem estrelas") : estrelas(n);
}

QString texto_das_marcas(const MarcasFoto& marcas, bool escolhida_pelo_cliente) {
    QStringList partes;
    if (marcas.bandeira == Bandeira::escolhida) partes << QStringLiteral("Escolhida");
    if (marcas.bandeira == Bandeira::rejeitada) partes << QStringLiteral("Rejeitada");
    if (marcas.estrelas > 0) partes << estrelas(marcas.estrelas);
    if (marcas.rotulo != RotuloCor::nenhum) partes << nome_do_rotulo(marcas.rotulo);
    if (escolhida_pelo_cliente) partes << QStringLiteral("★ do cliente");
    return partes.join(QStringLiteral(" · "));
}

void pintar_marcas(QPainter& pintor, const QRect& area, const MarcasFoto& marcas,
                   bool escolhida_pelo_cliente) {
    if (marcas.vazia() && !escolhida_pelo_cliente) return;
    // Sized by the photograph: legible on a strip thumbnail, discreet on a full view.
    const int altura = std::clamp(area.height() / 5, 14, 22);
    QFont fonte = pintor.font();
    // An area 90 pixels high gives altura 18, hence 13 pixel text and, below, a 10 pixel dot.
    fonte.setPixelSize(std::max(9, altura - 5));
    fonte.setBold(true);
    const QFontMetrics medida(fonte);
    QString texto;
    if (marcas.bandeira == Bandeira::escolhida) texto += QStringLiteral("⚑ ");
    if (marcas.bandeira == Bandeira::rejeitada) texto += QStringLiteral("✕ ");
    if (marcas.estrelas > 0) texto += estrelas(marcas.estrelas) + QLatin1Char(' ');
    // Each mark brought its own trailing space; dropping the last keeps it out of the measured
    // width.
    texto = texto.trimmed();
    // Zero means absent for both bolinha and cliente, and the drawing below tests them that way.
    const int bolinha = marcas.rotulo != RotuloCor::nenhum ? altura - 8 : 0;
    const int cliente = escolhida_pelo_cliente ? medida.horizontalAdvance(QChar(0x2605)) + 4 : 0;
    const int largura = std::min(area.width() - 4, 8 + medida.horizontalAdvance(texto) +
                                                       (bolinha ? bolinha + 4 : 0) + cliente);
    // QRect::bottom() is the last row inside, so the pill ends with three pixels free below it,
    // matching the three at its left.
    const QRect pilula(area.left() + 3, area.bottom() - altura - 2, largura, altura);
    // Font, pen, brush and hint change from here on; the restore at the end gives the caller its
    // painter back.
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(QColor(0x12, 0x12, 0x14, 200));
    pintor.drawRoundedRect(pilula, altura / 2.0, altura / 2.0);
    int x = pilula.left() + 4;
    if (bolinha) {
        pintor.setBrush(cor_do_rotulo(marcas.rotulo));
        pintor.drawEllipse(QRect(x, pilula.top() + (altura - bolinha) / 2, bolinha, bolinha));
        x += bolinha + 4;
    }
    pintor.setFont(fonte);
    // A reject reads in the accent red, a pick and the stars in gold.
    pintor.setPen(marcas.bandeira == Bandeira::rejeitada ? QColor(0xf0, 0x7a, 0x7a)
                                                         : QColor(0xf3, 0xd0, 0x6a));
    const QRect linha(x, pilula.top(), pilula.right() - x, altura);
    pintor.drawText(linha, Qt::AlignLeft | Qt::AlignVCenter, texto);
    if (cliente) {
        pintor.setPen(QColor(0x7c, 0xd6, 0x92));
        // Aligned right in the room cliente reserved, so it stays apart from the photographer's
        // own stars.
        pintor.drawText(linha, Qt::AlignRight | Qt::AlignVCenter, QString(QChar(0x2605)));
    }
    pintor.restore();
}

void menu_de_marcas(QMenu* menu, const std::function<void(const Marcacao&)>& marcar) {
    const auto entrada = [&](const QString& texto, const QString& tecla, const Marcacao& m) {
        // The tab puts the key in the menu's shortcut column as text alone. No shortcut is
        // registered, so the key press itself has to come through marcacao_da_tecla.
        QAction* acao = menu->addAction(texto + QLatin1Char('\t') + tecla);
        // Both are captured by value, since the entry is triggered after this function and its
        // arguments are gone.
        QObject::connect(acao, &QAction::triggered, menu, [marcar, m] { marcar(m); });
    };
    entrada(QStringLiteral("Escolhida"), QStringLiteral("P"), Bandeira::escolhida);
    entrada(QStringLiteral("Rejeitada"), QStringLiteral("X"), Bandeira::rejeitada);
    entrada(QStringLiteral("Sem bandeira"), QStringLiteral("U"), Bandeira::nenhuma);
    menu->addSeparator();
    for (int n = 0; n <= ESTRELAS_MAXIMAS; ++n)
        entrada(n == 0 ? QStringLiteral("Sem estrelas") : estrelas(n), QString::number(n),
                Estrelas{n});
    menu->addSeparator();
    // 6 + i is the inverse of the k - Qt::Key_6 lookup in marcacao_da_tecla.
    for (int i = 0; i < 4; ++i) {
        const RotuloCor r = ROTULOS_DAS_TECLAS[i];
        entrada(QStringLiteral("Rótulo ") + nome_do_rotulo(r), QString::number(6 + i), r);
    }
    entrada(QStringLiteral("Sem rótulo"), QString(), RotuloCor::nenhum);
}

}  // namespace orvela::ui
