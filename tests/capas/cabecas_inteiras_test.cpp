// Every style keeps every head whole on every shape of page (landscape, square,
// portrait), read back from the cover as drawn: the photographs carry the real
// astronaut's head, pasted at the edges and corners of landscape and portrait frames, with four
// coloured squares just inside the corners of its head box. Every square must show in the cover,
// whole (square and filled), once for each photograph placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/reamostragem.hpp"
#include "orvela/capas/capa_classica.hpp"
#include "orvela/capas/capa_curvas.hpp"
#include "orvela/capas/capas.hpp"
#include "orvela/capas/enquadramento.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/capas/apoio_capas.hpp"

namespace orvela {
namespace {

// The face the frontal cascade finds on the 512-pixel fixture, and the part of
// the picture pasted around it (the head and some of the studio behind it).
constexpr double ROSTO[4] = {175, 64, 99, 99};  // x, y, width, height
constexpr double RECORTE[4] = {105, 0, 240, 262};

constexpr std::array<std::array<std::uint8_t, 3>, 4> MARCAS{{
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 0},
    {0, 255, 0},
}};

enum class Lugar { centro, topo, base, esquerda, direita, sup_esq, sup_dir, inf_esq, inf_dir };
constexpr Lugar LUGARES[] = {Lugar::centro,   Lugar::topo,    Lugar::base,
                             Lugar::esquerda, Lugar::direita, Lugar::sup_esq,
                             Lugar::sup_dir,  Lugar::inf_esq, Lugar::inf_dir};

struct Foto {
    std::string id;
    Imagem imagem;
    std::vector<FaceBox> rostos;  // as the engine searches them
};

// A quiet background with a little texture, never of the markers' colours.
Imagem fundo(int largura, int altura, std::mt19937_64& gerador) {
    Imagem imagem(largura, altura, Canais::RGB);
    const int base = 90 + static_cast<int>(gerador() % 60);
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x) {
            std::uint8_t* p = imagem.pixel(x, y);
            const int v =
                base + (x * 40) / largura - (y * 30) / altura + static_cast<int>(gerador() % 9);
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v + 4);
            p[2] = static_cast<std::uint8_t>(v + 10);
        }
    return imagem;
}

// The astronaut's head on a frame of largura × altura, its face `lado` of the
// frame's shorter side wide, its head box `folga` of the frame from the edges
// `lugar` names; the head box's corners marked.
Imagem plantar(const Imagem& astronauta, int largura, int altura, double lado, Lugar lugar,
               double folga, std::mt19937_64& gerador) {
    Imagem foto = fundo(largura, altura, gerador);
    const double escala = lado * std::min(largura, altura) / ROSTO[2];
    const Imagem recorte = reamostrar(
        astronauta, static_cast<int>(std::lround(RECORTE[2] * escala)),
        static_cast<int>(std::lround(RECORTE[3] * escala)), Filtro::Lanczos3,
        Retangulo{RECORTE[0], RECORTE[1], RECORTE[0] + RECORTE[2], RECORTE[1] + RECORTE[3]});
    // the head box in the pasted picture's pixels
    const double rw = ROSTO[2] * escala, rh = ROSTO[3] * escala;
    const double cx0 = (ROSTO[0] - RECORTE[0]) * escala - MARGEM_LADOS * rw;
    const double cy0 = (ROSTO[1] - RECORTE[1]) * escala - MARGEM_TESTA * rh;
    const double cw = (1 + 2 * MARGEM_LADOS) * rw, ch = (1 + MARGEM_TESTA + MARGEM_QUEIXO) * rh;
    const double folga_x = folga * largura, folga_y = folga * altura;
    double x = (largura - cw) / 2, y = (altura - ch) / 2;  // where the head box goes
    switch (lugar) {
        case Lugar::topo: y = folga_y; break;
        case Lugar::base: y = altura - ch - folga_y; break;
        case Lugar::esquerda: x = folga_x; break;
        case Lugar::direita: x = largura - cw - folga_x; break;
        case Lugar::sup_esq: x = folga_x, y = folga_y; break;
        case Lugar::sup_dir: x = largura - cw - folga_x, y = folga_y; break;
        case Lugar::inf_esq: x = folga_x, y = altura - ch - folga_y; break;
        case Lugar::inf_dir: x = largura - cw - folga_x, y = altura - ch - folga_y; break;
        case Lugar::centro: break;
    }
    const int ox = static_cast<int>(std::lround(x - cx0)),
              oy = static_cast<int>(std::lround(y - cy0));
    for (int py = 0; py < recorte.altura(); ++py)
        for (int px = 0; px < recorte.largura(); ++px) {
            const int fx = ox + px, fy = oy + py;
            if (fx >= 0 && fy >= 0 && fx < largura && fy < altura)
                std::memcpy(foto.pixel(fx, fy), recorte.pixel(px, py), 3);
        }
    // squares 16 % of the head's width, 8 % inside each corner (the cascade's box
    // moves by a few per cent from one picture to the next)
    const int m = static_cast<int>(std::lround(0.16 * cw));
    const double dentro = 0.08 * cw;
    const std::array<std::pair<double, double>, 4> cantos{
        {{x + dentro, y + dentro},
         {x + cw - dentro - m, y + dentro},
         {x + dentro, y + ch - dentro - m},
         {x + cw - dentro - m, y + ch - dentro - m}}};
    for (std::size_t k = 0; k < 4; ++k) {
        const int qx = static_cast<int>(std::lround(cantos[k].first));
        const int qy = static_cast<int>(std::lround(cantos[k].second));
        for (int py = qy; py < qy + m; ++py)
            for (int px = qx; px < qx + m; ++px)
                std::memcpy(foto.pixel(px, py), MARCAS[k].data(), 3);
    }
    return foto;
}

