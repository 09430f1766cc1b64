/*
 * Feeds a live PreviewGrid small made-up plans with plain coloured images and checks what ends up
 * on its cards, after first checking the conversion of the engine's images to QImage. plano_de and
 * imagens supply the input, and a list with one image more than the plan has pages puts a cover on
 * card 0. The grid does part of its work in posted events, so tests that look at layout, scroll or
 * pixmaps call assentar before they check. A card's colour shows which set_previews call its
 * picture came from, and that is how reuse by the cache is told from a fresh image.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <stdexcept>

#include "orvela/base/sistema/erros.hpp"
#include "orvela/ui/preview_grid.hpp"

using namespace orvela;
using namespace orvela::ui;

namespace {

// Page numbers start at 1, so page n sits at pages[n - 1]. Two calls with the same arguments give
// equal plans, which the cache test needs to get its hits, and another semente is enough to make
// the plans differ.
BookPlan plano_de(int paginas, std::int64_t semente = 7) {
    BookPlan plano{semente, Modo::prova, {"/f/capa.jpg"}, {}};
    for (int n = 1; n <= paginas; ++n)
        plano.pages.push_back(PagePlan{n,
                                       "single_full",
                                       {"/f/" + std::to_string(n) + ".jpg"},
                                       n == 1 ? PapelPagina::abertura : PapelPagina::sequencia});
    return plano;
}

// The list holds copies of one QImage, which share their pixels, so even 140 pages cost a single
// bitmap. All entries have the same colour on purpose: a card of another colour got its picture
// from somewhere else.
QList<QImage> imagens(int quantas, QColor cor = Qt::white) {
    QImage pagina(420, 297, QImage::Format_RGB888);
    pagina.fill(cor);
    return QList<QImage>(quantas, pagina);
}

// Reads the image the card was given and not the pixmap it paints, so the answer does not wait for
// the card to be materialised.
QColor cor_da_pagina(PreviewGrid& grade, int n) { return grade.card(n)->source().pixelColor(5, 5); }

// Lets posted layout, scroll and materialisation steps run.
void assentar() {
    // Each wait runs the event loop, so a step posted while one turn runs gets its chance in a
    // later one. Without this a check could see the layout or scroll of the moment before.
    for (int i = 0; i < 4; ++i) QTest::qWait(1);
}

struct Grade : ::testing::Test {
    PreviewGrid grade;
    // The size is set before the first show, so the first layout already works with it. The column
    // counts and the number of visible cards expected below depend on these sizes.
    void mostrar(int largura, int altura) {
        grade.resize(largura, altura);
        grade.show();
        assentar();
    }
};

}  // namespace

TEST(ConversaoDeImagem, CopiaProfundaEmRgb888DeQualquerCanal) {
    Imagem rgb(2, 1, Canais::RGB, true);
    // Unequal red and blue make a swapped channel order show: read as BGR, the pixel would come
    // out as (50, 0, 200).
    rgb.pixel(1, 0)[0] = 200;
    rgb.pixel(1, 0)[2] = 50;
    const QImage convertida = to_qimage(rgb);
    rgb.pixel(1, 0)[0] = 0;  // the copy does not follow the source
    EXPECT_EQ(convertida.format(), QImage::Format_RGB888);
    EXPECT_EQ(convertida.pixelColor(1, 0), QColor(200, 0, 50));

    // The last pixel of the second row also checks the row length. Three RGB888 pixels take 9
    // bytes, but a QImage that allocates its own buffer pads the row to 12, so a copy made as one
    // block would put this pixel in the wrong place.
    Imagem cinza(3, 2, Canais::Cinza, true);
    cinza.pixel(2, 1)[0] = 90;
    EXPECT_EQ(to_qimage(cinza).pixelColor(2, 1), QColor(90, 90, 90));
    Imagem rgba(1, 1, Canais::RGBA, true);
    rgba.pixel(0, 0)[1] = 120;
    rgba.pixel(0, 0)[3] = 255;
    EXPECT_EQ(to_qimage(rgba).pixelColor(0, 0), QColor(0, 120, 0));
    // An Imagem with no pixels becomes a null QImage, so callers can test the result with isNull.
    EXPECT_TRUE(to_qimage(Imagem()).isNull());
}

TEST(ConversaoDeImagem, MiniaturaCompartilhadaViveEnquantoAImagemQtViver) {
    auto imagem = std::make_shared<Imagem>(3, 2, Canais::RGB, true);
    imagem->pixel(2, 1)[1] = 77;
    // The weak pointer watches the pixels without keeping them alive. The only strong one is moved
    // away on the next line, so if the pixels survive it is the QImage that owns them.
    std::weak_ptr<const Imagem> observada = imagem;
    QImage convertida = to_qimage(Miniatura(std::move(imagem)));
    EXPECT_FALSE(observada.expired());  // held by the QImage alone now
    EXPECT_EQ(convertida.pixelColor(2, 1), QColor(0, 77, 0));
    // The copy shares its pixels until it is written to. setPixelColor then gives it a buffer of
    // its own, so the red must not reach the engine's thumbnail, whose first byte stays 0.
    QImage escrita = convertida;
    escrita.setPixelColor(0, 0, Qt::red);  // a write detaches; the thumbnail stays
    EXPECT_EQ(observada.lock()->pixel(0, 0)[0], 0);
    // This is the release that counts: escrita has had its own pixels since the write, so
    // convertida is the last holder of the thumbnail.
    convertida = QImage();
    escrita = QImage();
    EXPECT_TRUE(observada.expired());

    auto cinza = std::make_shared<Imagem>(1, 1, Canais::Cinza, true);
    cinza->pixel(0, 0)[0] = 40;
    EXPECT_EQ(to_qimage(Miniatura(cinza)).pixelColor(0, 0), QColor(40, 40, 40));
}

TEST(ConversaoDeImagem, RotulosDosPapeis) {
    EXPECT_EQ(role_label("bridge"), QStringLiteral("Transição"));
    EXPECT_EQ(role_label("narrative"), QStringLiteral("Sequência"));
    EXPECT_EQ(role_label("ending"), QStringLiteral("Encerramento"));
    // Only the first letter keeps its capital. É takes two bytes in UTF-8, so the change of case
    // has to work on letters and not on bytes.
    EXPECT_EQ(role_label("ÉPICO"), QStringLiteral("Épico"));
    EXPECT_EQ(role_label(""), QString());
}

TEST_F(Grade, CapaPrimeiroQuandoHaUmaImagemAMaisEQuantidadeErradaFalha) {
    mostrar(900, 700);
    // Ten pages with eleven images: the extra one comes first as the cover, and page n stays on
    // card n.
    grade.set_previews(plano_de(10), imagens(11));
    EXPECT_EQ(grade.thumbnail_count(), 11);
    EXPECT_EQ(grade.page_labels().first(), QStringLiteral("Capa"));
    EXPECT_EQ(grade.page_labels().last(), QStringLiteral("Página 10"));
    EXPECT_EQ(grade.page_roles().mid(0, 3), (QStringList{"Capa", "Abertura", "Sequência"}));
    assentar();  // the buttons come with the cards' first appearance
    EXPECT_EQ(grade.card(0)->reload_button(), nullptr);
    EXPECT_NE(grade.card(1)->reload_button(), nullptr);

    // With as many images as pages there is no cover, and the first label is that of page 1.
    grade.set_previews(plano_de(10), imagens(10));
    EXPECT_EQ(grade.thumbnail_count(), 10);
    EXPECT_EQ(grade.page_labels().first(), QStringLiteral("Página 1"));

    // Neither 10 nor 11 images, so the call must throw before it touches the cards; the count
    // after the catch shows that the former ten are still there.
    try {
        grade.set_previews(plano_de(10), imagens(12));
        FAIL() << "12 images for 10 pages were accepted";
    } catch (const Erro& e) {
        EXPECT_STREQ(e.what(), "A quantidade de prévias não corresponde às páginas do plano.");
    }
    EXPECT_EQ(grade.thumbnail_count(), 10);  // what was on show stays
}

TEST_F(Grade, ColunasPelaLarguraDaViewportEPeloZoom) {
    struct Caso {
        int largura, zoom, colunas;
    };
    // Few cards, a tall grid: no scroll bar narrows the viewport.
    for (const Caso c :
         {Caso{700, 100, 2}, Caso{700, 60, 3}, Caso{700, 150, 1}, Caso{1100, 100, 3},
          Caso{1100, 70, 4}, Caso{560, 100, 1}, Caso{700, 25, 7}, Caso{1100, 25, 11}}) {
        // The count comes from the width and the zoom, not from how many cards there are: two
        // pages still report 11 columns. At 100 % a column fits in 350 px but not in 280, so 700
        // px gives two columns and 560 px only one. At 25 % both 700 and 1100 px come to 100 px a
        // column, hence 7 and 11.
        grade.set_zoom(c.zoom);
        mostrar(c.largura, 3000);
        grade.set_previews(plano_de(2), imagens(2));
        // A scroll bar would make the viewport narrower than the case says and the expected count
        // would belong to another width, so the test stops here instead.
        ASSERT_EQ(grade.area_visivel().width(), c.largura);
        EXPECT_EQ(grade.laid_out_columns(), c.colunas) << c.largura << " px at " << c.zoom << " %";
    }
}

TEST_F(Grade, LarguraMaiorRedistribuiOsCartoesSemPerderAPosicao) {
    mostrar(700, 3000);
    grade.set_previews(plano_de(6), imagens(6));
    EXPECT_EQ(grade.laid_out_columns(), 2);
    // Only the window changes; no previews are set again, so the third column has to come from
    // laying out the same six cards.
    grade.resize(1100, 3000);
    assentar();
    EXPECT_EQ(grade.laid_out_columns(), 3);
    EXPECT_EQ(grade.thumbnail_count(), 6);
}

TEST_F(Grade, ZoomDe25A150EmPassosComMetadesParaOParEBotoesNosLimites) {
    QPushButton* menos = nullptr;
    QPushButton* mais = nullptr;
    for (QPushButton* b : grade.findChildren<QPushButton*>()) {
        if (b->accessibleName() == QStringLiteral("Diminuir zoom")) menos = b;
        if (b->accessibleName() == QStringLiteral("Aumentar zoom")) mais = b;
    }
    ASSERT_TRUE(menos && mais);
    // Requests snap to tens, and a half goes to the even ten: 55 is 5.5 tens and gives 60, while
    // 65 is 6.5 and also gives 60. The lower end, 25, is a stop of its own between the tens, so 26
    // falls to 25 but 28 rises to 30. Requests beyond the ends are held at 25 and 150.
    const std::vector<std::pair<int, int>> casos{{55, 60},   {65, 60},    {75, 80},  {104, 100},
                                                 {146, 150}, {1000, 150}, {-20, 25}, {26, 25},
                                                 {28, 30},   {35, 40},    {45, 40}};
    for (const auto& [pedido, esperado] : casos) {
        grade.set_zoom(pedido);
        EXPECT_EQ(grade.zoom(), esperado) << pedido;
    }
    grade.set_zoom(30);
    // The step down from 30 ends at 25, not 20, and the step up from there returns to 30. A click
    // on a disabled button does nothing, so the second one leaves the zoom where it is.
    menos->click();
    EXPECT_EQ(grade.zoom(), 25);
    EXPECT_FALSE(menos->isEnabled());
    menos->click();
    EXPECT_EQ(grade.zoom(), 25);
    mais->click();
    EXPECT_EQ(grade.zoom(), 30);
    grade.set_zoom(150);
    EXPECT_FALSE(mais->isEnabled());
    EXPECT_TRUE(menos->isEnabled());
    mais->click();
    EXPECT_EQ(grade.zoom(), 150);
    menos->click();
    EXPECT_EQ(grade.zoom(), 140);

    // Ctrl+wheel over the pages: a step per notch up or down, the small deltas of a
    // touchpad added up; the plain wheel scrolls.
    mostrar(700, 600);
    grade.set_previews(plano_de(2), imagens(2));
    // The events go to the parent of the scrolled content, where the wheel arrives when the
    // pointer is over the pages.
    QWidget* area = grade.findChild<QWidget*>(QStringLiteral("previewContent"))->parentWidget();
    const auto roda = [&](int delta, Qt::KeyboardModifiers teclas) {
        QWheelEvent evento(QPointF(50, 50), area->mapToGlobal(QPointF(50, 50)), QPoint(),
                           QPoint(0, delta), Qt::NoButton, teclas, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &evento);
    };
    // Qt counts 120 for one notch of a wheel. The zoom is 140 at this point, so one notch down
    // gives 130; three deltas of 40 then add up to one notch and bring it back to 140. Rounding
    // each small delta alone would lose them.
    roda(-120, Qt::ControlModifier);
    EXPECT_EQ(grade.zoom(), 130);
    for (int i = 0; i < 3; ++i) roda(40, Qt::ControlModifier);
    EXPECT_EQ(grade.zoom(), 140);
    roda(-120, Qt::NoModifier);
    EXPECT_EQ(grade.zoom(), 140);
}

TEST_F(Grade, SoOsCartoesVisiveisGanhamPixmapAteARolagemChegarAoFim) {
    mostrar(900, 600);
    grade.set_previews(plano_de(60), imagens(61));
    assentar();
    const int iniciais = grade.materialized_thumbnail_count();
    EXPECT_GT(iniciais, 0);
    EXPECT_LT(iniciais, 12);
    // Card geometry is in the coordinates of the content. The book is still at its top, so the
    // viewport's own rectangle can be compared with it without adding the scroll.
    const QRect visivel(0, 0, grade.area_visivel().width(), grade.area_visivel().height());
    for (int n = 0; n <= 60; ++n) {
        if (grade.card(n)->is_materialized()) {
            EXPECT_TRUE(grade.card(n)->geometry().intersects(visivel)) << n;
        }
    }
    EXPECT_TRUE(grade.card(0)->placeholder_text().isEmpty());
    EXPECT_EQ(grade.card(60)->placeholder_text(), QStringLiteral("Carregando página…"));
    EXPECT_TRUE(grade.card(60)->pixmap().isNull());

    // Steps of one viewport height leave no row unseen, and the events run at each stop so that
    // the cards there get their pixmaps. The total at the end also shows that cards keep them
    // after leaving the view.
    while (grade.rolagem() < grade.rolagem_maxima()) {
        grade.rolar(grade.rolagem() + grade.area_visivel().height());
        assentar();
    }
    EXPECT_EQ(grade.materialized_thumbnail_count(), grade.thumbnail_count());
    EXPECT_FALSE(grade.card(60)->pixmap().isNull());
    // The size is compared in device independent pixels, so the check also holds on a screen with
    // a scale factor.
    EXPECT_EQ(grade.card(60)->pixmap().deviceIndependentSize().toSize(),
              grade.card(60)->image_rect().size());
}

TEST_F(Grade, PreviaAbreNaPosicaoGuardadaQuandoARolagemEstaNoTopo) {
    mostrar(900, 600);
    grade.set_previews(plano_de(40), imagens(40));
    assentar();
    grade.show_loading();  // an operation begins; the window saved the position
    assentar();
    // The position is given while no cards are on show, so it can only be applied once the next
    // previews have been laid out. It is still reported after use.
    grade.set_posicao_pendente(700);
    grade.set_zoom(110);  // zooming while loading keeps the saved position
    grade.set_previews(plano_de(40), imagens(40));
    assentar();
    EXPECT_EQ(grade.rolagem(), 700);
    EXPECT_EQ(grade.posicao_pendente(), 700);

    grade.show_loading();
    assentar();
    // Zero is a position like the others: it replaces the 700 kept from before, and the book opens
    // at its top.
    grade.set_posicao_pendente(0);
    grade.set_previews(plano_de(40), imagens(40));
    assentar();
    EXPECT_EQ(grade.rolagem(), 0);
}

// Zooming keeps the page at the top of the view at the top (a position in pixels
// would show other pages at another size).
TEST_F(Grade, ZoomGuardaAPaginaNoAltoDaVista) {
    mostrar(900, 600);
    grade.set_previews(plano_de(40), imagens(40));
    assentar();
    grade.rolar(900);
    assentar();
    // Finds the first page whose lower edge has not yet gone above the view. There are 40 images
    // for 40 pages, so there is no cover and the cards count from 1.
    const auto no_alto = [&] {
        for (int numero = 1; numero <= 40; ++numero)
            if (grade.card(numero)->geometry().bottom() >= grade.rolagem()) return numero;
        return -1;
    };
    const int antes = no_alto();
    // The scroll must have left the first row behind, otherwise staying at the top would pass
    // without proving anything.
    ASSERT_GT(antes, 2);
    // The zooms follow one another without a return to 100 %, and each is compared with the page
    // seen at the start, so a small drift at each step would add up and show.
    for (const int zoom : {90, 40, 150, 25}) {
        grade.set_zoom(zoom);
        assentar();
        const int agora = no_alto();
        // the page itself, or one of its row when the rows hold more pages
        EXPECT_LE(std::abs(agora - antes), grade.laid_out_columns()) << zoom;
        EXPECT_GE(grade.card(antes)->geometry().bottom(), grade.rolagem()) << zoom;
        EXPECT_LE(grade.card(antes)->y(), grade.rolagem() + grade.area_visivel().height()) << zoom;
    }
}

TEST_F(Grade, EstadosVazioECarregandoNaoTrazemDeVoltaOsCartoes) {
    mostrar(900, 600);
    EXPECT_EQ(grade.estado(), PreviewGrid::Estado::Vazio);
    grade.set_previews(plano_de(5), imagens(6));
    grade.show_loading(QStringLiteral("Preparando a prévia…"));
    EXPECT_EQ(grade.estado(), PreviewGrid::Estado::Carregando);
    const auto esqueletos = grade.findChildren<QFrame*>(QStringLiteral("skeletonPage"));
    ASSERT_EQ(esqueletos.size(), 4);
    EXPECT_EQ(esqueletos[0]->accessibleName(), QStringLiteral("Preparando a prévia…"));
    // The skeleton has the proportions of the page images used here: 270 × 297 / 420 is 190.9,
    // rounded to 191.
    EXPECT_EQ(esqueletos[0]->size(), QSize(270, 191));

    grade.show_empty(QStringLiteral("Analise as fotografias para gerar a primeira diagramação."));
    // A new width and a new zoom both ask for a layout. With the grid empty, neither may bring
    // back the cards of the earlier plan.
    grade.resize(1600, 600);
    grade.set_zoom(60);
    assentar();
    EXPECT_EQ(grade.thumbnail_count(), 0);
    EXPECT_EQ(grade.estado(), PreviewGrid::Estado::Vazio);
    const auto textos = grade.findChildren<QLabel*>(QStringLiteral("mutedText"));
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_EQ(textos.last()->text(),
              QStringLiteral("Analise as fotografias para gerar a primeira diagramação."));
    EXPECT_THROW(grade.card(1), std::out_of_range);
}

TEST_F(Grade, AlternativasSoParaPaginasInternasEEstadoOcupadoDoBotao) {
    mostrar(900, 600);
    grade.set_previews(plano_de(4), imagens(5));
    // Card 0 is the cover and page 99 does not exist, so both are dropped and 2 and 3 remain. Page
    // 1 is on show but has no alternative, so its button stays disabled.
    grade.set_page_alternatives({0, 2, 3, 99});
    assentar();
    EXPECT_EQ(grade.alternative_page_numbers(), (std::set<int>{2, 3}));
    EXPECT_FALSE(grade.card(1)->reload_button()->isEnabled());
    EXPECT_TRUE(grade.card(2)->reload_button()->isEnabled());

    QPushButton* botao = grade.card(3)->reload_button();
    grade.set_page_busy(3, true);
    EXPECT_FALSE(botao->isEnabled());
    EXPECT_EQ(botao->text(), QStringLiteral("…"));
    EXPECT_TRUE(botao->property("busy").toBool());
    EXPECT_EQ(botao->accessibleDescription(),
              QStringLiteral("Atualizando diagramação da página 3"));
    grade.set_zoom(90);  // new cards keep the busy mark
    assentar();
    // The button has to be asked for again: the zoom made new cards, and the old pointer belonged
    // to one of the former.
    botao = grade.card(3)->reload_button();
    ASSERT_NE(botao, nullptr);
    EXPECT_EQ(botao->text(), QStringLiteral("…"));
    EXPECT_FALSE(botao->isEnabled());
    // The button becomes usable again because page 3 is still among the pages with alternatives.
    grade.set_page_busy(3, false);
    EXPECT_TRUE(botao->isEnabled());
    EXPECT_EQ(botao->text(), QStringLiteral("↻"));
    EXPECT_EQ(botao->accessibleName(), QStringLiteral("Mudar diagramação da página 3"));
    grade.set_page_busy(42, true);  // not on show: nothing happens

    int pedida = 0;
    QObject::connect(&grade, &PreviewGrid::page_layout_requested, [&](int n) { pedida = n; });
    grade.card(2)->reload_button()->click();
    EXPECT_EQ(pedida, 2);
}

TEST_F(Grade, CacheReaproveitaPaginasIguaisAteSerEsvaziado) {
    mostrar(900, 600);
    grade.set_previews(plano_de(3), imagens(4, Qt::red));
    // The plan equals the previous one, so the cached red wins over the blue now offered, except
    // on the cover.
    grade.set_previews(plano_de(3), imagens(4, Qt::blue));
    EXPECT_EQ(cor_da_pagina(grade, 2), QColor(Qt::red));   // unchanged page: cached image
    EXPECT_EQ(cor_da_pagina(grade, 0), QColor(Qt::blue));  // covers are never cached
    grade.set_previews(plano_de(3, 8), imagens(4, Qt::green));
    EXPECT_EQ(cor_da_pagina(grade, 2), QColor(Qt::green));  // another seed, another key
    grade.clear_image_cache();
    grade.set_previews(plano_de(3), imagens(4, Qt::blue));
    EXPECT_EQ(cor_da_pagina(grade, 2), QColor(Qt::blue));

    // More pages than the cache keeps, or just as many: the count ends at the capacity and does
    // not grow with the book.
    grade.set_previews(plano_de(140), imagens(140));
    EXPECT_EQ(grade.cached_image_count(), PreviewGrid::CACHE_CAPACITY);
}

// The note above the cards ("Atualizando a prévia…", then the stale cards' "Gerar
// prévia novamente", then none) never moves a card under the pointer, at the top of
// the book or further down.
TEST_F(Grade, AvisoDaPreviaNaoMoveOsCartoes) {
    mostrar(900, 600);
    for (const int rolagem : {0, 400}) {
        SCOPED_TRACE(rolagem);
        grade.set_previews(plano_de(30), imagens(31));
        assentar();
        grade.rolar(rolagem);
        assentar();
        // Measured in the grid's coordinates and not in the content's, so what counts is where the
        // card appears: a note that takes up room is fine as long as the scroll makes up for it.
        const auto na_tela = [&] { return grade.card(5)->mapTo(&grade, QPoint(0, 0)).y(); };
        const int antes = na_tela();
        grade.set_esmaecida(true, true);  // a new preview renders
        assentar();
        EXPECT_TRUE(grade.aviso().visivel);
        EXPECT_EQ(na_tela(), antes);
        grade.set_esmaecida(true, false);  // cancelled: the cards are out of date
        grade.set_retry_available(true);
        assentar();
        EXPECT_TRUE(grade.aviso().gerar_de_novo);
        EXPECT_EQ(na_tela(), antes);
        grade.set_retry_available(false);  // asked again, and this time it arrives
        grade.set_esmaecida(true, true);
        // The previews arrive before the dimming is lifted, and the cards must be in the same
        // place even though the whole plan was set again.
        grade.set_previews(plano_de(30), imagens(31));
        grade.set_esmaecida(false, false);
        assentar();
        EXPECT_FALSE(grade.aviso().visivel);
        EXPECT_EQ(na_tela(), antes);
    }
}

TEST_F(Grade, TrocarUmaPaginaNaoRefazOsCartoesNemARolagem) {
    mostrar(900, 600);
    grade.set_previews(plano_de(30), imagens(31, Qt::white));
    assentar();
    grade.rolar(400);
    LazyPageThumbnail* antes = grade.card(5);

    BookPlan novo = plano_de(30);
    // Index 4 is page 5. The plan goes in first and the picture after it, so the picture can be
    // kept with the new template.
    novo.pages[4].template_id = "two_vertical";
    grade.replace_page_plan(novo, 5);
    QImage nova(420, 297, QImage::Format_RGB888);
    nova.fill(Qt::yellow);
    grade.replace_page_preview(5, nova);
    EXPECT_EQ(grade.card(5), antes);
    EXPECT_EQ(cor_da_pagina(grade, 5), QColor(Qt::yellow));
    EXPECT_EQ(cor_da_pagina(grade, 6), QColor(Qt::white));
    EXPECT_EQ(grade.rolagem(), 400);
    EXPECT_EQ(grade.plan()->pages[4].template_id, "two_vertical");

    // The new layout's image is what the cache gives back for that page.
    grade.set_previews(novo, imagens(31, Qt::white));
    // White was offered for all pages; yellow can only come from the picture kept by
    // replace_page_preview.
    EXPECT_EQ(cor_da_pagina(grade, 5), QColor(Qt::yellow));

    try {
        grade.replace_page_preview(77, nova);
        FAIL() << "page 77 is not on show";
    } catch (const Erro& e) {
        EXPECT_STREQ(e.what(), "Página 77 não está visível na prévia.");
    }
}
