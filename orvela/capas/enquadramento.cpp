#include "orvela/capas/enquadramento.hpp"
#include "orvela/capas/enquadramento_interno.hpp"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/reamostragem.hpp"
#include "orvela/base/sistema/erros.hpp"

namespace orvela {
namespace {

constexpr int LADO_GRADE = 24;

// The checks shared by faces ("rosto") and crops ("recorte"), in order.
void validar_retangulo(double x, double y, double w, double h, const std::string& rotulo) {
    for (double v : {x, y, w, h})
        if (!std::isfinite(v))
            throw Erro(CodigoErro::valor_invalido,
                       "O " + rotulo + " deve usar coordenadas normalizadas finitas.");
    for (double v : {x, y, w, h})
        if (v < 0.0)
            throw Erro(CodigoErro::valor_invalido,
                       "O " + rotulo + " deve usar coordenadas normalizadas entre 0 e 1.");
    if (x + w > 1.0 + FRAME_TOLERANCE || y + h > 1.0 + FRAME_TOLERANCE)
        throw Erro(CodigoErro::valor_invalido,
                   "O " + rotulo + " deve permanecer dentro da imagem normalizada.");
}

void validar_imagem(const Imagem& imagem) {
    if (imagem.largura() <= 0 || imagem.altura() <= 0)
        throw Erro(CodigoErro::valor_invalido, "A imagem deve ser válida e não vazia.");
    if (imagem.dados() == nullptr)
        throw Erro(CodigoErro::valor_invalido, "A imagem deve ser válida, aberta e legível.");
}

bool protege(const FaceBox& rosto, double x, double y, double cw, double ch) {
    const double ix = SAFE_INSET * cw;
    const double iy = SAFE_INSET * ch;
    return rosto.x() + FRAME_TOLERANCE >= x + ix &&
           rosto.x() + rosto.width() - FRAME_TOLERANCE <= x + cw - ix &&
           rosto.y() + FRAME_TOLERANCE >= y + iy &&
           rosto.y() + rosto.height() - FRAME_TOLERANCE <= y + ch - iy;
}

// The largest rectangle of the target's ratio inside the image, normalized.
std::pair<double, double> tamanho_recorte(const Imagem& imagem, std::pair<int, int> alvo) {
    const double r = static_cast<double>(imagem.largura()) / imagem.altura();
    const double t = static_cast<double>(alvo.first) / alvo.second;
    if (r >= t) return {t / r, 1.0};
    return {1.0, r / t};
}

std::pair<double, double> foco_efetivo(const Imagem& imagem,
                                       const std::optional<std::pair<double, double>>& preferido) {
    if (!preferido) return centro_visual(imagem);
    auto [fx, fy] = *preferido;
    if (!std::isfinite(fx) || !std::isfinite(fy)) {
        const auto [cx, cy] = centro_visual(imagem);
        if (!std::isfinite(fx)) fx = cx;
        if (!std::isfinite(fy)) fy = cy;
    }
    return {std::clamp(fx, 0.0, 1.0), std::clamp(fy, 0.0, 1.0)};
}

// Crop origins worth trying on one axis: both ends, the ideal one, and both ends
// of every face's protection interval, clamped to the axis.
std::vector<double> origens_candidatas(double ideal, double maximo, double tamanho,
                                       const std::vector<std::pair<double, double>>& rostos) {
    std::vector<double> origens{0.0, maximo, ideal};
    const double inset = SAFE_INSET * tamanho;
    for (const auto& [inicio, extensao] : rostos) {
        origens.push_back(std::clamp(inicio + extensao - tamanho + inset, 0.0, maximo));
        origens.push_back(std::clamp(inicio - inset, 0.0, maximo));
    }
    std::sort(origens.begin(), origens.end());
    origens.erase(std::unique(origens.begin(), origens.end()), origens.end());
    return origens;
}

struct MelhorRecorte {
    double x = 0.0, y = 0.0;
    int protegidos = 0;
};

MelhorRecorte buscar_recorte(double cw, double ch, std::pair<double, double> foco,
                             const std::vector<FaceBox>& confiantes) {
    const double max_x = std::max(0.0, 1.0 - cw);
    const double max_y = std::max(0.0, 1.0 - ch);
    const double ideal_x = std::clamp(foco.first - cw / 2, 0.0, max_x);
    const double ideal_y = std::clamp(foco.second - ch / 2, 0.0, max_y);

    std::vector<std::pair<double, double>> horizontais, verticais;
    for (const FaceBox& f : confiantes) {
        horizontais.emplace_back(f.x(), f.width());
        verticais.emplace_back(f.y(), f.height());
    }
    const auto xs = origens_candidatas(ideal_x, max_x, cw, horizontais);
    const auto ys = origens_candidatas(ideal_y, max_y, ch, verticais);

    // Most faces protected, then nearest the ideal origin, then smaller x, then y.
    MelhorRecorte melhor;
    double melhor_distancia = 0.0;
    bool primeiro = true;
    for (double x : xs) {
        for (double y : ys) {
            int n = 0;
            for (const FaceBox& f : confiantes) n += protege(f, x, y, cw, ch) ? 1 : 0;
            const double dx = (x - ideal_x) / cw, dy = (y - ideal_y) / ch;
            const double distancia = dx * dx + dy * dy;
            if (primeiro ||
                std::make_tuple(-n, distancia, x, y) <
                    std::make_tuple(-melhor.protegidos, melhor_distancia, melhor.x, melhor.y)) {
                melhor = {x, y, n};
                melhor_distancia = distancia;
                primeiro = false;
            }
        }
    }
    return melhor;
}

}  // namespace

FaceBox::FaceBox(double x, double y, double width, double height, double confidence)
    : x_(x), y_(y), width_(width), height_(height), confidence_(confidence) {
    validar_retangulo(x, y, width, height, "rosto");
    if (!std::isfinite(confidence) || confidence < 0.0 || confidence > 1.0)
        throw Erro(CodigoErro::valor_invalido,
                   "A confiança do rosto deve estar normalizada entre 0 e 1.");
}

FaceBox FaceBox::from_pixels(const std::array<double, 4>& caixa, std::pair<int, int> tamanho_imagem,
                             double confidence) {
    const double L = tamanho_imagem.first, A = tamanho_imagem.second;
    return FaceBox(caixa[0] / L, caixa[1] / A, caixa[2] / L, caixa[3] / A, confidence);
}

CropRect::CropRect(double x, double y, double width, double height)
    : x_(x), y_(y), width_(width), height_(height) {
    validar_retangulo(x, y, width, height, "recorte");
}

std::string cascade_path() {
    const std::filesystem::path pasta = ORVELA_CASCADE_DIR;
    if (!pasta.empty()) {
        const std::filesystem::path arquivo = pasta / CASCADE_FILE_NAME;
        std::error_code erro;
        if (std::filesystem::is_regular_file(arquivo, erro)) return arquivo.string();
    }
    return CASCADE_FILE_NAME;
}

namespace {

// ---- the classifiers ----

std::unique_ptr<cv::CascadeClassifier> ler_cascade(const std::string& caminho) {
    std::unique_ptr<cv::CascadeClassifier> lido;
    try {
        lido = std::make_unique<cv::CascadeClassifier>(caminho);
    } catch (const cv::Exception&) {
        throw Erro(CodigoErro::recurso_ausente,
                   "O cascade Haar local não foi encontrado em: " + caminho);
    }
    if (lido->empty())
        throw Erro(CodigoErro::recurso_ausente,
                   "O cascade Haar local não foi encontrado ou não pôde ser carregado: " + caminho);
    return lido;
}

}  // namespace

// A cascade file's classifiers, one for each search running at the same time:
// OpenCV's classifier keeps scratch state while it detects, so the photograph
// pool's threads each borrow a copy instead of waiting for one.
struct ConjuntoCascade {
    std::string caminho;
    std::mutex guarda;
    std::vector<std::unique_ptr<cv::CascadeClassifier>> livres;
};

namespace {

// The classifiers of `caminho`: those kept in `guardados`, or read now (a missing
// file fails here) and kept there when there is a cache.
std::shared_ptr<ConjuntoCascade> conjunto(const std::string& caminho,
                                          ClassificadoresRosto* guardados) {
    if (guardados)
        if (auto achado = guardados->buscar(caminho)) return *achado;
    auto novo = std::make_shared<ConjuntoCascade>();
    novo->caminho = caminho;
    novo->livres.push_back(ler_cascade(caminho));
    if (guardados) guardados->guardar(caminho, novo, 1);
    return novo;
}

// The classifiers of an optional cascade, or none when its file is missing.
std::shared_ptr<ConjuntoCascade> conjunto_se_houver(const std::string& caminho,
                                                    ClassificadoresRosto* guardados) {
    try {
        return conjunto(caminho, guardados);
    } catch (const Erro& e) {
        if (e.codigo() != CodigoErro::recurso_ausente) throw;
        return nullptr;
    }
}

std::string ao_lado(const std::string& frontal, const char* arquivo) {
    return (std::filesystem::path(frontal).parent_path() / arquivo).string();
}

// ---- the search ----

// Share of the picture's shorter side repeated above and below it before the
// search: the cascade only scores windows that lie inside the picture, so a face
// the frame cuts (a forehead at the top edge, the most common cut) gathers a few
// hits, or none, where a whole one gathers dozens; with the border its windows fit
// again. A face cut at a side is half a face, which no border brings back.
constexpr double BORDA_DA_BUSCA = 0.15;
// Grouping threshold of the frontal search: low, since the evidence rule below
// judges each find on its hits, not the cascade.
constexpr int VIZINHOS_DA_BUSCA = 3;

// The picture in grey, reduced to `lado_maximo` on its longest side when larger (0:
// as it is). Boxes are normalized, and a face too small to find there is too small
// to steer a crop.
cv::Mat cinza_para_busca(const Imagem& imagem, int lado_maximo) {
    cv::Mat cinza;
    {
        Imagem rgb = converter(imagem, Canais::RGB);
        const cv::Mat vista(rgb.altura(), rgb.largura(), CV_8UC3, rgb.dados(), rgb.passo());
        cv::cvtColor(vista, cinza, cv::COLOR_RGB2GRAY);
    }
    const int maior = std::max(cinza.cols, cinza.rows);
    if (lado_maximo > 0 && maior > lado_maximo) {
        const double escala = static_cast<double>(lado_maximo) / maior;
        cv::Mat reduzida;
        cv::resize(cinza, reduzida,
                   cv::Size(std::max(1, static_cast<int>(std::lround(cinza.cols * escala))),
                            std::max(1, static_cast<int>(std::lround(cinza.rows * escala)))),
                   0, 0, cv::INTER_AREA);
        cinza = reduzida;
    }
    return cinza;
}

// The searched picture: the grey picture with its border, and how far down the
// picture starts inside it.
struct Busca {
    cv::Mat imagem;
    int margem = 0;
    int largura = 0, altura = 0;  // of the picture itself
};

Busca preparar_busca(const cv::Mat& cinza) {
    Busca busca;
    busca.largura = cinza.cols;
    busca.altura = cinza.rows;
    busca.margem = static_cast<int>(std::lround(BORDA_DA_BUSCA * std::min(cinza.cols, cinza.rows)));
    cv::copyMakeBorder(cinza, busca.imagem, busca.margem, busca.margem, 0, 0, cv::BORDER_REPLICATE);
    return busca;
}

struct Deteccao {
    cv::Rect caixa;  // in the searched picture
    int vizinhos = 0;
};

// One classifier of the set, borrowed for a search and given back after it.
std::vector<Deteccao> detectar(ConjuntoCascade& conjunto, const cv::Mat& cinza,
                               int vizinhos_minimos, cv::Size menor, cv::Size maior = {}) {
    std::unique_ptr<cv::CascadeClassifier> classificador;
    {
        std::lock_guard trava(conjunto.guarda);
        if (!conjunto.livres.empty()) {
            classificador = std::move(conjunto.livres.back());
            conjunto.livres.pop_back();
        }
    }
    if (!classificador) classificador = ler_cascade(conjunto.caminho);  // another search is running
    std::vector<cv::Rect> caixas;
    std::vector<int> vizinhos;
    classificador->detectMultiScale(cinza, caixas, vizinhos, 1.1, vizinhos_minimos, 0, menor,
                                    maior);
    {
        std::lock_guard trava(conjunto.guarda);
        conjunto.livres.push_back(std::move(classificador));
    }
    std::vector<Deteccao> deteccoes;
    for (std::size_t i = 0; i < caixas.size(); ++i)
        deteccoes.push_back({caixas[i], i < vizinhos.size() ? vizinhos[i] : 0});
    return deteccoes;
}

// How much of the smaller of two boxes the other covers.
double sobreposicao(const cv::Rect& a, const cv::Rect& b) {
    const double comum = (a & b).area();
    const double menor = std::min(a.area(), b.area());
    return menor > 0 ? comum / menor : 0.0;
}

// The second cascade's hits for a find, searched only around it and at about its
// size (a few milliseconds); absent when it sees no face there.
std::optional<int> confirmar(ConjuntoCascade& confirmacao, const cv::Mat& imagem,
                             const cv::Rect& caixa) {
    const int lado = caixa.width;
    const cv::Rect regiao = cv::Rect(caixa.x - lado / 2, caixa.y - lado / 2, 2 * lado, 2 * lado) &
                            cv::Rect(0, 0, imagem.cols, imagem.rows);
    const int menor = std::max(20, static_cast<int>(lado * 0.6));
    const int maior = static_cast<int>(std::ceil(lado * 1.6));
    std::optional<int> melhor;
    for (Deteccao d :
         detectar(confirmacao, imagem(regiao), 2, cv::Size(menor, menor), cv::Size(maior, maior))) {
        d.caixa.x += regiao.x;
        d.caixa.y += regiao.y;
        if (sobreposicao(d.caixa, caixa) >= 0.5 && (!melhor || d.vizinhos > *melhor))
            melhor = d.vizinhos;
    }
    return melhor;
}

// Boxes of the searched picture back in the picture's own pixels.
PixelRect no_quadro(const cv::Rect& caixa, const Busca& busca) {
    return {caixa.x, caixa.y - busca.margem, caixa.width, caixa.height};
}

// A face box inside the picture it was found in, as FaceBox wants it: a face the
// frame cuts is moved inside whole, its size kept, so that the chin below a face
// cut at the forehead (or the cheek beside one cut at the side) stays protected.
FaceBox normalizada(const PixelRect& caixa, int largura, int altura) {
    const double L = largura, A = altura;
    const double w = std::min<double>(caixa.width, L), h = std::min<double>(caixa.height, A);
    const double x = std::clamp<double>(caixa.x, 0, L - w),
                 y = std::clamp<double>(caixa.y, 0, A - h);
    return FaceBox::from_pixels({x, y, w, h}, {largura, altura}, 1.0);
}

// Normalized boxes, sorted by pixel box (x, then y, width, height).
std::vector<FaceBox> normalizar(std::vector<PixelRect> caixas, int largura, int altura) {
    std::sort(caixas.begin(), caixas.end(), [](const PixelRect& a, const PixelRect& b) {
        return std::tie(a.x, a.y, a.width, a.height) < std::tie(b.x, b.y, b.width, b.height);
    });
    std::vector<FaceBox> rostos;
    rostos.reserve(caixas.size());
    for (const PixelRect& c : caixas) rostos.push_back(normalizada(c, largura, altura));
    return rostos;
}

// The frontal faces of the searched picture, judged on their evidence.
std::vector<PixelRect> rostos_frontais(const Busca& busca, ConjuntoCascade& frontal,
                                       ConjuntoCascade* confirmacao) {
    std::vector<IndicioRosto> indicios;
    for (const Deteccao& d : detectar(frontal, busca.imagem, VIZINHOS_DA_BUSCA, cv::Size(40, 40))) {
        IndicioRosto indicio{.caixa = no_quadro(d.caixa, busca), .vizinhos = d.vizinhos};
        if (confirmacao)
            indicio.vizinhos_confirmacao = confirmar(*confirmacao, busca.imagem, d.caixa);
        indicios.push_back(indicio);
    }
    return rostos_com_indicios(std::move(indicios), busca.largura, busca.altura);
}

// Faces turned aside (a camera operator at the viewfinder) escape the frontal
// cascades. The profile one sees faces turned one way, so it also searches the
// mirrored picture; a face in profile steers a cover only as the photograph's
// subject, an eighth of its longest side or more: the small windows are most of a
// search's cost, and a landscape or an object (most of a session's photographs)
// has no frontal face to stop it. Finds with under a quarter of the strongest
// one's hits are stray patterns.
std::vector<PixelRect> rostos_de_perfil(const Busca& busca, ConjuntoCascade& perfil) {
    // Searched reduced so that the smallest face asked for is the cascade's own
    // 40-pixel window: the same faces, for a fraction of the windows.
    constexpr int JANELA = 40;
    const int lado = std::max(JANELA, std::max(busca.largura, busca.altura) / 8);
    const double escala = static_cast<double>(JANELA) / lado;
    cv::Mat reduzida;
    if (escala < 1.0)
        cv::resize(busca.imagem, reduzida, cv::Size(), escala, escala, cv::INTER_AREA);
    else
        reduzida = busca.imagem;
    const auto de_volta = [&](Deteccao d, bool espelhada) {
        if (espelhada) d.caixa.x = reduzida.cols - d.caixa.x - d.caixa.width;
        const double f = static_cast<double>(busca.imagem.cols) / reduzida.cols;
        d.caixa = cv::Rect(static_cast<int>(std::lround(d.caixa.x * f)),
                           static_cast<int>(std::lround(d.caixa.y * f)),
                           static_cast<int>(std::lround(d.caixa.width * f)),
                           static_cast<int>(std::lround(d.caixa.height * f)));
        return d;
    };
    std::vector<Deteccao> deteccoes;
    for (const Deteccao& d : detectar(perfil, reduzida, 5, cv::Size(JANELA, JANELA)))
        deteccoes.push_back(de_volta(d, false));
    cv::Mat espelhada;
    cv::flip(reduzida, espelhada, 1);
    for (const Deteccao& d : detectar(perfil, espelhada, 5, cv::Size(JANELA, JANELA)))
        deteccoes.push_back(de_volta(d, true));
    // strongest first; a weaker find over a stronger one (the same face seen both
    // ways) is that face
    std::stable_sort(deteccoes.begin(), deteccoes.end(),
                     [](const Deteccao& a, const Deteccao& b) { return a.vizinhos > b.vizinhos; });
    std::vector<Deteccao> mantidas;
    for (const Deteccao& d : deteccoes) {
        if (!mantidas.empty() && d.vizinhos * 4 < mantidas.front().vizinhos) break;
        if (std::none_of(mantidas.begin(), mantidas.end(),
                         [&](const Deteccao& m) { return sobreposicao(m.caixa, d.caixa) > 0.5; }))
            mantidas.push_back(d);
    }
    std::vector<PixelRect> caixas;
    for (const Deteccao& d : mantidas) caixas.push_back(no_quadro(d.caixa, busca));
    return caixas;
}

}  // namespace

// ---- which finds count ----

namespace {

// Hits that hold a find up alone: a face gathers dozens, a stray pattern (a
// shuttle model, a suit's stitching) up to a dozen or two.
constexpr int VIZINHOS_FORTES = 20;
// Hits of both cascades together that hold a find up where they agree (a tripod's
// joint can win a handful from each).
constexpr int VIZINHOS_CONFIRMADOS = 15;
// A portrait's subject: the largest find, at least this share of the picture's
// shorter side, its centre in the middle half across and the upper 60 %, with a
// dozen hits.
constexpr double LADO_DE_RETRATO = 0.25;
constexpr int VIZINHOS_DE_RETRATO = 12;

double centro_x(const PixelRect& c) { return c.x + c.width / 2.0; }
double centro_y(const PixelRect& c) { return c.y + c.height / 2.0; }

bool sobrepostos(const PixelRect& a, const PixelRect& b) {
    const double comum = a.intersection(b).area();
    return comum > 0.5 * std::min(a.area(), b.area());
}

}  // namespace

std::vector<PixelRect> rostos_com_indicios(std::vector<IndicioRosto> indicios, int largura,
                                           int altura) {
    // strongest evidence first: a weaker find over a stronger one is the same face
    const auto forca = [](const IndicioRosto& i) {
        return i.vizinhos + i.vizinhos_confirmacao.value_or(0);
    };
    std::stable_sort(
        indicios.begin(), indicios.end(),
        [&](const IndicioRosto& a, const IndicioRosto& b) { return forca(a) > forca(b); });
    const int maior_lado = [&] {
        int m = 0;
        for (const IndicioRosto& i : indicios) m = std::max(m, i.caixa.width);
        return m;
    }();
    const double curto = std::min(largura, altura);

    struct Aceito {
        PixelRect caixa;
        bool confirmado;  // both cascades agree
    };
    std::vector<Aceito> aceitos;
    for (const IndicioRosto& i : indicios) {
        const PixelRect& c = i.caixa;
        const bool confirmado =
            i.vizinhos_confirmacao && i.vizinhos + *i.vizinhos_confirmacao >= VIZINHOS_CONFIRMADOS;
        const bool retrato = c.width == maior_lado && c.width >= LADO_DE_RETRATO * curto &&
                             centro_x(c) >= 0.25 * largura && centro_x(c) <= 0.75 * largura &&
                             centro_y(c) <= 0.6 * altura && i.vizinhos >= VIZINHOS_DE_RETRATO;
        if (!confirmado && !retrato && i.vizinhos < VIZINHOS_FORTES) continue;
        if (std::any_of(aceitos.begin(), aceitos.end(),
                        [&](const Aceito& a) { return sobrepostos(a.caixa, c); }))
            continue;
        aceitos.push_back({c, confirmado});
    }

    // The groups' rule: faces under a quarter of the widest are not protected; a
    // find under half its width that only one cascade sees, three widths or more
    // away from every larger face, is a pattern in the background.
    int mais_largo = 0;
    for (const Aceito& a : aceitos) mais_largo = std::max(mais_largo, a.caixa.width);
    std::vector<PixelRect> rostos;
    for (const Aceito& a : aceitos) {
        const PixelRect& c = a.caixa;
        if (c.width < FRACAO_DO_MAIOR_ROSTO * mais_largo) continue;
        if (!a.confirmado && c.width < 0.5 * mais_largo) {
            const bool perto = std::any_of(aceitos.begin(), aceitos.end(), [&](const Aceito& b) {
                return b.caixa.width > c.width &&
                       std::hypot(centro_x(b.caixa) - centro_x(c),
                                  centro_y(b.caixa) - centro_y(c)) < 3.0 * b.caixa.width;
            });
            if (!perto) continue;
        }
        rostos.push_back(c);
    }
    return rostos;
}

namespace {

// The faces of `imagem` searched reduced to `lado_maximo`: frontal ones, and, with
// `perfil` and no frontal face found, faces in profile.
std::vector<FaceBox> buscar_rostos(const Imagem& imagem, int lado_maximo, ConjuntoCascade& frontal,
                                   ConjuntoCascade* confirmacao, ConjuntoCascade* perfil) {
    const Busca busca = preparar_busca(cinza_para_busca(imagem, lado_maximo));
    std::vector<PixelRect> caixas = rostos_frontais(busca, frontal, confirmacao);
    if (caixas.empty() && perfil) caixas = rostos_de_perfil(busca, *perfil);
    return normalizar(std::move(caixas), busca.largura, busca.altura);
}

}  // namespace

std::vector<FaceBox> detect_faces(const Imagem& imagem) { return detectar_rostos(imagem, nullptr); }

std::vector<FaceBox> detectar_rostos(const Imagem& imagem, ClassificadoresRosto* classificadores) {
    validar_imagem(imagem);
    return detect_faces_com(imagem, cascade_path(), LADO_DETECCAO_ROSTOS, classificadores);
}

std::vector<FaceBox> rostos_para_capa(const Imagem& imagem, int lado_maximo,
                                      ClassificadoresRosto* classificadores) {
    validar_imagem(imagem);
    const std::string frontal = cascade_path();
    const std::shared_ptr<ConjuntoCascade> da_frente = conjunto_se_houver(frontal, classificadores);
    if (!da_frente) return {};  // the cover then crops as it would without faces
    const auto confirmacao =
        conjunto_se_houver(ao_lado(frontal, CASCADE_CONFIRMACAO_FILE_NAME), classificadores);
    // without the profile cascade, frontal faces are all a cover knows
    const auto perfil =
        conjunto_se_houver(ao_lado(frontal, CASCADE_PERFIL_FILE_NAME), classificadores);
    return buscar_rostos(imagem, lado_maximo, *da_frente, confirmacao.get(), perfil.get());
}

std::vector<FaceBox> detect_faces_com(const Imagem& imagem, const std::string& caminho) {
    return detect_faces_com(imagem, caminho, LADO_DETECCAO_ROSTOS);
}

std::vector<FaceBox> detect_faces_com(const Imagem& imagem, const std::string& caminho,
                                      int lado_maximo, ClassificadoresRosto* classificadores) {
    validar_imagem(imagem);
    const std::shared_ptr<ConjuntoCascade> frontal = conjunto(caminho, classificadores);
    const auto confirmacao =
        conjunto_se_houver(ao_lado(caminho, CASCADE_CONFIRMACAO_FILE_NAME), classificadores);
    return buscar_rostos(imagem, lado_maximo, *frontal, confirmacao.get(), nullptr);
}

// ---- heads ----

Retangulo cabeca_de(const FaceBox& r) {
    return {std::max(0.0, r.x() - MARGEM_LADOS * r.width()),
            std::max(0.0, r.y() - MARGEM_TESTA * r.height()),
            std::min(1.0, r.x() + (1 + MARGEM_LADOS) * r.width()),
            std::min(1.0, r.y() + (1 + MARGEM_QUEIXO) * r.height())};
}

std::vector<FaceBox> rostos_do_grupo(const std::vector<FaceBox>& rostos) {
    double mais_largo = 0.0;
    for (const FaceBox& r : rostos)
        if (r.confidence() >= MIN_FACE_CONFIDENCE) mais_largo = std::max(mais_largo, r.width());
    std::vector<FaceBox> grupo;
    for (const FaceBox& r : rostos)
        if (r.confidence() >= MIN_FACE_CONFIDENCE &&
            r.width() >= FRACAO_DO_MAIOR_ROSTO * mais_largo - FRAME_TOLERANCE)
            grupo.push_back(r);
    return grupo;
}

std::vector<Retangulo> cabecas_do_grupo(const std::vector<FaceBox>& rostos) {
    std::vector<Retangulo> cabecas;
    for (const FaceBox& r : rostos_do_grupo(rostos)) cabecas.push_back(cabeca_de(r));
    return cabecas;
}

Retangulo uniao(const std::vector<Retangulo>& retangulos) {
    if (retangulos.empty()) return {};
    Retangulo u = retangulos.front();
    for (const Retangulo& r : retangulos) {
        u.x0 = std::min(u.x0, r.x0);
        u.y0 = std::min(u.y0, r.y0);
        u.x1 = std::max(u.x1, r.x1);
        u.y1 = std::max(u.y1, r.y1);
    }
    return u;
}

Imagem renderizar_recorte(const Imagem& imagem, const CropRect& recorte, std::pair<int, int> alvo) {
    const double L = imagem.largura(), A = imagem.altura();
    // Edges stay fractional; the far edges are held inside the image against rounding.
    const Retangulo caixa{recorte.x() * L, recorte.y() * A,
                          std::min(L, (recorte.x() + recorte.width()) * L),
                          std::min(A, (recorte.y() + recorte.height()) * A)};
    return reamostrar(imagem, alvo.first, alvo.second, Filtro::Bicubico, caixa);
}

std::pair<double, double> centro_visual(const Imagem& imagem) {
    const Imagem grade =
        reamostrar(converter(imagem, Canais::Cinza), LADO_GRADE, LADO_GRADE, Filtro::Caixa);
    auto valor = [&](int x, int y) { return static_cast<double>(*grade.pixel(x, y)); };

    double media = 0.0;
    for (int y = 0; y < LADO_GRADE; ++y)
        for (int x = 0; x < LADO_GRADE; ++x) media += valor(x, y);
    media /= LADO_GRADE * LADO_GRADE;

    // Highest contrast, then nearest the centre, then smaller row, then smaller column
    // (rows and columns are scanned in that order, so the first of equals stays).
    int melhor_x = 0, melhor_y = 0;
    double melhor_contraste = -1.0, melhor_distancia = 0.0;
    constexpr int VIZINHOS[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int y = 0; y < LADO_GRADE; ++y) {
        for (int x = 0; x < LADO_GRADE; ++x) {
            const double v = valor(x, y);
            double contraste = std::fabs(v - media);
            for (const auto& d : VIZINHOS) {
                const int nx = x + d[0], ny = y + d[1];
                if (nx >= 0 && nx < LADO_GRADE && ny >= 0 && ny < LADO_GRADE)
                    contraste += std::fabs(v - valor(nx, ny));
            }
            const double cx = x + 0.5 - LADO_GRADE / 2.0, cy = y + 0.5 - LADO_GRADE / 2.0;
            const double distancia = cx * cx + cy * cy;
            if (contraste > melhor_contraste ||
                (contraste == melhor_contraste && distancia < melhor_distancia)) {
                melhor_x = x;
                melhor_y = y;
                melhor_contraste = contraste;
                melhor_distancia = distancia;
            }
        }
    }
    return {(melhor_x + 0.5) / LADO_GRADE, (melhor_y + 0.5) / LADO_GRADE};
}

FrameResult escolher_recorte(const Imagem& imagem, std::pair<int, int> tamanho_alvo,
                             std::optional<std::pair<double, double>> preferred_focus,
                             const FaceDetector& detector) {
    validar_imagem(imagem);
    if (tamanho_alvo.first <= 0 || tamanho_alvo.second <= 0)
        throw Erro(CodigoErro::valor_invalido,
                   "O tamanho alvo deve conter largura e altura inteiras maiores que zero.");
    if (!detector)
        throw Erro(CodigoErro::valor_invalido,
                   "O detector deve retornar caixas de rosto normalizadas válidas.");

    std::vector<FaceBox> rostos = detector(imagem);
    std::vector<FaceBox> confiantes;
    for (const FaceBox& f : rostos)
        if (f.confidence() >= MIN_FACE_CONFIDENCE) confiantes.push_back(f);

    const auto [cw, ch] = tamanho_recorte(imagem, tamanho_alvo);
    const auto foco = foco_efetivo(imagem, preferred_focus);
    const MelhorRecorte melhor = buscar_recorte(cw, ch, foco, confiantes);
    const CropRect recorte(melhor.x, melhor.y, cw, ch);
    const bool seguro = melhor.protegidos == static_cast<int>(confiantes.size());
    return FrameResult{Imagem(), recorte, std::move(rostos), melhor.protegidos, seguro};
}

FrameResult frame_for_mask(const Imagem& imagem, std::pair<int, int> tamanho_alvo,
                           std::optional<std::pair<double, double>> preferred_focus,
                           const FaceDetector& detector) {
    FrameResult quadro = escolher_recorte(imagem, tamanho_alvo, preferred_focus, detector);
    quadro.image = renderizar_recorte(imagem, quadro.crop, tamanho_alvo);
    return quadro;
}

}  // namespace orvela