// The photographs of the property: every place, three face sizes, both frames,
// the head box 2 % of the frame from its edges (`folga` 0.02) or a little further in.
const std::deque<Foto>& fotos(double folga = 0.02) {
    static std::map<double, std::deque<Foto>> todas;
    static std::mutex guarda;
    std::lock_guard trava(guarda);
    auto [it, nova] = todas.try_emplace(folga);
    if (!nova) return it->second;
    const Imagem astronauta =
        decodificar_arquivo((teste::pasta_testes() / "capas/fixtures/astronaut.jpg").string())
            .imagem;
    std::mt19937_64 gerador(41);
    for (const auto& [largura, altura] : {std::pair{600, 400}, std::pair{400, 600}})
        for (const double lado : {0.12, 0.18, 0.24})
            for (const Lugar lugar : LUGARES) {
                Foto f;
                f.id = "f" + std::to_string(it->second.size());
                f.imagem = plantar(astronauta, largura, altura, lado, lugar, folga, gerador);
                it->second.push_back(std::move(f));
            }
    // the faces as the engine searches them, on a few threads as its pool does
    static ClassificadoresRosto classificadores{LIMITE_CLASSIFICADORES};
    std::vector<std::thread> threads;
    const std::size_t n = it->second.size();
    for (std::size_t t = 0; t < 4; ++t)
        threads.emplace_back([&fotos = it->second, t, n] {
            for (std::size_t i = t; i < n; i += 4)
                fotos[i].rostos =
                    rostos_para_capa(fotos[i].imagem, LADO_ROSTOS_CAPA, &classificadores);
        });
    for (std::thread& t : threads) t.join();
    return it->second;
}

bool perto(const std::uint8_t* p, const std::array<std::uint8_t, 3>& cor) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - cor[c]) > 48) return false;
    return true;
}

