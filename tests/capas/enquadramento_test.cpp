#include "orvela/capas/enquadramento.hpp"
#include "orvela/capas/enquadramento_interno.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <thread>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/reamostragem.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/capas/capa_classica.hpp"
#include "orvela/fotos/imagens.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"
#include "tests/capas/apoio_capas.hpp"

namespace orvela {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

std::string mensagem(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        EXPECT_EQ(e.codigo(), CodigoErro::valor_invalido);
        return e.what();
    }
    return "";
}

Imagem cinza_uniforme(int largura, int altura, std::uint8_t valor = 128) {
    Imagem imagem(largura, altura, Canais::RGB);
    std::memset(imagem.dados(), valor, imagem.tamanho_bytes());
    return imagem;
}

// A detector that reports fixed faces.
FaceDetector fixo(std::vector<FaceBox> rostos) {
    return [rostos](const Imagem&) { return rostos; };
}

Imagem astronauta() {
    return decodificar_arquivo((teste::pasta_testes() / "capas/fixtures/astronaut.jpg").string())
        .imagem;
}

TEST(FaceBox, ValidacaoNaOrdemEPixels) {
    const std::string finitas = "O rosto deve usar coordenadas normalizadas finitas.";
    const std::string intervalo = "O rosto deve usar coordenadas normalizadas entre 0 e 1.";
    const std::string dentro = "O rosto deve permanecer dentro da imagem normalizada.";
    const std::string confianca = "A confiança do rosto deve estar normalizada entre 0 e 1.";
    struct Caso {
        double x, y, w, h, c;
        const std::string& esperado;
    };
    const Caso casos[] = {
        {NaN, -1, 0.1, 0.1, 2.0, finitas},  // finiteness is checked before the sign
        {0.1, 0.1, INF, 0.1, 1.0, finitas},       {-0.1, 0.1, 0.1, 0.1, NaN, intervalo},
        {0.1, 0.1, 0.1, -0.01, 1.0, intervalo},   {0.95, 0.1, 0.1, 0.1, 1.0, dentro},
        {0.1, 0.5, 0.1, 0.5 + 1e-8, 1.0, dentro}, {0.1, 0.1, 0.1, 0.1, NaN, confianca},
        {0.1, 0.1, 0.1, 0.1, 1.01, confianca},    {0.1, 0.1, 0.1, 0.1, -0.01, confianca},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(mensagem([&] { FaceBox(c.x, c.y, c.w, c.h, c.c); }), c.esperado);
    // within the slack, and the boundary confidences
    EXPECT_NO_THROW(FaceBox(0.5, 0.5, 0.5 + 1e-10, 0.5, 0.0));
    EXPECT_NO_THROW(FaceBox(0, 0, 1, 1, 1.0));

    EXPECT_EQ(mensagem([] { CropRect(0.5, 0, 0.6, 1); }),
              "O recorte deve permanecer dentro da imagem normalizada.");
    EXPECT_EQ(mensagem([] { CropRect(0, NaN, 1, 1); }),
              "O recorte deve usar coordenadas normalizadas finitas.");

    const FaceBox f = FaceBox::from_pixels({100, 50, 40, 20}, {400, 200}, 0.8);
    EXPECT_EQ(f, FaceBox(0.25, 0.25, 0.1, 0.1, 0.8));
    EXPECT_DOUBLE_EQ(f.center().first, 0.3);
    EXPECT_DOUBLE_EQ(f.center().second, 0.3);
}

TEST(CentroVisual, UniformeVaiAoCentroEContrasteAtrai) {
    const auto [ux, uy] = centro_visual(cinza_uniforme(100, 60));
    EXPECT_DOUBLE_EQ(ux, 11.5 / 24);
    EXPECT_DOUBLE_EQ(uy, 11.5 / 24);

    // One bright 10 × 10 block on black, exactly cell (column 15, row 7) of the grid.
    Imagem imagem = cinza_uniforme(240, 240, 0);
    for (int y = 70; y < 80; ++y)
        for (int x = 150; x < 160; ++x) std::memset(imagem.pixel(x, y), 255, 3);
    const auto [bx, by] = centro_visual(imagem);
    EXPECT_DOUBLE_EQ(bx, 15.5 / 24);
    EXPECT_DOUBLE_EQ(by, 7.5 / 24);
}

// A 2:1 image framed into a square: crops of width 0.5 slide horizontally.
struct Enquadrar {
    Imagem imagem = cinza_uniforme(400, 200);
    FrameResult operator()(std::vector<FaceBox> rostos,
                           std::optional<std::pair<double, double>> foco) const {
        return frame_for_mask(imagem, {100, 100}, foco, fixo(std::move(rostos)));
    }
};

TEST(FrameForMask, RecorteSemRostosSegueOFoco) {
    // The same ratio as the target keeps the whole photograph whatever the focus.
    const Imagem mesma = cinza_uniforme(300, 200);
    for (auto foco : {std::pair{0.0, 0.0}, {1.0, 1.0}, {0.3, 0.9}}) {
        const FrameResult r = frame_for_mask(mesma, {150, 100}, foco, fixo({}));
        EXPECT_EQ(r.crop, CropRect(0, 0, 1, 1));
        EXPECT_EQ(r.image.largura(), 150);
        EXPECT_EQ(r.image.altura(), 100);
    }

    const Enquadrar enquadrar;
    struct Caso {
        std::pair<double, double> foco;
        double x;
    };
    const Caso casos[] = {{{0.5, 0.5}, 0.25},
                          {{0.3, 0.1}, 0.05},
                          {{0.9, 0.5}, 0.5},
                          {{2.0, -1.0}, 0.5},
                          {{-3.0, 9.0}, 0.0}};
    for (const Caso& c : casos) {
        const FrameResult r = enquadrar({}, c.foco);
        EXPECT_NEAR(r.crop.x(), c.x, 1e-12) << c.foco.first;
        EXPECT_EQ(r.crop.y(), 0.0);
        EXPECT_EQ(r.crop.width(), 0.5);
        EXPECT_EQ(r.crop.height(), 1.0);
        EXPECT_EQ(r.faces_protected, 0);
        EXPECT_TRUE(r.safe);
    }
}

TEST(FrameForMask, FocoAusenteOuNaoFinitoUsaOCentroVisual) {
    // A bright block in cell column 15, row 7: visual centre (15.5/24, 7.5/24).
    Imagem imagem = cinza_uniforme(480, 240, 0);
    for (int y = 70; y < 80; ++y)
        for (int x = 300; x < 320; ++x) std::memset(imagem.pixel(x, y), 255, 3);
    const double x_visual = 15.5 / 24 - 0.25;
    const auto x_do_recorte = [&](std::optional<std::pair<double, double>> foco) {
        return frame_for_mask(imagem, {50, 50}, foco, fixo({})).crop.x();
    };
    EXPECT_NEAR(x_do_recorte(std::nullopt), x_visual, 1e-12);
    EXPECT_NEAR(x_do_recorte(std::pair{NaN, 0.3}), x_visual, 1e-12);
    EXPECT_NEAR(x_do_recorte(std::pair{-INF, 0.3}), x_visual, 1e-12);
    EXPECT_NEAR(x_do_recorte(std::pair{0.3, NaN}), 0.05, 1e-12);

    // Vertically: a portrait crop of a square picture follows y the same way.
    Imagem quadrada = cinza_uniforme(240, 240, 0);
    for (int y = 70; y < 80; ++y)
        for (int x = 150; x < 160; ++x) std::memset(quadrada.pixel(x, y), 255, 3);
    const FrameResult r = frame_for_mask(quadrada, {200, 100}, std::pair{0.5, NaN}, fixo({}));
    EXPECT_NEAR(r.crop.y(), 7.5 / 24 - 0.25, 1e-12);
    EXPECT_NEAR(r.crop.height(), 0.5, 1e-12);
}

TEST(FrameForMask, RostosConfiantesMovemORecorte) {
    const Enquadrar enquadrar;
    // Ideal crop starts at x = 0 (focus at 0.25); the face sits at 0.8..0.9.
    const auto rosto = [](double c) { return FaceBox(0.8, 0.4, 0.1, 0.2, c); };

    const FrameResult fraco = enquadrar({rosto(0.69)}, std::pair{0.25, 0.5});
    EXPECT_EQ(fraco.crop.x(), 0.0);
    EXPECT_EQ(fraco.face_boxes, std::vector<FaceBox>{rosto(0.69)});
    EXPECT_EQ(fraco.faces_protected, 0);
    EXPECT_TRUE(fraco.safe);

    // At 0.7 it counts: the crop moves just far enough for the 8 % inset.
    const FrameResult forte = enquadrar({rosto(0.7)}, std::pair{0.25, 0.5});
    EXPECT_NEAR(forte.crop.x(), 0.8 + 0.1 - 0.5 + 0.08 * 0.5, 1e-12);
    EXPECT_EQ(forte.faces_protected, 1);
    EXPECT_TRUE(forte.safe);

    // Two faces too far apart for one crop: the one reachable nearer the ideal wins.
    const FaceBox esquerda(0.1, 0.4, 0.1, 0.2, 1.0), direita(0.8, 0.4, 0.1, 0.2, 0.9);
    const FrameResult dois = enquadrar({esquerda, direita}, std::pair{0.6, 0.5});
    EXPECT_NEAR(dois.crop.x(), 0.44, 1e-12);
    EXPECT_EQ(dois.face_boxes, (std::vector<FaceBox>{esquerda, direita}));
    EXPECT_EQ(dois.faces_protected, 1);
    EXPECT_FALSE(dois.safe);
    // An ideal origin that already protects a face is kept.
    const FrameResult dois_esq = enquadrar({esquerda, direita}, std::pair{0.3, 0.5});
    EXPECT_NEAR(dois_esq.crop.x(), 0.05, 1e-12);
    EXPECT_EQ(dois_esq.faces_protected, 1);

    // A face wider than the crop minus its insets is never protected; the crop stays put.
    const FrameResult grande = enquadrar({FaceBox(0.3, 0.2, 0.45, 0.5, 1.0)}, std::pair{0.5, 0.5});
    EXPECT_NEAR(grande.crop.x(), 0.25, 1e-12);
    EXPECT_EQ(grande.faces_protected, 0);
    EXPECT_FALSE(grande.safe);
}

TEST(FrameForMask, RecorteFracionarioRenderizadoNoTamanhoAlvo) {
    // Left half black, right half white; a square crop centred on the boundary.
    Imagem imagem = cinza_uniforme(400, 100, 0);
    for (int y = 0; y < 100; ++y) std::memset(imagem.pixel(200, y), 255, 200 * 3);
    const FrameResult r = frame_for_mask(imagem, {100, 100}, std::pair{0.5, 0.5}, fixo({}));
    ASSERT_EQ(r.image.largura(), 100);
    ASSERT_EQ(r.image.altura(), 100);
    EXPECT_EQ(r.image.canais(), Canais::RGB);
    for (int y : {0, 50, 99}) {
        EXPECT_EQ(r.image.pixel(45, y)[0], 0);
        EXPECT_EQ(r.image.pixel(54, y)[0], 255);
    }
    // A crop whose edges fall between source pixels (0.3 px here) is still mapped exactly:
    // the edge moves with it.
    const FrameResult f = frame_for_mask(imagem, {100, 100}, std::pair{0.50075, 0.5}, fixo({}));
    EXPECT_NEAR(f.crop.x() * 400, 150.3, 1e-9);
    EXPECT_EQ(f.image.pixel(44, 50)[0], 0);
    EXPECT_EQ(f.image.pixel(54, 50)[0], 255);
    EXPECT_EQ(f.image.pixel(99, 0)[0], 255);
}

TEST(FrameForMask, EntradasInvalidas) {
    const Imagem imagem = cinza_uniforme(40, 20);
    const std::string tamanho =
        "O tamanho alvo deve conter largura e altura inteiras maiores que zero.";
    for (auto alvo : {std::pair{0, 20}, {20, 0}, {-1, 5}})
        EXPECT_EQ(mensagem([&] { frame_for_mask(imagem, alvo, std::nullopt, fixo({})); }), tamanho);
    EXPECT_EQ(mensagem([&] {
                  frame_for_mask(imagem, {10, 10}, std::nullopt, FaceDetector());
              }),
              "O detector deve retornar caixas de rosto normalizadas válidas.");
    EXPECT_FALSE(mensagem([] {
                     frame_for_mask(Imagem(), {10, 10}, std::nullopt, fixo({}));
                 }).empty());
    EXPECT_FALSE(mensagem([] { detect_faces(Imagem()); }).empty());
    // The detector is not consulted for an empty image.
    bool chamado = false;
    const FaceDetector espiao = [&](const Imagem&) {
        chamado = true;
        return std::vector<FaceBox>{};
    };
    EXPECT_ERRO(frame_for_mask(Imagem(), {10, 10}, std::nullopt, espiao),
                CodigoErro::valor_invalido);
    EXPECT_FALSE(chamado);
}

TEST(DetectFaces, CascadeInstalado) {
    const std::filesystem::path caminho = cascade_path();
    EXPECT_EQ(caminho.filename(), "haarcascade_frontalface_default.xml");
    EXPECT_TRUE(std::filesystem::is_regular_file(caminho)) << caminho;
}

TEST(DetectFaces, CascadeAusenteOuInvalido) {
    const Imagem imagem = cinza_uniforme(64, 64);
    const auto erro = [&](const std::string& caminho) -> std::string {
        try {
            detect_faces_com(imagem, caminho);
        } catch (const Erro& e) {
            EXPECT_EQ(e.codigo(), CodigoErro::recurso_ausente);
            return e.what();
        }
        return "";
    };
    teste::PastaTemporaria pasta;
    const std::string ausente = (pasta / "nada.xml").string();
    EXPECT_EQ(erro(ausente),
              "O cascade Haar local não foi encontrado ou não pôde ser carregado: " + ausente);
    const std::string lixo = (pasta / "lixo.xml").string();
    { std::ofstream(lixo) << "<?xml version=\"1.0\"?><opencv_storage><x>1</x></opencv_storage>"; }
    EXPECT_TRUE(erro(lixo).starts_with("O cascade Haar local não foi encontrado")) << erro(lixo);
    EXPECT_TRUE(erro(lixo).ends_with(lixo));
}

TEST(DetectFaces, UmRostoNaFotografia) {
    const Imagem foto = astronauta();
    const std::vector<FaceBox> rostos = detect_faces(foto);
    ASSERT_EQ(rostos.size(), 1u);
    const FaceBox& r = rostos[0];
    EXPECT_EQ(r.confidence(), 1.0);
    EXPECT_NEAR(r.center().first, 0.44, 0.05);
    EXPECT_NEAR(r.center().second, 0.22, 0.05);
    EXPECT_GT(r.width(), 0.1);
    // Grey and RGBA pictures are accepted too.
    EXPECT_EQ(detect_faces(converter(foto, Canais::Cinza)).size(), 1u);
    EXPECT_EQ(detect_faces(converter(foto, Canais::RGBA)).size(), 1u);
    // Nothing in a flat picture or below the 40-pixel minimum.
    EXPECT_TRUE(detect_faces(cinza_uniforme(200, 200)).empty());
    EXPECT_TRUE(detect_faces(cinza_uniforme(30, 30)).empty());
}

TEST(DetectFaces, OrdenadosPorPosicao) {
    // Two copies of the face: the right one higher up, so the reading order of the
    // detector (by rows) and the order by x differ.
    const Imagem foto = astronauta();
    Imagem dupla = cinza_uniforme(1024, 700, 0);
    for (int y = 0; y < 512; ++y) {
        std::memcpy(dupla.pixel(0, y + 188), foto.pixel(0, y), 512 * 3);
        std::memcpy(dupla.pixel(512, y), foto.pixel(0, y), 512 * 3);
    }
    const std::vector<FaceBox> rostos = detect_faces(dupla);
    ASSERT_EQ(rostos.size(), 2u);
    EXPECT_LT(rostos[0].x(), 0.5);
    EXPECT_GT(rostos[1].x(), 0.5);
    EXPECT_GT(rostos[0].y(), rostos[1].y());
}

TEST(DetectFaces, ImagemReduzidaEnquadraComoAInteira) {
    // The covers search faces on the photograph decoded reduced to the search size.
    // For every sample photograph that is the very picture the whole decode gives,
    // so its faces, and the classic crop they steer, are those found before on the
    // whole picture. (The cascade is not stable across scales: searching these
    // photographs smaller moves some classic crops by many pixels.)
    const auto alvo = classic_photo_target(1754, 1240);
    int fotos = 0;
    for (const Foto& foto : listar_fotos(teste::pasta_amostras().string())) {
        SCOPED_TRACE(foto.rotulo);
        ++fotos;
        const Imagem inteira = abrir(foto);
        const Imagem reduzida = abrir_reduzida(foto, LADO_DETECCAO_ROSTOS);
        ASSERT_EQ(reduzida.largura(), inteira.largura());
        ASSERT_EQ(reduzida.altura(), inteira.altura());
        EXPECT_EQ(std::memcmp(reduzida.dados(), inteira.dados(), inteira.tamanho_bytes()), 0);
    }
    EXPECT_EQ(fotos, 14);

    // A portrait whose face steers the crop: the whole-picture search and the
    // covers' search give the same box at both ends of the zoom.
    const Foto retrato{(teste::pasta_amostras() / "IMG_0001.JPG").string(), "IMG_0001"};
    const Imagem inteira = abrir(retrato);
    const std::vector<FaceBox> antes = detect_faces_com(inteira, cascade_path(), 0);
    const std::vector<FaceBox> agora = detect_faces(abrir_reduzida(retrato, LADO_DETECCAO_ROSTOS));
    ASSERT_FALSE(antes.empty());
    EXPECT_EQ(agora, antes);
    for (double zoom : {1.0, 2.5}) {
        const ClassicCrop pedido{.focus_x = 0.5, .focus_y = 0.5, .zoom = zoom};
        const std::pair<int, int> tamanho{inteira.largura(), inteira.altura()};
        EXPECT_EQ(resolve_classic_crop_box(tamanho, alvo, pedido, antes),
                  resolve_classic_crop_box(tamanho, alvo, pedido, agora));
    }
}

TEST(DetectFaces, FotoGrandeProcuradaReduzida) {
    // A camera-size picture is searched at LADO_DETECCAO_ROSTOS: the face is found,
    // in normalized coordinates, where it is on the small picture.
    const Imagem foto = astronauta();
    const Imagem grande = reamostrar(foto, 2400, 2400, Filtro::Bicubico);
    const std::vector<FaceBox> pequenos = detect_faces(foto);
    const std::vector<FaceBox> grandes = detect_faces(grande);
    ASSERT_EQ(pequenos.size(), 1u);
    const auto [cx, cy] = pequenos[0].center();
    EXPECT_TRUE(std::any_of(grandes.begin(), grandes.end(), [&](const FaceBox& f) {
        return std::abs(f.center().first - cx) < 0.02 && std::abs(f.center().second - cy) < 0.02 &&
               std::abs(f.width() - pequenos[0].width()) < 0.03;
    }));
}

TEST(DetectFaces, VariasThreadsAoMesmoTempo) {
    // One set of classifiers kept by the caller's caches, used from several threads
    // at once.
    const Imagem foto = astronauta();
    const std::vector<FaceBox> esperado = detect_faces(foto);
    ASSERT_EQ(esperado.size(), 1u);
    ClassificadoresRosto classificadores{LIMITE_CLASSIFICADORES};
    std::vector<std::vector<FaceBox>> achados(4);
    std::vector<std::thread> threads;
    for (auto& saida : achados)
        threads.emplace_back([&foto, &saida, &classificadores] {
            for (int i = 0; i < 3; ++i) saida = detectar_rostos(foto, &classificadores);
        });
    for (auto& t : threads) t.join();
    for (const auto& saida : achados) EXPECT_EQ(saida, esperado);
    // the frontal cascade and its second opinion, kept; a later search reads neither
    // (threads that started together may each have read them once)
    EXPECT_EQ(classificadores.estatisticas().entradas, 2u);
    const auto guardados = classificadores.estatisticas().guardados;
    EXPECT_EQ(detectar_rostos(foto, &classificadores), esperado);
    EXPECT_EQ(classificadores.estatisticas().guardados, guardados);
}

TEST(RostosComIndicios, QuaisAchadosContam) {
    // Finds on a 640 × 427 picture: (x, y, side), the cascade's hits, the second
    // cascade's where it agrees.
    const auto achado = [](int x, int y, int lado, int vizinhos,
                           std::optional<int> confirmacao = std::nullopt) {
        return IndicioRosto{{x, y, lado, lado}, vizinhos, confirmacao};
    };
    struct Caso {
        const char* nome;
        std::vector<IndicioRosto> indicios;
        std::vector<PixelRect> rostos;
    };
    const Caso casos[] = {
        {"poucos acertos, sem confirmação", {achado(100, 100, 60, 6)}, {}},
        {"poucos acertos confirmados", {achado(100, 100, 60, 8, 9)}, {{100, 100, 60, 60}}},
        {"confirmação fraca dos dois", {achado(100, 100, 60, 7, 4)}, {}},
        {"muitos acertos sozinhos", {achado(100, 100, 60, 25)}, {{100, 100, 60, 60}}},
        {"o retrato: grande, no meio e no alto", {achado(250, 60, 140, 13)}, {{250, 60, 140, 140}}},
        {"grande e fraco, fora do meio", {achado(420, 60, 140, 13)}, {}},
        // the astronaut: the face cut by the top edge gathers fewer hits
        // than a pattern on the suit, far below; the face stays, the pattern goes
        {"pequeno e forte longe do rosto grande",
         {achado(217, -28, 126, 4, 54), achado(560, 350, 52, 25)},
         {{217, -28, 126, 126}}},
        {"pequeno e forte ao lado do rosto: uma criança",
         {achado(200, 100, 120, 40, 30), achado(360, 150, 55, 22)},
         {{200, 100, 120, 120}, {360, 150, 55, 55}}},
        {"grupo: um quarto da largura fica, menos sai",
         {achado(50, 50, 100, 40, 30), achado(400, 60, 30, 20, 12), achado(300, 300, 20, 30, 20)},
         {{50, 50, 100, 100}, {400, 60, 30, 30}}},
        {"o mesmo rosto duas vezes: o de mais indícios",
         {achado(100, 100, 80, 10, 8), achado(105, 102, 90, 30, 20)},
         {{105, 102, 90, 90}}},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(rostos_com_indicios(caso.indicios, 640, 427), caso.rostos) << caso.nome;
}

TEST(DetectFaces, CabecaAltaEAsAmostras) {
    // The astronaut with her face cut by the top edge of a 3:2 frame, with and without
    // grain: the one face is found, at the top, at the covers' size and the dialog's.
    for (const bool ruido : {false, true}) {
        const Imagem foto = teste::cabeca_alta(ruido);
        for (const int lado : {LADO_ROSTOS_CAPA, LADO_DETECCAO_ROSTOS}) {
            SCOPED_TRACE(std::to_string(ruido) + " " + std::to_string(lado));
            const std::vector<FaceBox> rostos = rostos_para_capa(foto, lado);
            ASSERT_EQ(rostos.size(), 1u);
            EXPECT_LT(rostos[0].y(), 0.01);
            EXPECT_NEAR(rostos[0].center().first, 0.44, 0.03);
            EXPECT_NEAR(rostos[0].width(), 0.19, 0.02);
        }
    }
    // Each sample photograph: the faces a person sees (the camera operator in
    // profile), and nothing on the others.
    const std::map<std::string, std::size_t> com_rostos{
        {"IMG_0001", 1}, {"IMG_0007", 1}, {"IMG_0008", 1}, {"IMG_0014", 1}};
    int fotos = 0;
    for (const Foto& f : listar_fotos(teste::pasta_amostras().string())) {
        SCOPED_TRACE(f.rotulo);
        Imagem foto;
        try {
            foto = abrir(f);
        } catch (const Erro&) {
            continue;  // the sample's unreadable file
        }
        ++fotos;
        const auto it = com_rostos.find(f.rotulo);
        EXPECT_EQ(rostos_para_capa(foto).size(), it == com_rostos.end() ? 0u : it->second);
    }
    EXPECT_EQ(fotos, 14);
}

TEST(FrameForMask, RostoRealProtegidoNumaFatiaEstreita) {
    const Imagem foto = astronauta();
    // A focus at the right edge would cut the face off; the crop slides to keep it.
    const FrameResult r = frame_for_mask(foto, {150, 400}, std::pair{0.9, 0.5});
    ASSERT_EQ(r.face_boxes.size(), 1u);
    EXPECT_EQ(r.faces_protected, 1);
    EXPECT_TRUE(r.safe);
    EXPECT_EQ(r.image.largura(), 150);
    EXPECT_EQ(r.image.altura(), 400);
    const FaceBox& f = r.face_boxes[0];
    const CropRect& c = r.crop;
    const double ix = SAFE_INSET * c.width(), iy = SAFE_INSET * c.height();
    EXPECT_GE(f.x() + 1e-9, c.x() + ix);
    EXPECT_LE(f.x() + f.width(), c.x() + c.width() - ix + 1e-9);
    EXPECT_GE(f.y() + 1e-9, c.y() + iy);
    EXPECT_LE(f.y() + f.height(), c.y() + c.height() - iy + 1e-9);
    EXPECT_LT(c.x() + c.width() / 2, 0.9 - 0.1);  // it did move away from the focus
}

}  // namespace
}  // namespace orvela
