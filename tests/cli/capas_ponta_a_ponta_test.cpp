// Covers as the client sees them, through the built program: faces whole, the
// studio's own logo and name, photobook words, and one title rule on every style.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/capas/capas.hpp"
#include "orvela/capas/enquadramento.hpp"
#include "tests/capas/apoio_capas.hpp"
#include "tests/cli/ponta_a_ponta.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;

namespace {

// A session folder of sample photographs, by name.
fs::path sessao_com(const PastaTemporaria& tmp, const std::string& nome,
                    const std::vector<std::string>& fotos) {
    const fs::path pasta = tmp / nome;
    fs::create_directories(pasta);
    for (const std::string& foto : fotos)
        fs::copy_file(teste::pasta_amostras() / foto, pasta / foto);
    return pasta;
}

Processo rodar(const fs::path& pasta, const fs::path& pdf, const std::string& opcoes,
               const fs::path& cwd) {
    return teste::rodar_orvela(
        citado(pasta) + " -q leve --sobrescrever -o " + citado(pdf) + " " + opcoes, cwd);
}

// The cover page as the reader shows it, at 144 pixels per inch of the page.
Imagem capa_desenhada(const fs::path& pdf) {
    auto documento = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pdf);
    return documento.rasterizar(0, 2.0);
}

std::string texto_sem_espacos(std::string texto) {
    texto.erase(
        std::remove_if(texto.begin(), texto.end(), [](char c) { return c == ' ' || c == '\n'; }),
        texto.end());
    return texto;
}

TEST(CapasPontaAPonta, RostosInteirosEmCelulasLargasEAltas) {
    PastaTemporaria tmp;
    struct Caso {
        std::string nome;
        std::vector<std::string> fotos;
        std::string estilo;
        double folga;  // forehead and chin room the cell can hold, in face heights
    };
    // Portraits of the astronaut (frontal) and the camera operator (in profile) in
    // the mosaic's wide cells, the square astronaut in the curves cover's tall
    // leaf, the camera operator in the classic cover's wide band. A single
    // photograph's mosaic cell is lower than the astronaut's head: the face keeps
    // what room it can.
    const std::vector<Caso> casos{
        {"astronauta, célula larga", {"IMG_0001.JPG", "IMG_0002.JPG"}, "mosaico", 0.2},
        {"cinegrafista, célula larga", {"IMG_0007.JPG", "IMG_0002.JPG"}, "mosaico", 0.2},
        {"astronauta, célula única", {"IMG_0001.JPG"}, "mosaico", 0.08},
        {"astronauta, folha alta", {"IMG_0014.JPG"}, "curvas_editoriais", 0.2},
        {"cinegrafista, faixa larga", {"IMG_0007.JPG"}, "classica", 0.2},
    };
    // On the book's own page: A4 landscape, a square album and a portrait one.
    for (const std::string formato : {"a4-paisagem", "30x30", "20x30"})
        for (const Caso& caso : casos) {
            SCOPED_TRACE(caso.nome + ", " + formato);
            const fs::path pasta = sessao_com(tmp, caso.nome + " " + formato, caso.fotos);
            const fs::path pdf = tmp / (caso.nome + " " + formato + ".pdf");
            const Processo p =
                rodar(pasta, pdf, "--capa " + caso.estilo + " --formato " + formato, tmp.caminho());
            ASSERT_EQ(p.status, 0) << p.erro;
            // A face the cover cut would not be found again; the one found keeps room
            // for forehead and chin inside the page.
            const std::vector<FaceBox> rostos = rostos_para_capa(capa_desenhada(pdf), 1000);
            ASSERT_FALSE(rostos.empty());
            const FaceBox& r = *std::max_element(
                rostos.begin(), rostos.end(), [](const FaceBox& a, const FaceBox& b) {
                    return a.width() * a.height() < b.width() * b.height();
                });
            EXPECT_GT(r.y() - caso.folga * r.height(), 0.0);
            EXPECT_LT(r.y() + (1 + caso.folga) * r.height(), 1.0);
        }
}