// The marker squares of one colour in the cover: each connected patch whole
// (about square, nearly filled) and no smaller than a few pixels. Gives the count
// of whole ones, and of those that are not.
struct Achados {
    int inteiras = 0;
    int cortadas = 0;
};
Achados marcas(const Imagem& capa, const std::array<std::uint8_t, 3>& cor) {
    const int L = capa.largura(), A = capa.altura();
    std::vector<std::uint8_t> visto(static_cast<std::size_t>(L) * A, 0);
    Achados achados;
    std::vector<std::pair<int, int>> pilha;
    for (int y = 0; y < A; ++y)
        for (int x = 0; x < L; ++x) {
            if (visto[static_cast<std::size_t>(y) * L + x] || !perto(capa.pixel(x, y), cor))
                continue;
            int x0 = x, x1 = x, y0 = y, y1 = y, n = 0;
            pilha = {{x, y}};
            visto[static_cast<std::size_t>(y) * L + x] = 1;
            while (!pilha.empty()) {
                const auto [px, py] = pilha.back();
                pilha.pop_back();
                ++n;
                x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py),
                y1 = std::max(y1, py);
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = px + dx, ny = py + dy;
                    if (nx < 0 || ny < 0 || nx >= L || ny >= A) continue;
                    std::uint8_t& v = visto[static_cast<std::size_t>(ny) * L + nx];
                    if (v || !perto(capa.pixel(nx, ny), cor)) continue;
                    v = 1;
                    pilha.emplace_back(nx, ny);
                }
            }
            const int w = x1 - x0 + 1, h = y1 - y0 + 1;
            if (n < 4) continue;  // a stray pixel of resampling
            const bool quadrada = std::abs(w - h) <= std::max(2, std::min(w, h) / 5);
            const bool cheia = n >= 0.7 * w * h;
            (quadrada && cheia && std::min(w, h) >= 3 ? achados.inteiras : achados.cortadas)++;
        }
    return achados;
}

