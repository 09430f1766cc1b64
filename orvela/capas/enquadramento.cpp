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

std::vector<FaceBox> detect_faces(const Imagem& imagem) {
    validar_imagem(imagem);
    return detect_faces_com(imagem, cascade_path());
}

namespace {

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

// A cascade file's classifiers, read once per process for each search running at
// the same time: OpenCV's classifier keeps scratch state while it detects, and
// detects on one core, so the photograph pool's threads each borrow a copy
// instead of waiting for one.
struct CascadeCarregado {
    std::string caminho;
    std::mutex guarda;
    std::vector<std::unique_ptr<cv::CascadeClassifier>> livres;
};

CascadeCarregado& cascade(const std::string& caminho) {
    static std::mutex guarda;
    static std::map<std::string, std::unique_ptr<CascadeCarregado>> carregados;
    std::lock_guard trava(guarda);
    if (auto it = carregados.find(caminho); it != carregados.end()) return *it->second;
    auto novo = std::make_unique<CascadeCarregado>();
    novo->caminho = caminho;
    novo->livres.push_back(ler_cascade(caminho));  // a missing file fails here, once
    return *carregados.emplace(caminho, std::move(novo)).first->second;
}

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

// One detection, in pixels of the searched picture, with the number of raw hits
// the cascade grouped into it: a face gathers dozens, a stray pattern a handful.
struct Deteccao {
    cv::Rect caixa;
    int vizinhos = 0;
};

// The cascades' smallest window is 40 pixels; `menor` raises it.
std::vector<Deteccao> buscar(CascadeCarregado& carregado, const cv::Mat& cinza,
                             bool espelhada = false, int menor = 40) {
    cv::Mat virada;
    if (espelhada) cv::flip(cinza, virada, 1);
    std::vector<cv::Rect> caixas;
    std::vector<int> vizinhos;
    std::unique_ptr<cv::CascadeClassifier> classificador;
    {
        std::lock_guard trava(carregado.guarda);
        if (!carregado.livres.empty()) {
            classificador = std::move(carregado.livres.back());
            carregado.livres.pop_back();
        }
    }
    if (!classificador)
        classificador = ler_cascade(carregado.caminho);  // another search is running
    classificador->detectMultiScale(espelhada ? virada : cinza, caixas, vizinhos, 1.1, 5, 0,
                                    cv::Size(menor, menor));
    {
        std::lock_guard trava(carregado.guarda);
        carregado.livres.push_back(std::move(classificador));
    }
    std::vector<Deteccao> deteccoes;
    for (std::size_t i = 0; i < caixas.size(); ++i) {
        cv::Rect caixa = caixas[i];
        if (espelhada) caixa.x = cinza.cols - caixa.x - caixa.width;
        deteccoes.push_back({caixa, i < vizinhos.size() ? vizinhos[i] : 0});
    }
    return deteccoes;
}

// Normalized boxes, sorted by pixel box (x, then y, width, height).
std::vector<FaceBox> normalizar(std::vector<Deteccao> deteccoes, const cv::Mat& cinza) {
    std::sort(deteccoes.begin(), deteccoes.end(), [](const Deteccao& a, const Deteccao& b) {
        return std::tie(a.caixa.x, a.caixa.y, a.caixa.width, a.caixa.height) <
               std::tie(b.caixa.x, b.caixa.y, b.caixa.width, b.caixa.height);
    });
    std::vector<FaceBox> rostos;
    rostos.reserve(deteccoes.size());
    const double L = cinza.cols, A = cinza.rows;
    for (const Deteccao& d : deteccoes) {
        // held inside the picture against the last pixel of rounding
        const double x = std::clamp<double>(d.caixa.x, 0, L),
                     y = std::clamp<double>(d.caixa.y, 0, A);
        rostos.push_back(FaceBox::from_pixels(
            {x, y, std::min<double>(d.caixa.width, L - x), std::min<double>(d.caixa.height, A - y)},
            {cinza.cols, cinza.rows}, 1.0));
    }
    return rostos;
}

// Detections of the same picture that gathered under a quarter of the strongest
// one's hits are stray patterns (a shuttle model beside a portrait), not faces.
void sem_deteccoes_fracas(std::vector<Deteccao>& deteccoes) {
    int forte = 0;
    for (const Deteccao& d : deteccoes) forte = std::max(forte, d.vizinhos);
    std::erase_if(deteccoes, [forte](const Deteccao& d) { return d.vizinhos * 4 < forte; });
}

}  // namespace

std::vector<FaceBox> rostos_para_capa(const Imagem& imagem, int lado_maximo) {
    validar_imagem(imagem);
    const std::string frontal = cascade_path();
    CascadeCarregado* carregado = nullptr;
    try {
        carregado = &cascade(frontal);
    } catch (const Erro& e) {
        if (e.codigo() != CodigoErro::recurso_ausente) throw;
        return {};  // the cover then crops as it would without faces
    }
    const cv::Mat cinza = cinza_para_busca(imagem, lado_maximo);
    std::vector<Deteccao> deteccoes = buscar(*carregado, cinza);
    sem_deteccoes_fracas(deteccoes);
    if (deteccoes.empty()) {
        // A face turned aside (a camera operator at the viewfinder) escapes the
        // frontal cascade. The profile one sees faces turned one way, so it also
        // searches the mirrored picture; three searches cost too much to run where
        // a frontal face was already found. A face in profile steers a cover
        // only as the photograph's subject, an eighth of its longest side or more:
        // the small windows are most of a search's cost, and a landscape or an
        // object (most of a session's photographs) has no frontal face to stop it.
        const std::filesystem::path perfil =
            std::filesystem::path(frontal).parent_path() / CASCADE_PERFIL_FILE_NAME;
        const int menor = std::max(40, std::max(cinza.cols, cinza.rows) / 8);
        try {
            CascadeCarregado& carregado_perfil = cascade(perfil.string());
            deteccoes = buscar(carregado_perfil, cinza, false, menor);
            std::vector<Deteccao> espelhadas = buscar(carregado_perfil, cinza, true, menor);
            deteccoes.insert(deteccoes.end(), espelhadas.begin(), espelhadas.end());
            sem_deteccoes_fracas(deteccoes);
        } catch (const Erro& e) {
            // without the profile cascade, frontal faces are all a cover knows
            if (e.codigo() != CodigoErro::recurso_ausente) throw;
        }
    }
    return normalizar(std::move(deteccoes), cinza);
}

std::vector<FaceBox> detect_faces_com(const Imagem& imagem, const std::string& caminho) {
    return detect_faces_com(imagem, caminho, LADO_DETECCAO_ROSTOS);
}

std::vector<FaceBox> detect_faces_com(const Imagem& imagem, const std::string& caminho,
                                      int lado_maximo) {
    validar_imagem(imagem);
    CascadeCarregado& carregado = cascade(caminho);
    const cv::Mat cinza = cinza_para_busca(imagem, lado_maximo);
    return normalizar(buscar(carregado, cinza), cinza);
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