TEST(CapasPontaAPonta, LogoMarcaEPalavrasDaCapa) {
    if (!tem_pdftotext()) GTEST_SKIP() << "pdftotext ausente";
    PastaTemporaria tmp;
    const fs::path pasta = sessao_com(tmp, "sessao", {"IMG_0002.JPG", "IMG_0003.JPG"});
    // A blue logo with white lettering across it.
    Imagem logo(300, 100, Canais::RGBA, true);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) {
            std::uint8_t* px = logo.pixel(x, y);
            const bool letra = y > 30 && y < 70 && x > 30 && x < 270 && (x / 20) % 2 == 0;
            // a transparent margin: a logo with no transparency at all is read as drawn on white
            const bool margem = x < 4 || y < 4 || x >= 296 || y >= 96;
            px[0] = letra ? 255 : 30, px[1] = letra ? 255 : 90, px[2] = letra ? 255 : 200,
            px[3] = margem ? 0 : 255;
        }
    gravar(tmp / "azul.png", codificar_png(logo));

    struct Caso {
        std::string nome, opcoes;
        std::vector<std::string> presentes, ausentes;
        bool azul_e_branco = false;
    };
    const std::vector<Caso> casos{
        {"logo azul em capa escura",
         "--fundo '#16161A' --logo " + citado(tmp / "azul.png"),
         {"PROVASDOENSAIO"},
         {},
         true},
        {"nome do estúdio sem logo",
         "--estudio 'Estúdio Lua'",
         {"ESTÚDIOLUA", "Escolhasuasfavoritas"},
         {}},
        {"fotolivro",
         "--modo fotolivro --estudio 'Estúdio Lua'",
         {"ESTÚDIOLUA", "2FOTOS"},
         {"Escolha", "CADAFOTO", "PROVAS"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const fs::path pdf = tmp / "capa.pdf";
        const Processo p = rodar(pasta, pdf, caso.opcoes, tmp.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;
        EXPECT_EQ(sem_avisos_de_resolucao(p.erro).find("aviso:"), std::string::npos) << p.erro;
        const std::string texto = texto_sem_espacos(texto_do_pdf(pdf, tmp.caminho()).value_or(""));
        const std::string capa = texto.substr(0, texto.find('\f'));
        for (const std::string& s : caso.presentes)
            EXPECT_NE(capa.find(s), std::string::npos) << s << "\n" << capa;
        for (const std::string& s : caso.ausentes)
            EXPECT_EQ(capa.find(s), std::string::npos) << s << "\n" << capa;
        if (!caso.azul_e_branco) continue;
        // The logo keeps its blue and its white lettering on the dark cover.
        const Imagem desenhada = capa_desenhada(pdf);
        int azuis = 0, brancos = 0;
        for (int y = desenhada.altura() * 2 / 3; y < desenhada.altura(); ++y)
            for (int x = 0; x < desenhada.largura(); ++x) {
                const std::uint8_t* px = desenhada.pixel(x, y);
                azuis += px[2] > 150 && px[0] < 80;
                brancos += px[0] > 235 && px[1] > 235 && px[2] > 235;
            }
        EXPECT_GT(azuis, 800);
        EXPECT_GT(brancos, 160);
    }
}

TEST(CapasPontaAPonta, UmaRegraDeTituloEmTodoEstilo) {
    if (!tem_pdftotext()) GTEST_SKIP() << "pdftotext ausente";
    PastaTemporaria tmp;
    const fs::path pasta = sessao_com(tmp, "sessao", {"IMG_0002.JPG", "IMG_0003.JPG"});
    const std::string curto = "Ensaio de Ana";
    const std::string medio = "Casamento de Marina Albuquerque e Rafael Nogueira em Itu";
    const std::string longo =
        "Casamento de Marina Albuquerque Figueiredo e Rafael Nogueira Bittencourt na Fazenda Santa "
        "Helena em Itu, São Paulo";
    std::string enorme;
    while (enorme.size() < 400) enorme += "Palavra comprida ";
    for (const std::string estilo : {"mosaico", "classica", "curvas_editoriais"}) {
        for (const std::string& titulo : {curto, medio, longo}) {
            SCOPED_TRACE(estilo + ": " + titulo);
            const fs::path pdf = tmp / "titulo.pdf";
            const Processo p =
                rodar(pasta, pdf, "--capa " + estilo + " -t " + citado(titulo), tmp.caminho());
            // The curves cover's central field holds about 40 characters on two lines.
            if (estilo == "curvas_editoriais" && titulo != curto) {
                EXPECT_EQ(p.status, 1);
                EXPECT_NE(p.erro.find("e esta capa comporta até 4"), std::string::npos) << p.erro;
                continue;
            }
            ASSERT_EQ(p.status, 0) << p.erro;
            // Whole, as searchable text of the cover.
            const std::string texto =
                texto_sem_espacos(texto_do_pdf(pdf, tmp.caminho()).value_or(""));
            EXPECT_NE(texto.substr(0, texto.find('\f')).find(texto_sem_espacos(titulo)),
                      std::string::npos)
                << texto;
        }
        SCOPED_TRACE(estilo + ": longo demais");
        const fs::path pdf = tmp / "recusado.pdf";
        const Processo p =
            rodar(pasta, pdf, "--capa " + estilo + " -t " + citado(enorme), tmp.caminho());
        EXPECT_EQ(p.status, 1);
        // Refused before any photograph is read, with what the cover holds.
        EXPECT_EQ(p.saida.find("Analisando"), std::string::npos) << p.saida;
        EXPECT_NE(
            p.erro.find("O título da capa não cabe: tem " + std::to_string(enorme.size() - 1) +
                        " caracteres, e esta capa comporta até "),
            std::string::npos)
            << p.erro;
        EXPECT_FALSE(fs::exists(pdf));
    }
}

TEST(CapasPontaAPonta, TitulosDaDireitaParaAEsquerdaEEmoji) {
    if (!tem_pdftotext()) GTEST_SKIP() << "pdftotext ausente";
    PastaTemporaria tmp;
    const fs::path pasta = sessao_com(tmp, "sessao", {"IMG_0002.JPG", "IMG_0003.JPG"});
    for (const std::string estilo : {"mosaico", "classica", "curvas_editoriais"}) {
        SCOPED_TRACE(estilo);
        const fs::path pdf = tmp / "titulo.pdf";
        // Arabic, joined and right to left, from a reserve font: no warning, and the
        // words are on the cover as text.
        Processo p =
            rodar(pasta, pdf, "--capa " + estilo + " -t " + citado("حفل زفاف سارة"), tmp.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;
        EXPECT_EQ(sem_avisos_de_resolucao(p.erro).find("aviso:"), std::string::npos) << p.erro;
        std::string texto = texto_do_pdf(pdf, tmp.caminho()).value_or("");
        texto = texto.substr(0, texto.find('\f'));
        EXPECT_NE(texto.find("سارة"), std::string::npos) << texto;
        // A camera emoji no installed font draws is named, the rest of the title stays.
        p = rodar(pasta, pdf, "--capa " + estilo + " -t " + citado("Ensaio 📷 de Ana"),
                  tmp.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;
        EXPECT_NE(p.erro.find("  aviso: Nenhuma fonte instalada desenha “📷” (U+1F4F7)"),
                  std::string::npos)
            << p.erro;
        texto = texto_sem_espacos(texto_do_pdf(pdf, tmp.caminho()).value_or(""));
        EXPECT_NE(texto.substr(0, texto.find('\f')).find("EnsaiodeAna"), std::string::npos)
            << texto;
    }
}

TEST(CapasPontaAPonta, ProvaSemMarcaDaguaAvisaEUmaFotoNoSingular) {
    PastaTemporaria tmp;
    const fs::path pasta = sessao_com(tmp, "sessao", {"IMG_0002.JPG"});
    const fs::path pdf = tmp / "prova.pdf";
    const Processo p = rodar(pasta, pdf, "--opacidade 0", tmp.caminho());
    ASSERT_EQ(p.status, 0) << p.erro;
    EXPECT_NE(p.saida.find("\n1 foto · "), std::string::npos) << p.saida;
    EXPECT_NE(p.erro.find("  aviso: a prova saiu sem marca d'água (opacidade 0).\n"),
              std::string::npos)
        << p.erro;
    if (const auto texto = texto_do_pdf(pdf, tmp.caminho())) {
        const std::string junto = texto_sem_espacos(*texto);
        EXPECT_NE(junto.find("·1FOTO"), std::string::npos) << junto;
        EXPECT_EQ(junto.find("·1FOTOS"), std::string::npos) << junto;
    }
}

TEST(CapasPontaAPonta, CabecaAltaNoMosaico) {
    // The cascade also finds, on the suit, a small pattern that gathers more hits
    // than the face cut by the top edge. The photograph alone fills the whole band,
    // which crops it to 70 % of its height: the window stays at the top, the head on
    // the cover, and nothing is said.
    PastaTemporaria tmp;
    for (const bool ruido : {false, true}) {
        SCOPED_TRACE(ruido ? "com ruído" : "sem ruído");
        const fs::path pasta = sessao_com(tmp, ruido ? "granulada" : "limpa", {});
        gravar(pasta / "cabeca_alta.jpg", codificar_jpeg(teste::cabeca_alta(ruido), 92));
        const fs::path pdf = tmp / "mosaico.pdf";
        const Processo p = rodar(pasta, pdf, "--capa mosaico", tmp.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;
        EXPECT_EQ(p.erro.find("aviso:"), std::string::npos) << p.erro;
        const Imagem capa = capa_desenhada(pdf);
        const std::vector<FaceBox> rostos = rostos_para_capa(capa, 1000);
        ASSERT_EQ(rostos.size(), 1u);
        // the face itself (a fifth of the photograph's width), from the top of the
        // cover, where the photograph's own top is, to the chin inside the band
        EXPECT_GT(rostos[0].width(), 0.15);
        EXPECT_LT(rostos[0].y(), 0.03);
        EXPECT_LT(rostos[0].y() + (1 + MARGEM_QUEIXO) * rostos[0].height(), FAIXA_MOSAICO);
    }
}

TEST(CapasPontaAPonta, TodaProvaDizComoEscolher) {
    if (!tem_pdftotext()) GTEST_SKIP() << "pdftotext ausente";
    PastaTemporaria tmp;
    const fs::path pasta = sessao_com(tmp, "sessao", {"IMG_0002.JPG", "IMG_0003.JPG"});
    const std::string chamada = "Escolhasuasfavoritas";
    const std::string nota = "MARQUEASCAIXASDASFAVORITASAOLADODOSCÓDIGOSEDEVOLVAESTEPDF";
    for (const std::string estilo : {"mosaico", "classica", "curvas_editoriais"})
        for (const bool prova : {true, false}) {
            SCOPED_TRACE(estilo + (prova ? ", prova" : ", fotolivro"));
            const fs::path pdf = tmp / "capa.pdf";
            const Processo p = rodar(
                pasta, pdf, "--capa " + estilo + (prova ? "" : " --modo fotolivro"), tmp.caminho());
            ASSERT_EQ(p.status, 0) << p.erro;
            const std::string texto =
                texto_sem_espacos(texto_do_pdf(pdf, tmp.caminho()).value_or(""));
            const std::string capa = texto.substr(0, texto.find('\f'));
            EXPECT_EQ(capa.find(chamada) != std::string::npos, prova) << capa;
            EXPECT_EQ(capa.find(nota) != std::string::npos, prova) << capa;
        }
}

TEST(CapasPontaAPonta, FolhaDeContatoNoEstiloPedido) {
    if (!tem_pdftotext()) GTEST_SKIP() << "pdftotext ausente";
    PastaTemporaria tmp;
    const fs::path pasta =
        sessao_com(tmp, "sessao", {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"});
    // The share of the cover's top-left corner that is white: the classic cover is
    // a white page, the others sit on the dark cover background.
    const auto branco_no_canto = [](const Imagem& capa) {
        int brancos = 0, todos = 0;
        for (int y = 0; y < capa.altura() / 20; ++y)
            for (int x = 0; x < capa.largura() / 20; ++x, ++todos) {
                const std::uint8_t* px = capa.pixel(x, y);
                brancos += px[0] > 240 && px[1] > 240 && px[2] > 240;
            }
        return static_cast<double>(brancos) / todos;
    };
    for (const std::string estilo : {"classica", "curvas_editoriais", "mosaico"}) {
        SCOPED_TRACE(estilo);
        const fs::path pdf = tmp / (estilo + ".pdf");
        const Processo p =
            rodar(pasta, pdf, "--folha-de-contato -t Ensaio --capa " + estilo, tmp.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;
        EXPECT_EQ(p.erro.find("aviso:"), std::string::npos) << p.erro;
        const double branco = branco_no_canto(capa_desenhada(pdf));
        EXPECT_EQ(branco > 0.9, estilo == "classica") << branco;
        const std::string texto = texto_sem_espacos(texto_do_pdf(pdf, tmp.caminho()).value_or(""));
        const std::string capa = texto.substr(0, texto.find('\f'));
        EXPECT_NE(capa.find("Ensaio"), std::string::npos) << capa;
        EXPECT_NE(capa.find("Escolhasuasfavoritas"), std::string::npos) << capa;
    }
}

TEST(CapasPontaAPonta, LogoNaCapaClassicaESiteLongo) {
    PastaTemporaria tmp;
    const fs::path pasta = sessao_com(tmp, "sessao", {"IMG_0002.JPG"});
    Imagem logo(120, 60, Canais::RGB);
    std::memset(logo.dados(), 60, logo.tamanho_bytes());
    gravar(tmp / "logo.png", codificar_png(logo));
    const std::string aviso = "  aviso: A capa clássica não leva logotipo";
    const auto vezes = [](const std::string& texto, const std::string& trecho) {
        int n = 0;
        for (auto i = texto.find(trecho); i != std::string::npos; i = texto.find(trecho, i + 1))
            ++n;
        return n;
    };
    const fs::path pdf = tmp / "capa.pdf";
    // A logo given for the classic cover is named once, in the proof and in the
    // contact sheet; the program's own placeholder logo says nothing.
    for (const std::string& folha : {std::string(), std::string(" --folha-de-contato")}) {
        SCOPED_TRACE(folha);
        Processo p = rodar(pasta, pdf, "--capa classica --logo " + citado(tmp / "logo.png") + folha,
                           tmp.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;
        EXPECT_EQ(vezes(p.erro, aviso), 1) << p.erro;
        p = rodar(pasta, pdf, "--capa classica" + folha, tmp.caminho());
        ASSERT_EQ(p.status, 0) << p.erro;
        EXPECT_EQ(vezes(p.erro, aviso), 0) << p.erro;
    }
    // A site the curves cover cannot hold is named, with how much of it fits.
    const std::string site = "www.estudiofotograficoluzesombra-sp.com.br";
    const Processo p =
        rodar(pasta, pdf, "--capa curvas_editoriais --site " + citado(site), tmp.caminho());
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.erro.find("O site não cabe: tem " + std::to_string(site.size()) +
                          " caracteres, e esta capa comporta até "),
              std::string::npos)
        << p.erro;
}

}  // namespace

#endif