// Every placed photograph's four squares are whole in the cover, but for those a
// rosto_em_area_de_risco warning names (only with `nomeadas_permitidas`); nothing
// of their colour shows cut. Gives how many photographs the warnings named.
int cabecas_inteiras(const Capa& capa, int colocadas, const std::string& caso,
                     bool nomeadas_permitidas = false) {
    SCOPED_TRACE(caso);
    int nomeadas = 0;
    for (const CoverWarning& aviso : capa.warnings)
        if (aviso.code == ROSTO_EM_AREA_DE_RISCO) {
            ++nomeadas;
            if (std::getenv("DUMP")) std::printf("%s\n", aviso.message.c_str());
        }
    if (!nomeadas_permitidas) {
        EXPECT_EQ(nomeadas, 0);
    }
    const Imagem desenhada = teste::capa_com_textos(capa);
    if (const char* d = std::getenv("DUMP")) {
        const Bytes png = codificar_png(desenhada);
        std::ofstream(std::string(d) + "/" + caso + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
    }
    for (const auto& cor : MARCAS) {
        const Achados a = marcas(desenhada, cor);
        SCOPED_TRACE(std::to_string(cor[0]) + "," + std::to_string(cor[1]) + "," +
                     std::to_string(cor[2]));
        EXPECT_LE(a.inteiras, colocadas);
        EXPECT_GE(a.inteiras, colocadas - nomeadas);
        EXPECT_LE(a.cortadas, nomeadas);
    }
    return nomeadas;
}

// Faces that sit 2 % of the frame from its edges, and 12 % (near the edges and
// corners, with some of the photograph beyond them).
constexpr double JUNTO = 0.02, PERTO = 0.12;

TEST(CabecasInteiras, OsRostosPlantadosSaoAchados) {
    // The evidence rule keeps the real face wherever it sits, and nothing else.
    for (const double folga : {JUNTO, PERTO})
        for (const Foto& f : fotos(folga)) {
            SCOPED_TRACE(f.id + " a " + std::to_string(folga));
            ASSERT_EQ(f.rostos.size(), 1u);
        }
}

// The canvases of the books' shapes: A4 landscape, a square album, a portrait one,
// `lado` pixels on their long side.
std::vector<std::pair<int, int>> telas(int lado) {
    const int curto = static_cast<int>(std::lround(lado / std::sqrt(2.0)));
    return {{lado, curto}, {(lado + curto) / 2, (lado + curto) / 2}, {curto, lado}};
}

std::string nome_da_tela(const std::pair<int, int>& tela) {
    return std::to_string(tela.first) + "x" + std::to_string(tela.second);
}

TEST(CabecasInteiras, CapaClassica) {
    // Each photograph alone as the classic cover, on a small canvas of each shape.
    for (const auto& tela : telas(800))
        for (const Foto& f : fotos(JUNTO)) {
            const CoverPhoto foto{.id = f.id, .image = &f.imagem};
            const std::vector<FaceBox> rostos = f.rostos;
            const Capa capa =
                render_classic_cover(foto, tela.first, tela.second, "Ensaio", "Estúdio", {},
                                     [rostos](const Imagem&) { return rostos; });
            cabecas_inteiras(capa, 1, "classica " + nome_da_tela(tela) + " " + f.id);
        }
}

// Some of the photographs, drawn by the seed.
std::vector<const Foto*> sorteio(const std::deque<Foto>& de, std::mt19937_64& gerador,
                                 std::size_t quantas) {
    std::vector<const Foto*> todas;
    for (const Foto& f : de) todas.push_back(&f);
    for (std::size_t i = 0; i < quantas; ++i)
        std::swap(todas[i], todas[i + gerador() % (todas.size() - i)]);
    todas.resize(quantas);
    return todas;
}

TEST(CabecasInteiras, CapaMosaico) {
    std::mt19937_64 gerador(7);
    for (const auto& tela : telas(1200))
        for (int rodada = 0; rodada < 10; ++rodada) {
            const auto escolhidas = sorteio(fotos(JUNTO), gerador, 2 + gerador() % 11);
            std::vector<Imagem> imagens;
            std::vector<std::vector<FaceBox>> rostos;
            for (const Foto* f : escolhidas) {
                imagens.push_back(f->imagem.clonar());
                rostos.push_back(f->rostos);
            }
            // a band as low as the document's text block can make it
            const Capa capa = gerar_mosaico_editorial(imagens, tela.first, tela.second, paleta(),
                                                      rodada % 2 ? 0.5 : FAIXA_MOSAICO, rostos);
            cabecas_inteiras(capa, static_cast<int>(escolhidas.size()),
                             "mosaico " + nome_da_tela(tela) + " " + std::to_string(rodada));
        }
}

TEST(CabecasInteiras, CapaCurvas) {
    teste::PastaTemporaria pasta;
    const std::string logo = (pasta / "logo.png").string();
    {
        Imagem marca(120, 60, Canais::RGB);
        std::memset(marca.dados(), 40, marca.tamanho_bytes());
        const Bytes png = codificar_png(marca);
        std::ofstream(logo, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
    }
    const IdentityData identidade{.title = "Ensaio",
                                  .studio = "Estúdio Luz",
                                  .site = "luz.com.br",
                                  .logo_path = logo,
                                  .com_chamada = true};
    // A leaf cuts its corners, and a crop never reaches past the photograph: a head
    // in the very corner of its frame (or against an edge, when large) fits no leaf.
    // Such a photograph moves to a slot that holds it, or is named; near the edges
    // and corners every head is whole.
    for (const auto& tela : telas(1100)) {
        std::mt19937_64 gerador(11);
        int nomeadas = 0, colocadas = 0;
        for (const double folga : {JUNTO, PERTO})
            for (int rodada = 0; rodada < 12; ++rodada) {
                const auto escolhidas = sorteio(fotos(folga), gerador, 1 + gerador() % 9);
                std::vector<CoverPhoto> itens;
                std::string nomes;
                for (const Foto* f : escolhidas) {
                    itens.push_back(
                        CoverPhoto{.id = f->id, .image = &f->imagem, .rostos = f->rostos});
                    nomes += " " + f->id;
                }
                const Capa capa =
                    gerar_curvas_editoriais(itens, tela.first, tela.second, paleta(), identidade,
                                            static_cast<std::int64_t>(gerador() % 1000));
                const int n =
                    cabecas_inteiras(capa, static_cast<int>(escolhidas.size()),
                                     "curvas " + nome_da_tela(tela) + " " + std::to_string(folga) +
                                         " " + std::to_string(rodada) + nomes,
                                     folga == JUNTO);
                if (folga == JUNTO) {
                    nomeadas += n;
                    colocadas += static_cast<int>(escolhidas.size());
                }
            }
        std::printf("curvas %s, cabeças a 2 %% das bordas: %d de %d fotos nomeadas\n",
                    nome_da_tela(tela).c_str(), nomeadas, colocadas);
    }
}

}  // namespace
}  // namespace orvela
