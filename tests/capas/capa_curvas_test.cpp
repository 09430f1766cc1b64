#include "orvela/capas/capa_curvas.hpp"
#include "orvela/capas/capa_curvas_interno.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/numeros.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"

namespace orvela {
namespace {

// One byte fills the three channels, so the image is grey and its first byte identifies it to
// por_valor.
Imagem uniforme(int largura, int altura, std::uint8_t valor) {
    Imagem imagem(largura, altura, Canais::RGB);
    std::memset(imagem.dados(), valor, imagem.tamanho_bytes());
    return imagem;
}

// Cover photos and the images they borrow.
struct Acervo {
    std::deque<Imagem> imagens;
    std::vector<CoverPhoto> itens;

    // The reference returned points into a vector, so it is good only until the next call; set
    // fields on it at once.
    CoverPhoto& adicionar(std::string id, Imagem imagem) {
        imagens.push_back(std::move(imagem));
        CoverPhoto foto;
        foto.id = std::move(id);
        foto.image = &imagens.back();
        itens.push_back(std::move(foto));
        return itens.back();
    }
};

// Faces chosen by the photograph's grey value, so every photo has its own.
FaceDetector por_valor(std::map<std::uint8_t, std::vector<FaceBox>> rostos) {
    return [rostos](const Imagem& imagem) {
        // The first byte stands for the whole image, so this works for uniform photographs passed
        // with unchanged values. A value not in the map means no faces.
        const auto it = rostos.find(imagem.dados()[0]);
        return it == rostos.end() ? std::vector<FaceBox>{} : it->second;
    };
}

const FaceDetector sem_rostos = [](const Imagem&) { return std::vector<FaceBox>{}; };

// No text and no logo: the identity adds only its logo_ausente warning.
const IdentityData IDENTIDADE_VAZIA{};

// Order and repetitions are kept, so comparisons also check which warning came first and that none
// was doubled.
std::vector<std::string> codigos(const std::vector<CoverWarning>& avisos) {
    std::vector<std::string> saida;
    for (const auto& a : avisos) saida.push_back(a.code);
    return saida;
}

// ---- scoring ----

TEST(PontuacaoCurvas, OrientacaoNoHeroLeft) {
    const PixelRect hero_left{32, 68, 528, 995};  // one-photo orbit at 1600 × 1131
    // The expected values match -0.45 × |ln(photo ratio / slot ratio)|. The slot's ratio is 528 /
    // 995 = 0.531: 1.5 gives -0.45 × 1.039 = -0.468, and 0.667 gives -0.45 × 0.228 = -0.103. Equal
    // ratios give zero, the best value.
    EXPECT_NEAR(termo_orientacao(300, 200, hero_left), -0.468, 5e-4);  // landscape 3:2
    EXPECT_NEAR(termo_orientacao(200, 300, hero_left), -0.103, 5e-4);  // portrait 2:3
    EXPECT_DOUBLE_EQ(termo_orientacao(528, 995, hero_left), 0.0);
}

TEST(PontuacaoCurvas, QualidadeComMedidasAusentesOuInvalidas) {
    CoverPhoto f;
    // With nothing measured the term is the middle value, 0.5, so a photo is not punished for
    // lacking data.
    EXPECT_DOUBLE_EQ(termo_qualidade(f), 0.5);
    f.quality = 1.0;
    f.sharpness = 0.0;
    f.exposure = std::numeric_limits<double>::quiet_NaN();  // not a number: missing
    // A sharpness of 0.0 is a real measurement and adds nothing, while the NaN exposure counts as
    // missing. The sum is 0.6 + 0 + 0.07 + 0.04 = 0.71; using the NaN directly would turn the
    // whole score into NaN.
    EXPECT_NEAR(termo_qualidade(f), 0.6 + 0.0 + 0.07 + 0.04, 1e-12);
}

TEST(PontuacaoCurvas, DiversidadePorGrupo) {
    CoverPhoto sem_grupo, grupo_vazio, grupo4, grupo5;
    // The field is an optional inside an optional: this sets the outer one and leaves the inner
    // one empty, a group that is present without a value. For diversity it must count like no
    // group at all.
    grupo_vazio.similarity_group = std::optional<int>{};
    grupo4.similarity_group = 4;
    grupo5.similarity_group = 5;
    const std::set<int> vistos{4};
    EXPECT_DOUBLE_EQ(termo_diversidade(sem_grupo, vistos), 0.0);
    EXPECT_DOUBLE_EQ(termo_diversidade(grupo_vazio, vistos), 0.0);
    EXPECT_DOUBLE_EQ(termo_diversidade(grupo5, vistos), 0.55);
    // A new group earns 0.55 and one already seen gets 0.55 - 0.9 = -0.35, so repeating a group
    // costs more than a new one gains.
    EXPECT_NEAR(termo_diversidade(grupo5, vistos) - termo_diversidade(grupo4, vistos), 0.9, 1e-12);
}

TEST(PontuacaoCurvas, DesempateSha256) {
    // SHA-256("7\0hero_left\0a.jpg") begins 53 ae bc ec 3c 42 46 5d.
    EXPECT_NEAR(valor_de_desempate(7, "hero_left", "a.jpg"),
                0x53aebcec3c42465dULL / 18446744073709551615.0, 1e-15);
    EXPECT_NEAR(valor_de_desempate(7, "hero_left", "a.jpg"), 0.326885, 1e-6);
    EXPECT_NE(valor_de_desempate(-7, "hero_left", "a.jpg"),
              valor_de_desempate(7, "hero_left", "a.jpg"));
    EXPECT_NE(valor_de_desempate(7, "hero_right", "a.jpg"),
              valor_de_desempate(7, "hero_left", "a.jpg"));
}

TEST(PontuacaoCurvas, DesempateSoComMetadados) {
    const CurveSlot slot{.id = "hero_left",
                         .path = {},
                         .bounds = {32, 68, 528, 995},
                         .preferred_focus = {0.46, 0.4}};
    struct Caso {
        const char* nome;
        std::function<void(CoverPhoto&)> preparar;
        bool tem_metadados;
    };
    const Caso casos[] = {
        {"nenhum", [](CoverPhoto&) {}, false},
        {"so ordem manual", [](CoverPhoto& f) { f.manual_order = true; }, false},
        {"grupo presente sem valor",
         [](CoverPhoto& f) { f.similarity_group = std::optional<int>{}; }, true},
        {"densidade", [](CoverPhoto& f) { f.density = 0.2; }, true},
    };
    for (const Caso& caso : casos) {
        Acervo acervo;
        CoverPhoto& f = acervo.adicionar("a.jpg", uniforme(30, 20, 0));
        caso.preparar(f);
        const PontuacaoCandidato p = pontuar(f, slot, {}, 7, 2);
        EXPECT_EQ(f.has_metadata(), caso.tem_metadados) << caso.nome;
        EXPECT_EQ(p.desempate,
                  caso.tem_metadados ? valor_de_desempate(7, "hero_left", "a.jpg") : 0.0)
            << caso.nome;
        EXPECT_EQ(p.ordem, -2) << caso.nome;
    }
}

// ---- heads in the leaf ----

TEST(SegurancaCurvas, ProjecaoPeloRecorte) {
    const Retangulo cabeca{0.5, 0.25, 0.6, 0.45};
    const CropRect recorte(0.25, 0.0, 0.5, 1.0);
    const Retangulo c = projetar(cabeca, recorte, PixelRect{100, 50, 200, 400});
    EXPECT_DOUBLE_EQ(c.x0, 200.0);
    EXPECT_DOUBLE_EQ(c.x1, 240.0);
    EXPECT_DOUBLE_EQ(c.y0, 150.0);
    EXPECT_DOUBLE_EQ(c.y1, 230.0);
}

TEST(SegurancaCurvas, InteriorDaFolhaSoOndeAMascaraEOpaca) {
    // A 20 × 10 mask, opaque in x 5..14 and just under the threshold in column 15;
    // a logo panel over x 12..13 of the two top rows.
    Imagem mascara(20, 10, Canais::Cinza, true);
    for (int y = 0; y < 10; ++y) {
        for (int x = 5; x < 15; ++x) mascara.pixel(x, y)[0] = 255;
        mascara.pixel(15, y)[0] = LIMIAR_OPACO_MASCARA - 1;
    }
    const InteriorDaFolha interior(mascara, PixelRect{0, 0, 20, 10}, PixelRect{12, 0, 2, 2});
    struct Caso {
        const char* nome;
        Retangulo r;
        bool esperado;
    };
    const Caso casos[] = {
        {"dentro", {6, 3, 11.5, 9}, true},
        {"arredondada para a coluna 15", {6, 3, 15.2, 9}, false},
        {"fora da máscara", {3, 3, 8, 9}, false},
        {"sob o painel do logo", {10, 1, 13, 4}, false},
        {"ao lado do painel", {6, 0, 12, 4}, true},
        {"além da borda", {6, 3, 11, 10.5}, false},
        {"vazio", {8, 4, 8, 4}, false},
    };
    for (const Caso& caso : casos) EXPECT_EQ(interior.contem(caso.r), caso.esperado) << caso.nome;
    // Bounds that do not hold the rectangle hold nothing of it.
    EXPECT_FALSE(InteriorDaFolha(mascara, PixelRect{0, 0, 10, 10}).contem({6, 3, 11.5, 9}));
}

TEST(SegurancaCurvas, RecorteDesliza_ParaACabecaCaberNaFolha) {
    // One leaf, a landscape photograph much wider than the slot: the slot's focus
    // would leave the head (near the photograph's right edge) out; the crop slides
    // until the whole head lies inside the leaf's opaque part, and no further.
    const CurveLayout layout = layout_orbita(400, 283, 1);
    const CurveSlot& slot = layout.slots[0];
    const Imagem mascara = render_mask(slot, 400, 283);
    const InteriorDaFolha interior(mascara, slot.bounds);
    const Imagem foto = uniforme(600, 300, 100);
    const std::vector<Retangulo> cabeca = cabecas_do_grupo({FaceBox(0.82, 0.3, 0.06, 0.12, 1.0)});
    const QuadroFolha quadro = enquadrar_na_folha(foto, cabeca, slot, interior);
    EXPECT_TRUE(quadro.cabecas_inteiras);
    EXPECT_TRUE(interior.contem(projetar(cabeca[0], quadro.recorte, slot.bounds)));
    EXPECT_GT(quadro.recorte.x(), 0.5);
    // Without faces the crop is the one centred on the slot's focus.
    const QuadroFolha livre = enquadrar_na_folha(foto, {}, slot, interior);
    EXPECT_TRUE(livre.cabecas_inteiras);
    EXPECT_NEAR(livre.recorte.x() + livre.recorte.width() / 2, 0.46, 1e-9);
    // A head taller than the leaf can hold is not whole at any position.
    const QuadroFolha grande =
        enquadrar_na_folha(uniforme(200, 300, 100),
                           cabecas_do_grupo({FaceBox(0.1, 0.2, 0.8, 0.5, 1.0)}), slot, interior);
    EXPECT_FALSE(grande.cabecas_inteiras);
}

TEST(SegurancaCurvas, FolhaMenorNoMeioDosLimites) {
    const CurveLayout layout = layout_orbita(400, 283, 6);
    const CurveSlot& slot = layout.slots[0];
    const CurveSlot estreita = folha_menor(slot, 0.5, true, 400, 283);
    EXPECT_EQ(estreita.bounds.height, slot.bounds.height);
    EXPECT_EQ(estreita.bounds.width, arredondar(slot.bounds.width * 0.5));
    EXPECT_NEAR(estreita.bounds.x + estreita.bounds.width / 2.0,
                slot.bounds.x + slot.bounds.width / 2.0, 1.0);
    const CurveSlot baixa = folha_menor(slot, 0.7, false, 400, 283);
    EXPECT_EQ(baixa.bounds.width, slot.bounds.width);
    EXPECT_LT(baixa.bounds.height, slot.bounds.height);
    // The leaf is drawn inside its new bounds, and only there.
    const Imagem mascara = render_mask(estreita, 400, 283);
    const PixelRect& b = estreita.bounds;
    EXPECT_EQ(mascara.pixel(b.x + b.width / 2, b.y + b.height / 2)[0], 255);
    EXPECT_EQ(mascara.pixel(b.x - 2, b.y + b.height / 2)[0], 0);
    EXPECT_EQ(mascara.pixel(b.right() + 1, b.y + b.height / 2)[0], 0);
}

// ---- composition ----

TEST(CapaCurvas, OrdemDeColocacao) {
    // Nine photographs of equal size, qualities rising with their position.
    Acervo acervo;
    for (int i = 0; i < 9; ++i) acervo.adicionar("p" + std::to_string(i), uniforme(48, 32, 0));
    auto fotos = [&](bool com_metadados, bool manual) {
        std::vector<CoverPhoto> itens = acervo.itens;
        for (int i = 0; i < 9; ++i) {
            if (com_metadados) itens[i].quality = 0.1 * i;
            itens[i].manual_order = manual;
        }
        return itens;
    };
    const std::vector<std::string> em_ordem{"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"};
    const std::vector<std::string> slots_esperados{
        "upper_left", "upper_center",      "upper_right",        "side_left",  "side_right",
        "lower_left", "lower_center_left", "lower_center_right", "lower_right"};
    const CurveLayout layout = layout_orbita(400, 283, 9);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(layout.slots[i].id, slots_esperados[i]);

    // Manual order places them as given although the best quality is last.
    const Capa manual = gerar_curvas_editoriais(fotos(true, true), 400, 283, paleta(),
                                                IDENTIDADE_VAZIA, 7, sem_rostos);
    EXPECT_EQ(manual.used_photo_ids, em_ordem);
    // The one-shot path (no metadata): equal orientation leaves the earliest photograph.
    // Scoring frames all 45 pairs of slot and photograph, but searches faces once
    // per photograph.
    int buscas = 0;
    const FaceDetector contando = [&](const Imagem&) {
        ++buscas;
        return std::vector<FaceBox>{};
    };
    const Capa sem_metadados = gerar_curvas_editoriais(fotos(false, false), 400, 283, paleta(),
                                                       IDENTIDADE_VAZIA, 7, contando);
    EXPECT_EQ(sem_metadados.used_photo_ids, em_ordem);
    EXPECT_EQ(buscas, 9);
    // Manual order needs every item: with one not fixed, scoring takes the best first.
    auto misto = fotos(true, true);
    misto[4].manual_order = false;
    const Capa pontuada =
        gerar_curvas_editoriais(misto, 400, 283, paleta(), IDENTIDADE_VAZIA, 7, sem_rostos);
    EXPECT_EQ(pontuada.used_photo_ids.front(), "p8");

    EXPECT_EQ(manual.ancora, 0.34);
    EXPECT_TRUE(manual.identity_embedded);
    EXPECT_EQ(manual.imagem.largura(), 400);
    EXPECT_EQ(manual.imagem.altura(), 283);
    EXPECT_EQ(codigos(manual.warnings), std::vector<std::string>{"logo_ausente"});
}

TEST(CapaCurvas, RetratoVenceNoHeroLeftEFotoEntraPelaMascara) {
    Acervo acervo;
    acervo.adicionar("paisagem", uniforme(300, 200, 40));
    acervo.adicionar("retrato", uniforme(200, 300, 220));
    const Capa capa = gerar_curvas_editoriais(acervo.itens, 400, 283, paleta("#000000"),
                                              IDENTIDADE_VAZIA, 0, sem_rostos);
    EXPECT_EQ(capa.used_photo_ids, (std::vector<std::string>{"retrato", "paisagem"}));

    // The portrait shows inside its leaf, the background outside the leaf's corner.
    const PixelRect b = layout_orbita(400, 283, 2).slots[0].bounds;
    EXPECT_EQ(capa.imagem.pixel(b.x + b.width / 2, b.y + b.height / 2)[0], 220);
    EXPECT_EQ(capa.imagem.pixel(b.x + 1, b.y + 1)[0], 0);
    EXPECT_EQ(capa.imagem.pixel(b.x + b.width / 2, b.bottom() + 2)[0], 0);
}

TEST(CapaCurvas, CabecaNaBordaDaFolhaCedeAoProximoInteiro) {
    // Two slots of equal size; photographs of exactly the slot's ratio. Photo A
    // (better) has its head in the very corner of its frame, which every leaf cuts
    // away and no crop can bring inward; photo B has a face in the middle.
    const CurveLayout layout = layout_orbita(400, 283, 2);
    const PixelRect b = layout.slots[0].bounds;
    ASSERT_EQ(b.width, layout.slots[1].bounds.width);
    ASSERT_EQ(b.height, layout.slots[1].bounds.height);

    const FaceDetector detector = por_valor({
        {200, {FaceBox(0.0, 0.02, 0.12, 0.08, 1.0)}},
        {100, {FaceBox(0.45, 0.4, 0.1, 0.1, 1.0)}},
    });
    Acervo acervo;
    acervo.adicionar("a", uniforme(b.width, b.height, 200)).quality = 0.9;
    acervo.adicionar("b", uniforme(b.width, b.height, 100)).quality = 0.1;
    std::vector<CoverPhoto>& itens = acervo.itens;
    itens[0].codigo = "IMG_A";

    const Capa capa =
        gerar_curvas_editoriais(itens, 400, 283, paleta(), IDENTIDADE_VAZIA, 3, detector);
    // hero_left takes B, whole; hero_right has only A left, places it and names it.
    EXPECT_EQ(capa.used_photo_ids, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(codigos(capa.warnings),
              (std::vector<std::string>{"rosto_em_area_de_risco", "logo_ausente"}));
    EXPECT_EQ(capa.warnings[0].message,
              "A cabeça de uma pessoa em IMG_A não coube inteira na capa; troque a foto ou "
              "revise a capa.");

    // Under manual order the photograph is placed as given, with the warning.
    itens[0].manual_order = itens[1].manual_order = true;
    const Capa manual =
        gerar_curvas_editoriais(itens, 400, 283, paleta(), IDENTIDADE_VAZIA, 3, detector);
    EXPECT_EQ(manual.used_photo_ids, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(codigos(manual.warnings),
              (std::vector<std::string>{"rosto_em_area_de_risco", "logo_ausente"}));
}

TEST(CapaCurvas, FolhaMostraMenorORetratoQueNaoCabe) {
    // Six photographs in manual order; the first, a portrait whose head is half its
    // height, goes to the wide upper_left leaf, which crops it to a band of 29 % of
    // its height: the leaf is drawn narrower, the head whole, and nothing is said.
    const CurveLayout layout = layout_orbita(400, 283, 6);
    Acervo acervo;
    acervo.adicionar("retrato", uniforme(200, 300, 230));
    for (int i = 1; i < 6; ++i) acervo.adicionar("p" + std::to_string(i), uniforme(300, 200, 60));
    for (CoverPhoto& f : acervo.itens) f.manual_order = true;
    const FaceDetector detector = por_valor({{230, {FaceBox(0.3, 0.3, 0.4, 0.28, 1.0)}}});
    const Capa capa = gerar_curvas_editoriais(acervo.itens, 400, 283, paleta("#000000"),
                                              IDENTIDADE_VAZIA, 0, detector);
    EXPECT_EQ(codigos(capa.warnings), std::vector<std::string>{"logo_ausente"});
    const PixelRect b = layout.slots[0].bounds;
    const int meio = b.y + b.height / 2;
    EXPECT_EQ(capa.imagem.pixel(b.x + b.width / 2, meio)[0], 230);
    // the full leaf would show the photograph here; the narrower one leaves background
    EXPECT_EQ(capa.imagem.pixel(b.x + b.width / 10, meio)[0], 0);
}

TEST(CapaCurvas, CabecaSobOLogoSoContaComLogoUtilizavel) {
    teste::PastaTemporaria pasta;
    const std::string logo = (pasta / "logo.png").string();
    {
        const Bytes png = codificar_png(uniforme(40, 20, 30));
        std::ofstream(logo, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
    }
    // A photo of the slot's ratio with a thin head at the top of the leaf: inside
    // the full crop's leaf, and under the logo's panel, which a closer crop avoids.
    const CurveLayout layout = layout_orbita(400, 283, 1);
    const CurveSlot& slot = layout.slots[0];
    const Imagem mascara = render_mask(slot, 400, 283);
    const Imagem foto = uniforme(slot.bounds.width, slot.bounds.height, 90);
    const std::vector<Retangulo> cabeca = cabecas_do_grupo({FaceBox(0.5, 0.09, 0.12, 0.012, 1.0)});
    const PixelRect painel = painel_do_logo(layout.logo_rect, escala_capa(400, 283));
    const QuadroFolha livre =
        enquadrar_na_folha(foto, cabeca, slot, InteriorDaFolha(mascara, slot.bounds));
    ASSERT_TRUE(livre.cabecas_inteiras);
    ASSERT_EQ(livre.recorte, CropRect(0, 0, 1, 1));
    const Retangulo sob = projetar(cabeca[0], livre.recorte, slot.bounds);
    ASSERT_LT(sob.y0, painel.bottom());
    ASSERT_LT(sob.x0, painel.right());
    const QuadroFolha fora =
        enquadrar_na_folha(foto, cabeca, slot, InteriorDaFolha(mascara, slot.bounds, painel));
    EXPECT_TRUE(fora.cabecas_inteiras);
    EXPECT_LT(fora.recorte.width(), 1.0);
    const Retangulo c = projetar(cabeca[0], fora.recorte, slot.bounds);
    EXPECT_TRUE(c.y0 >= painel.bottom() || c.x0 >= painel.right()) << c.x0 << " " << c.y0;
}

TEST(CapaCurvas, ErrosAntesDeEnquadrar) {
    int chamadas = 0;
    const FaceDetector contador = [&](const Imagem&) {
        ++chamadas;
        return std::vector<FaceBox>{};
    };
    auto mensagem = [&](const std::vector<CoverPhoto>& itens) -> std::string {
        try {
            gerar_curvas_editoriais(itens, 400, 283, paleta(), IDENTIDADE_VAZIA, 0, contador);
        } catch (const Erro& e) {
            EXPECT_EQ(e.codigo(), CodigoErro::valor_invalido);
            return e.what();
        }
        return "";
    };
    Acervo repetidas;
    for (const char* id : {"x.jpg", "y.jpg", "x.jpg"}) repetidas.adicionar(id, uniforme(30, 20, 1));
    EXPECT_EQ(mensagem(repetidas.itens),
              "A capa curva exige identificadores únicos para todas as fotos.");

    const std::string contagem = "A órbita exige dimensões positivas e de 1 a 9 fotografias.";
    EXPECT_EQ(mensagem({}), contagem);
    Acervo dez;
    for (int i = 0; i < 10; ++i) dez.adicionar(std::to_string(i), uniforme(30, 20, 1));
    EXPECT_EQ(mensagem(dez.itens), contagem);
    EXPECT_EQ(chamadas, 0);
}

TEST(CapaCurvas, TextoQueNaoCabeDescartaACapa) {
    Acervo acervo;
    acervo.adicionar("a", uniforme(30, 20, 1));
    const IdentityData longa{
        .title = std::string(400, 'M'), .studio = "", .site = "", .logo_path = ""};
    EXPECT_ERRO(gerar_curvas_editoriais(acervo.itens, 400, 283, paleta(), longa, 0, sem_rostos),
                CodigoErro::texto_nao_cabe);
}

TEST(CapaCurvas, AstronautaComDetectorReal) {
    const std::string caminho = (teste::pasta_testes() / "capas/fixtures/astronaut.jpg").string();
    Imagem astronauta = decodificar_arquivo(caminho).imagem;
    ASSERT_FALSE(detect_faces(astronauta).empty());

    Acervo acervo;
    acervo.adicionar("astronaut.jpg", std::move(astronauta));
    acervo.adicionar("plana.jpg", uniforme(300, 200, 128));
    const IdentityData identidade{
        .title = "Ensaio", .studio = "Estúdio", .site = "orvela.com.br", .logo_path = ""};
    const Capa capa =
        gerar(EstiloCapa::curvas_editoriais, acervo.itens, 800, 566, paleta(), identidade, 11);
    EXPECT_EQ(capa.used_photo_ids.size(), 2u);
    EXPECT_TRUE(capa.warnings.empty());  // the studio's name stands in for the logo
    EXPECT_EQ(capa.imagem.largura(), 800);
    EXPECT_EQ(capa.imagem.canais(), Canais::RGB);
}

}  // namespace
}  // namespace orvela
