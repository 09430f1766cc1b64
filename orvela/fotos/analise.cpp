#include "orvela/fotos/analise.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>
#include <variant>

#include <opencv2/imgproc.hpp>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/reamostragem.hpp"
#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/sistema/paralelo.hpp"
#include "orvela/fotos/imagens_interno.hpp"

namespace orvela {

namespace {

cv::Mat como_mat(const Imagem& imagem) {
    return cv::Mat(imagem.altura(), imagem.largura(), CV_8UC(imagem.n_canais()),
                   const_cast<std::uint8_t*>(imagem.dados()), imagem.passo());
}

// Σ (grey − 3×3 box blur)² / (N × 255²); the blur repeats edge pixels.
double variancia_local(const cv::Mat& cinza) {
    if (cinza.empty()) return 0.0;
    cv::Mat borrada;
    cv::blur(cinza, borrada, cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    double soma = 0.0;
    for (int y = 0; y < cinza.rows; ++y) {
        const std::uint8_t* a = cinza.ptr<std::uint8_t>(y);
        const std::uint8_t* b = borrada.ptr<std::uint8_t>(y);
        for (int x = 0; x < cinza.cols; ++x) {
            const double d = static_cast<double>(a[x]) - static_cast<double>(b[x]);
            soma += d * d;
        }
    }
    return soma / (static_cast<double>(cinza.total()) * 65025.0);
}

// Mid-grey mean and no clipped pixels score 1.
double exposicao(const cv::Mat& cinza) {
    std::array<std::uint64_t, 256> histograma{};
    for (int y = 0; y < cinza.rows; ++y) {
        const std::uint8_t* linha = cinza.ptr<std::uint8_t>(y);
        for (int x = 0; x < cinza.cols; ++x) ++histograma[linha[x]];
    }
    const double total = std::max<double>(1.0, static_cast<double>(cinza.total()));
    double soma = 0.0;
    std::uint64_t cortados = 0;
    for (int nivel = 0; nivel < 256; ++nivel) {
        soma += static_cast<double>(nivel) * static_cast<double>(histograma[nivel]);
        if (nivel <= 5 || nivel >= 250) cortados += histograma[nivel];
    }
    const double media = soma / total / 255.0;
    const double equilibrio = 1.0 - std::min(1.0, std::abs(media - 0.5) * 2.0);
    return std::clamp(equilibrio * (1.0 - static_cast<double>(cortados) / total), 0.0, 1.0);
}

// Share of pixels above 28 after the 8-neighbour edge kernel; the one-pixel border
// is left unfiltered and keeps its grey values.
double densidade_bordas(const cv::Mat& cinza) {
    if (cinza.empty()) return 0.0;
    cv::Mat saida = cinza.clone();
    if (cinza.rows > 2 && cinza.cols > 2) {
        const cv::Mat nucleo = (cv::Mat_<float>(3, 3) << -1, -1, -1, -1, 8, -1, -1, -1, -1);
        cv::Mat filtrada;
        cv::filter2D(cinza, filtrada, CV_8U, nucleo, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        const cv::Rect interior(1, 1, cinza.cols - 2, cinza.rows - 2);
        filtrada(interior).copyTo(saida(interior));
    }
    return static_cast<double>(cv::countNonZero(saida > 28)) / static_cast<double>(saida.total());
}

// 768 bits: for each of 16 rows and 16 columns of a 17 × 16 bilinear thumbnail,
// per channel R, G, B, whether the pixel is brighter than its right neighbour.
std::bitset<768> hash_diferenca(const Imagem& rgb) {
    const Imagem miniatura = reamostrar(rgb, 17, 16, Filtro::Bilinear);
    std::bitset<768> bits;
    std::size_t posicao = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const std::uint8_t* a = miniatura.pixel(x, y);
            const std::uint8_t* b = miniatura.pixel(x + 1, y);
            for (int c = 0; c < 3; ++c) bits[posicao++] = a[c] > b[c];
        }
    }
    return bits;
}

std::array<double, 3> cor_media(const Imagem& rgb) {
    std::array<double, 3> soma{};
    for (int y = 0; y < rgb.altura(); ++y) {
        const std::uint8_t* linha = rgb.linha(y);
        for (int x = 0; x < rgb.largura(); ++x)
            for (int c = 0; c < 3; ++c) soma[c] += linha[3 * x + c];
    }
    const double n = std::max<double>(1.0, static_cast<double>(rgb.largura()) * rgb.altura());
    for (double& s : soma) s = s / n / 255.0;
    return soma;
}

// ---- per-file outcomes kept in the caller's MedidasGuardadas ----
// A file is measured once while its size and modification time stay the same; a
// changed file replaces its entry.
using Resultado = std::variant<Medidas, std::string>;  // measurements or failure message

std::optional<std::pair<std::string, ImpressaoArquivo>> identificar(const std::string& caminho) {
    std::error_code erro;
    const auto absoluto = std::filesystem::absolute(caminho, erro);
    if (erro) return std::nullopt;
    const auto impressao = impressao_arquivo(absoluto);
    if (!impressao) return std::nullopt;
    return std::make_pair(absoluto.lexically_normal().string(), *impressao);
}

}  // namespace

struct MedidaGuardada {
    ImpressaoArquivo impressao;
    Resultado resultado;
};

namespace {

// Decodes through the reduction path and measures; any error becomes the failure
// message. `duradouro` is false for a passing shortage of memory, which is not
// remembered for the file.
Resultado medir_arquivo(const Foto& foto, bool& duradouro, DecodificacoesRetidas* retidas) {
    duradouro = true;
    try {
        const Imagem reduzida = abrir_reduzida_retendo(foto, LADO_ANALISE, retidas);
        return medir(reduzida);
    } catch (const Cancelado&) {
        throw;
    } catch (const std::bad_alloc& e) {
        duradouro = false;
        return mensagem_para_usuario(e);
    } catch (const std::exception& e) {
        return mensagem_para_usuario(e);
    }
}

Resultado medir_com_cache(const Foto& foto, CachesFotos* caches) {
    bool duradouro = true;
    DecodificacoesRetidas* retidas = caches ? &caches->retidas : nullptr;
    const auto identidade = caches ? identificar(foto.caminho) : std::nullopt;
    if (!identidade) return medir_arquivo(foto, duradouro, retidas);
    const auto guardada = caches->medidas.buscar(
        identidade->first, [&](const auto& m) { return m->impressao == identidade->second; });
    if (guardada) return (*guardada)->resultado;
    Resultado resultado = medir_arquivo(foto, duradouro, retidas);
    // counted as one: the bound is a number of files
    if (duradouro)
        caches->medidas.guardar(
            identidade->first,
            std::make_shared<const MedidaGuardada>(MedidaGuardada{identidade->second, resultado}),
            1);
    return resultado;
}

struct Medida {
    Foto foto;  // the capture's file that was read
    int index;
    Medidas medidas;
    int avaliacao = 0;
    std::string rotulo_cor;
    bool escolhida = false;
};

// (v − min) / (max − min) over the session; all zero when max ≤ min.
std::vector<double> normalizar(const std::vector<double>& valores) {
    std::vector<double> saida(valores.size(), 0.0);
    if (valores.empty()) return saida;
    const auto [menor, maior] = std::minmax_element(valores.begin(), valores.end());
    if (*maior <= *menor) return saida;
    for (std::size_t i = 0; i < valores.size(); ++i)
        saida[i] = (valores[i] - *menor) / (*maior - *menor);
    return saida;
}

// Single pass: a photograph joins the first group whose representative is close in
// both hash (≤ 10 % of bits) and mean colour (≤ 0.12); otherwise it founds a group.
std::vector<int> grupos_semelhanca(const std::vector<Medida>& medidas) {
    std::vector<int> grupos;
    std::vector<const Medidas*> representantes;
    for (const Medida& m : medidas) {
        int grupo = -1;
        for (std::size_t g = 0; g < representantes.size() && grupo < 0; ++g) {
            const Medidas& r = *representantes[g];
            const double hash = static_cast<double>((m.medidas.hash ^ r.hash).count()) / 768.0;
            double cor = 0.0;
            for (int c = 0; c < 3; ++c) {
                const double d = m.medidas.cor_media[c] - r.cor_media[c];
                cor += d * d;
            }
            if (hash <= 0.1 && std::sqrt(cor) <= 0.12) grupo = static_cast<int>(g);
        }
        if (grupo < 0) {
            grupo = static_cast<int>(representantes.size());
            representantes.push_back(&m.medidas);
        }
        grupos.push_back(grupo);
    }
    return grupos;
}

}  // namespace

Medidas medir(const Imagem& rgb) {
    const Imagem cinza = converter(rgb, Canais::Cinza);
    const cv::Mat mat_cinza = como_mat(cinza);
    Medidas m;
    m.width = rgb.largura();
    m.height = rgb.altura();
    m.nitidez_bruta = variancia_local(mat_cinza);
    m.exposicao = exposicao(mat_cinza);
    m.densidade_bruta = densidade_bordas(mat_cinza);
    m.hash = hash_diferenca(rgb);
    m.cor_media = cor_media(rgb);
    return m;
}

std::optional<Medidas> medir_foto(const Foto& foto, CachesFotos* caches) {
    Resultado r = medir_com_cache(foto, caches);
    if (const auto* medidas = std::get_if<Medidas>(&r)) return *medidas;
    return std::nullopt;
}

AnalysisResult analisar_fotos(const std::vector<Foto>& fotos, const Cancelar& cancelar,
                              const ProgressoAnalise& progresso, CachesFotos* caches,
                              OrdemFotos ordem) {
    const std::vector<const Foto*> ordenadas = ordenar_fotos(fotos, ordem);

    // One capture's outcome: the file read and its measurements, if any, and the
    // files left out.
    struct Leitura {
        std::optional<std::pair<Foto, Medidas>> medida;
        std::vector<Falha> falhas;
    };
    const auto medir_captura = [caches](const Foto& foto) {
        Leitura leitura;
        leitura.medida = ler_captura(foto, leitura.falhas, [caches](const Foto& arquivo) {
            Resultado r = medir_com_cache(arquivo, caches);
            // The failure's message was written where it was raised; its code is not kept.
            if (auto* falha = std::get_if<std::string>(&r))
                throw Erro(CodigoErro::imagem_invalida, *falha);
            return std::get<Medidas>(std::move(r));
        });
        return leitura;
    };

    AnalysisResult resultado;
    std::vector<Medida> medidas;
    // Photographs are measured on the pool and taken back here in order: the
    // failures, the progress reports and the token's reading come out as in a
    // single-threaded run. A token set while some photographs are in flight ends
    // the analysis at the next one handed back; those measured ahead are dropped.
    em_ordem(
        static_cast<int>(ordenadas.size()),
        [&](int i) -> std::optional<Leitura> {
            if (cancelado(cancelar)) return std::nullopt;
            return medir_captura(*ordenadas[static_cast<std::size_t>(i)]);
        },
        [&](int i, std::optional<Leitura> r) {
            if (cancelado(cancelar) || !r) return false;
            const Foto& foto = *ordenadas[static_cast<std::size_t>(i)];
            if (r->medida)
                medidas.push_back({std::move(r->medida->first), i, r->medida->second,
                                   foto.catalogo.avaliacao_efetiva(),
                                   foto.catalogo.rotulo_cor.value_or(""),
                                   foto.catalogo.escolhida.value_or(false)});
            for (Falha& falha : r->falhas) resultado.failures.push_back(std::move(falha));
            if (progresso) progresso(i + 1, static_cast<int>(ordenadas.size()), foto.rotulo);
            return true;
        });

    std::vector<double> nitidez, densidade;
    for (const Medida& m : medidas) {
        nitidez.push_back(m.medidas.nitidez_bruta);
        densidade.push_back(m.medidas.densidade_bruta);
    }
    nitidez = normalizar(nitidez);
    densidade = normalizar(densidade);
    const std::vector<int> grupos = grupos_semelhanca(medidas);

    for (std::size_t k = 0; k < medidas.size(); ++k) {
        const Medida& m = medidas[k];
        const double exposicao_foto = m.medidas.exposicao;
        const double qualidade =
            std::clamp(0.5 * nitidez[k] + 0.3 * exposicao_foto + 0.2 * densidade[k], 0.0, 1.0);
        resultado.photos.push_back(PhotoInfo{.id = m.foto.caminho,
                                             .path = m.foto.caminho,
                                             .label = m.foto.rotulo,
                                             .width = m.medidas.width,
                                             .height = m.medidas.height,
                                             .index = m.index,
                                             .sharpness = nitidez[k],
                                             .exposure = exposicao_foto,
                                             .density = densidade[k],
                                             .quality = qualidade,
                                             .similarity_group = grupos[k],
                                             .avaliacao = m.avaliacao,
                                             .rotulo_cor = m.rotulo_cor,
                                             .escolhida = m.escolhida});
    }
    return resultado;
}

}  // namespace orvela
