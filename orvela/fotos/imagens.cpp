#include "orvela/fotos/imagens.hpp"
#include "orvela/fotos/imagens_interno.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "orvela/base/imagem/reamostragem.hpp"
#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/fotos/analise.hpp"
#include "orvela/fotos/raw.hpp"
#include "orvela/fotos/retencao_interno.hpp"

namespace fs = std::filesystem;

namespace orvela {

const std::vector<std::string> EXTENSOES_JPG = {".jpg", ".jpeg", ".png", ".tif", ".tiff", ".webp"};

const std::map<int, std::vector<Transposicao>> TRANSPOSICOES = {
    {2, {Transposicao::EspelharHorizontal}},
    {3, {Transposicao::Girar180}},
    {4, {Transposicao::EspelharVertical}},
    {5, {Transposicao::Transpor}},    // mirror left-right, then 90° counter-clockwise
    {6, {Transposicao::Girar270}},    // 90° clockwise
    {7, {Transposicao::Transversa}},  // mirror left-right, then 90° clockwise
    {8, {Transposicao::Girar90}},     // 90° counter-clockwise
};

bool Foto::e_raw() const { return raw::e_raw(caminho); }

namespace {

// Lower case for ASCII and for the accented capitals of Latin-1 in UTF-8
// (U+00C0..U+00DE but ×), which is what photo names hold in practice.
std::string minusculas(const std::string& texto) {
    std::string saida = texto;
    for (std::size_t i = 0; i < saida.size(); ++i) {
        auto c = static_cast<unsigned char>(saida[i]);
        if (c >= 'A' && c <= 'Z') {
            saida[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < saida.size()) {
            auto d = static_cast<unsigned char>(saida[i + 1]);
            if (d >= 0x80 && d <= 0x9E && d != 0x97) saida[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return saida;
}

bool digito(char c) { return c >= '0' && c <= '9'; }

bool extensao_desenvolvida(const std::string& extensao) {
    return std::find(EXTENSOES_JPG.begin(), EXTENSOES_JPG.end(), extensao) != EXTENSOES_JPG.end();
}

bool pasta_lrdata(const fs::path& pasta) {
    fs::path p = pasta;
    if (!p.has_filename()) p = p.parent_path();  // "x.lrdata/"
    const std::string nome = minusculas(p.filename().string());
    const std::string sufixo = ".lrdata";
    return nome.size() >= sufixo.size() &&
           nome.compare(nome.size() - sufixo.size(), sufixo.size(), sufixo) == 0;
}

// The candidates in listing order, keyed by capture. A capture's files are kept in
// the order they are to be read: developed files first (the camera's own JPEG of
// a RAW capture is already developed), then RAW files, each kind in listing order.
struct Listagem {
    std::vector<std::vector<std::pair<Foto, bool>>> capturas;  // (file, developed)
    std::unordered_map<std::string, std::size_t> por_chave;    // capture key → index

    void considerar(const fs::path& pasta, const std::string& relativa, const std::string& nome) {
        const auto ponto = nome.rfind('.');
        if (ponto == std::string::npos) return;
        const std::string base = nome.substr(0, ponto);
        const std::string extensao = minusculas(nome.substr(ponto));
        const bool desenvolvida = extensao_desenvolvida(extensao);
        if (!desenvolvida && raw::EXTENSOES.count(extensao) == 0) return;

        const std::string chave =
            minusculas(relativa.empty() ? base : (fs::path(relativa) / base).string());
        const auto [achada, nova] = por_chave.emplace(chave, capturas.size());
        if (nova) capturas.emplace_back();
        auto& arquivos = capturas[achada->second];
        const auto depois = desenvolvida ? std::find_if(arquivos.begin(), arquivos.end(),
                                                        [](const auto& a) { return !a.second; })
                                         : arquivos.end();
        arquivos.insert(depois, {Foto{(pasta / nome).string(), base, {}}, desenvolvida});
    }

    // One Foto per capture: its first file, with the others as its twins.
    std::vector<Foto> fotos() && {
        std::vector<Foto> saida;
        saida.reserve(capturas.size());
        for (auto& arquivos : capturas) {
            Foto foto = std::move(arquivos.front().first);
            for (std::size_t i = 1; i < arquivos.size(); ++i)
                foto.gemeas.push_back(std::move(arquivos[i].first));
            saida.push_back(std::move(foto));
        }
        return saida;
    }
};

// One folder's entries: its sub-folders (not links) and everything else. Only
// regular files are photographs, but a FIFO, a device or a link to a folder named
// like a photograph is listed too: reading it fails at once ("não é um arquivo
// comum", never opened as a stream), so the run reports it instead of skipping it
// without a word.
struct Conteudo {
    std::vector<std::string> arquivos;
    std::vector<std::string> pastas;
};

Conteudo ler_pasta(const fs::path& pasta, std::error_code& ec) {
    Conteudo conteudo;
    fs::directory_iterator it(pasta, ec), fim;
    for (; !ec && it != fim; it.increment(ec)) {
        std::error_code ignorado;
        const fs::directory_entry& entrada = *it;
        const std::string nome = entrada.path().filename().string();
        if (entrada.is_directory(ignorado) && !entrada.is_symlink(ignorado))
            conteudo.pastas.push_back(nome);
        else
            conteudo.arquivos.push_back(nome);
    }
    // In name order, whatever order the platform gives: which twin of a capture is
    // read first, and the order of equal labels, are the same on every machine.
    std::sort(conteudo.arquivos.begin(), conteudo.arquivos.end());
    std::sort(conteudo.pastas.begin(), conteudo.pastas.end());
    return conteudo;
}

// Top-down walk: a folder's files, then its sub-folders; unreadable ones skipped.
void percorrer(const fs::path& pasta, const std::string& relativa, Listagem& listagem) {
    std::error_code ec;
    const Conteudo conteudo = ler_pasta(pasta, ec);
    if (ec) return;
    if (!pasta_lrdata(pasta)) {
        for (const std::string& nome : conteudo.arquivos)
            listagem.considerar(pasta, relativa, nome);
    }
    for (const std::string& sub : conteudo.pastas) {
        percorrer(pasta / sub, relativa.empty() ? sub : (fs::path(relativa) / sub).string(),
                  listagem);
    }
}

unsigned long long numero(const std::string& digitos) {
    unsigned long long valor = 0;
    constexpr auto maximo = std::numeric_limits<unsigned long long>::max();
    for (char c : digitos) {
        const unsigned d = static_cast<unsigned>(c - '0');
        if (valor > (maximo - d) / 10) return maximo;  // absurdly long runs saturate
        valor = valor * 10 + d;
    }
    return valor;
}

// Names held by more than one folder of a recursive listing get their folder in
// their code (compared without case, as the codes are when a choice is read).
void codigos_unicos(const fs::path& raiz, std::vector<Foto>& fotos) {
    std::unordered_map<std::string, int> vezes;
    for (const Foto& foto : fotos) ++vezes[minusculas(foto.rotulo)];
    for (Foto& foto : fotos) {
        if (vezes[minusculas(foto.rotulo)] < 2) continue;
        const fs::path pasta = fs::path(foto.caminho).parent_path().lexically_relative(raiz);
        if (pasta.empty() || pasta == ".") continue;
        foto.rotulo = (pasta / foto.rotulo).generic_string();
        for (Foto& gemea : foto.gemeas) gemea.rotulo = foto.rotulo;
    }
}

}  // namespace

std::vector<PedacoChave> chave_de_ordem(const Foto& foto) {
    const std::string nome = fs::path(foto.caminho).filename().string();
    return chave_natural(nome.substr(0, nome.rfind('.')));
}

std::vector<PedacoChave> chave_natural(const std::string& texto) {
    std::vector<PedacoChave> chave;
    std::size_t i = 0;
    while (true) {
        const std::size_t inicio_texto = i;
        while (i < texto.size() && !digito(texto[i])) ++i;
        chave.emplace_back(minusculas(texto.substr(inicio_texto, i - inicio_texto)));
        if (i == texto.size()) break;
        const std::size_t inicio_numero = i;
        while (i < texto.size() && digito(texto[i])) ++i;
        chave.emplace_back(numero(texto.substr(inicio_numero, i - inicio_numero)));
        if (i == texto.size()) break;
    }
    return chave;
}

std::vector<Foto> listar_fotos(const std::string& pasta, bool recursivo) {
    Listagem listagem;
    const fs::path raiz(pasta);
    if (recursivo) {
        percorrer(raiz, "", listagem);
    } else {
        std::error_code ec;
        if (!fs::exists(raiz, ec))
            throw Erro(CodigoErro::pasta_ilegivel, "Pasta não encontrada: " + pasta);
        if (!fs::is_directory(raiz, ec))
            throw Erro(CodigoErro::pasta_ilegivel, "Não é uma pasta: " + pasta);
        const Conteudo conteudo = ler_pasta(raiz, ec);
        if (ec) throw Erro(CodigoErro::pasta_ilegivel, "Não foi possível ler a pasta: " + pasta);
        if (!pasta_lrdata(raiz)) {
            // Without recursion a folder named like a photograph is reported too.
            std::vector<std::string> nomes = conteudo.arquivos;
            nomes.insert(nomes.end(), conteudo.pastas.begin(), conteudo.pastas.end());
            std::sort(nomes.begin(), nomes.end());
            for (const std::string& nome : nomes) listagem.considerar(raiz, "", nome);
        }
    }
    std::vector<Foto> listadas = std::move(listagem).fotos();
    if (recursivo) codigos_unicos(raiz, listadas);
    std::vector<std::pair<std::vector<PedacoChave>, Foto>> ordenadas;
    for (Foto& foto : listadas) ordenadas.emplace_back(chave_de_ordem(foto), std::move(foto));
    std::stable_sort(ordenadas.begin(), ordenadas.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Foto> fotos;
    fotos.reserve(ordenadas.size());
    for (auto& par : ordenadas) fotos.push_back(std::move(par.second));
    return fotos;
}

Imagem orientar(Imagem imagem, int orientacao) {
    const auto operacoes = TRANSPOSICOES.find(orientacao);
    if (operacoes == TRANSPOSICOES.end()) return imagem;
    for (Transposicao op : operacoes->second) imagem = transpor(imagem, op);
    return imagem;
}

namespace {

// Upright RGB from decoded pixels; the cheaper side of the conversion goes first.
// The decoded record (and its share of the memory budget) lasts until the end.
Imagem endireitar_rgb(ImagemDecodificada decodificada) {
    Imagem img = std::move(decodificada.imagem);
    if (img.canais() == Canais::RGBA) img = converter(img, Canais::RGB);
    img = orientar(std::move(img), decodificada.orientacao);
    if (img.canais() != Canais::RGB) img = converter(img, Canais::RGB);
    return img;
}

// Decodes a photograph, DCT-reduced toward `maior_lado_alvo` when that is > 0.
ImagemDecodificada decodificar_direto(const Foto& foto, int maior_lado_alvo) {
    if (!foto.e_raw()) return decodificar_arquivo(foto.caminho, maior_lado_alvo);
    const std::string nome = nome_arquivo(foto.caminho);
    auto [previa, orientacao] = raw::extrair_previa(foto.caminho);
    if (!previa || previa->empty())
        throw Erro(CodigoErro::imagem_invalida, nome + ": RAW sem pré-visualização embutida");
    ImagemDecodificada decodificada = decodificar_jpeg(*previa, nome, maior_lado_alvo);
    previa.reset();
    decodificada.orientacao = orientacao;  // the container's orientation governs RAW files
    return decodificada;
}

// The same, from the kept decodes when one fits; `reter_esta` keeps this one.
ImagemDecodificada decodificar_foto(const Foto& foto, int maior_lado_alvo,
                                    DecodificacoesRetidas* retidas, bool reter_esta = false) {
    if (maior_lado_alvo <= 0) return decodificar_direto(foto, 0);
    // the file is examined before it is read: a change made meanwhile misses next time
    const auto arquivo = arquivo_para_retencao(retidas, foto.caminho);
    if (arquivo)
        if (auto retida = buscar_retida(*retidas, *arquivo, maior_lado_alvo))
            return std::move(*retida);
    ImagemDecodificada decodificada = decodificar_direto(foto, maior_lado_alvo);
    if (arquivo && reter_esta) reter(*retidas, *arquivo, decodificada);
    return decodificada;
}

// Whether the analysis's decode of the file may be large enough for a preview,
// judged before decoding anything: a JPEG from its header (PNG and TIFF are
// reduced to exactly LADO_ANALISE); a RAW's preview is only known once extracted.
bool medida_pode_servir(const Foto& foto) {
    if (foto.e_raw()) return true;
    const std::string extensao = minusculas(fs::path(foto.caminho).extension().string());
    if (extensao != ".jpg" && extensao != ".jpeg") return false;
    try {
        const TamanhoImagem tamanho = ler_tamanho(foto.caminho);
        return maior_lado_jpeg(tamanho, divisor_jpeg(tamanho, LADO_ANALISE)) >= LADO_MINIMO_PREVIA;
    } catch (const std::exception&) {
        return true;  // the decode reports what is wrong with the file
    }
}

}  // namespace

Imagem abrir(const Foto& foto) { return endireitar_rgb(decodificar_foto(foto, 0, nullptr)); }

namespace {

Imagem reduzir(const Foto& foto, int maior_lado, DecodificacoesRetidas* retidas, bool reter_esta) {
    if (maior_lado <= 0) throw ErroContrato("o lado alvo deve ser positivo");
    return redimensionar(endireitar_rgb(decodificar_foto(foto, maior_lado, retidas, reter_esta)),
                         maior_lado);
}

}  // namespace

Imagem abrir_reduzida(const Foto& foto, int maior_lado, DecodificacoesRetidas* retidas) {
    return reduzir(foto, maior_lado, retidas, false);
}

Imagem abrir_reduzida_retendo(const Foto& foto, int maior_lado, DecodificacoesRetidas* retidas) {
    return reduzir(foto, maior_lado, retidas, true);
}

Imagem abrir_para_previa(const Foto& foto, int maior_lado, DecodificacoesRetidas* retidas) {
    if (maior_lado <= 0) throw ErroContrato("o lado alvo deve ser positivo");
    if (medida_pode_servir(foto)) {
        Imagem medida = endireitar_rgb(decodificar_foto(foto, LADO_ANALISE, retidas));
        if (std::max(medida.largura(), medida.altura()) >= LADO_MINIMO_PREVIA)
            return redimensionar(std::move(medida), maior_lado);
    }
    return abrir_reduzida(foto, maior_lado, retidas);
}

namespace {

// The decoded picture reduced until one side meets the size; never enlarged.
Imagem cobrir(Imagem imagem, int largura, int altura) {
    const double escala = std::max(static_cast<double>(largura) / imagem.largura(),
                                   static_cast<double>(altura) / imagem.altura());
    if (escala >= 1.0) return imagem;
    const int w = std::max(largura, static_cast<int>(std::ceil(imagem.largura() * escala - 1e-9)));
    const int h = std::max(altura, static_cast<int>(std::ceil(imagem.altura() * escala - 1e-9)));
    if (w >= imagem.largura() && h >= imagem.altura()) return imagem;
    return reamostrar(imagem, w, h, Filtro::Lanczos3);
}

}  // namespace

// The long side there, one pixel more to absorb the rounding of the measured proportion.
int alvo_cobrindo(int largura, int altura, double proporcao) {
    if (largura <= 0 || altura <= 0) throw ErroContrato("cobertura de um tamanho vazio");
    if (!std::isfinite(proporcao) || proporcao <= 0.0) proporcao = 1.0;
    const double longo = proporcao >= 1.0 ? std::max<double>(largura, altura * proporcao)
                                          : std::max<double>(altura, largura / proporcao);
    return static_cast<int>(std::ceil(longo)) + 1;
}

Imagem abrir_cobrindo(const Foto& foto, int largura, int altura, double proporcao,
                      DecodificacoesRetidas* retidas) {
    const int alvo = alvo_cobrindo(largura, altura, proporcao);
    return cobrir(endireitar_rgb(decodificar_foto(foto, alvo, retidas)), largura, altura);
}

DecodificacaoReduzida::DecodificacaoReduzida(const Foto& foto, int maior_lado,
                                             DecodificacoesRetidas* retidas)
    : foto_(foto), lado_(maior_lado), retidas_(retidas) {
    if (maior_lado <= 0) throw ErroContrato("o lado alvo deve ser positivo");
    ImagemDecodificada decodificada = decodificar_foto(foto, maior_lado, retidas);
    tamanho_jpeg_ = decodificada.tamanho_jpeg;
    divisor_ = decodificada.divisor_jpeg;
    em_pe_ = endireitar_rgb(std::move(decodificada));
}

DecodificacaoReduzida::DecodificacaoReduzida(const Foto& foto, Imagem em_pe, bool inteira)
    : foto_(foto),
      lado_(std::max(em_pe.largura(), em_pe.altura())),
      em_pe_(std::move(em_pe)),
      ja_decodificada_(true),
      inteira_(inteira) {
    if (em_pe_.vazia()) throw ErroContrato("decodificação guardada vazia");
}

bool DecodificacaoReduzida::serve(int maior_lado_alvo) const {
    if (ja_decodificada_) return inteira_ || maior_lado_alvo <= lado_;
    return maior_lado_alvo == lado_ ||
           (divisor_ > 0 && divisor_jpeg(tamanho_jpeg_, maior_lado_alvo) == divisor_);
}

Imagem DecodificacaoReduzida::reduzida(int maior_lado) const {
    if (!serve(maior_lado)) return abrir_reduzida(foto_, maior_lado, retidas_);
    return redimensionar(em_pe_.clonar(), maior_lado);
}

Imagem DecodificacaoReduzida::cobrindo(int largura, int altura, double proporcao) const {
    const int alvo = alvo_cobrindo(largura, altura, proporcao);
    if (!serve(alvo)) return abrir_cobrindo(foto_, largura, altura, proporcao, retidas_);
    return cobrir(em_pe_.clonar(), largura, altura);
}

Imagem redimensionar(Imagem imagem, int maior_lado) {
    if (maior_lado <= 0) throw ErroContrato("o lado alvo deve ser positivo");
    if (std::max(imagem.largura(), imagem.altura()) <= maior_lado) return imagem;
    const auto [largura, altura] = tamanho_reduzido(imagem.largura(), imagem.altura(), maior_lado);
    return reamostrar(imagem, largura, altura, Filtro::Lanczos3);
}

Imagem recortar_para_preencher(const Imagem& imagem, int largura, int altura,
                               std::pair<double, double> centro) {
    if (largura <= 0 || altura <= 0) throw ErroContrato("recorte para um tamanho vazio");
    const double w = imagem.largura(), h = imagem.altura();
    const double alvo = static_cast<double>(largura) / altura;
    const double fonte = w / h;
    double caixa_w = w, caixa_h = h;
    if (fonte > alvo)
        caixa_w = alvo * h;
    else if (fonte < alvo)
        caixa_h = w / alvo;
    auto normalizar = [](double c) { return (c >= 0.0 && c <= 1.0) ? c : 0.5; };  // NaN too
    const double esquerda = (w - caixa_w) * normalizar(centro.first);
    const double topo = (h - caixa_h) * normalizar(centro.second);
    const Retangulo caixa{esquerda, topo, std::min(w, esquerda + caixa_w),
                          std::min(h, topo + caixa_h)};
    return reamostrar(imagem, largura, altura, Filtro::Lanczos3, caixa);
}

}  // namespace orvela
