#include "orvela/projeto/projeto.hpp"
#include "orvela/projeto/projeto_interno.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <stdexcept>
#include <variant>

#include "orvela/base/sistema/arquivo_atomico.hpp"
#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/base/texto/texto.hpp"
#include "orvela/capas/capas.hpp"
#include "orvela/plano/templates.hpp"

namespace orvela {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// ---- messages ----

constexpr const char* JSON_ILEGIVEL = "Projeto inválido: JSON não pôde ser lido.";
constexpr const char* NAO_E_OBJETO = "Projeto inválido: conteúdo JSON esperado.";
constexpr const char* METADADOS_MALFORMADOS = "Projeto inválido: metadados malformados.";
constexpr const char* PLANO_AUSENTE = "Projeto inválido: plano ausente ou malformado.";
constexpr const char* PLANO_MALFORMADO = "Projeto inválido: plano malformado.";
constexpr const char* PLANO_VAZIO = "Projeto inválido: o plano não tem páginas nem capa.";

// ---- limits of what a file may hold ----

// Nesting deeper than this is no project: the reader refuses it while parsing, so
// no recursive step (copy, comparison, destruction) ever sees a hostile depth.
constexpr int PROFUNDIDADE_MAXIMA = 64;
// Texts printed on the cover and the pages are bounded (TEXTO_MAXIMO_PROJETO), so
// that no fitting or measuring runs over megabytes of title.

// Paths and ids, in bytes (the longest path the system accepts).
constexpr std::size_t CAMINHO_MAXIMO = 4096;

bool e_texto_exibido(std::string_view campo) {
    return campo == "titulo" || campo == "subtitulo" || campo == "estudio" || campo == "site" ||
           campo == "chamada" || campo == "nota_capa";
}

// ---- texts that are not UTF-8 ----
//
// JSON holds only UTF-8, but a file name copied from another system may hold any
// bytes (Latin-1 "Jo\xe3o.jpg"). Such a text is written as U+0000 followed by one
// character per byte, U+0000..U+00FF, the byte's own value (Latin-1), and read back
// byte for byte, so reopening the project finds the same file. No path can contain
// U+0000, so the marked form never collides with a real text; a text that happens
// to start with U+0000 is marked too, which keeps the mapping reversible.

constexpr char MARCA_BYTES = '\0';

std::string texto_gravavel(const std::string& texto) {
    if (primeiro_byte_invalido_utf8(texto) == std::string::npos &&
        (texto.empty() || texto[0] != MARCA_BYTES))
        return texto;
    std::string marcado(1, MARCA_BYTES);
    for (unsigned char byte : texto) anexar_utf8(marcado, byte);
    return marcado;
}

// The original bytes of a written text; nothing when a marked text holds a
// character above U+00FF.
std::optional<std::string> texto_lido(const std::string& gravado) {
    if (gravado.empty() || gravado[0] != MARCA_BYTES) return gravado;
    std::string bytes;
    for (char32_t c : decodificar_utf8(std::string_view(gravado).substr(1))) {
        if (c > 0xFF) return std::nullopt;
        bytes += static_cast<char>(c);
    }
    return bytes;
}

// Every text of a tree being written, in its writable form.
void tornar_gravavel(Json& no) {
    if (no.is_string()) {
        no = texto_gravavel(no.get_ref<const std::string&>());
    } else if (no.is_structured()) {
        for (auto& filho : no) tornar_gravavel(filho);
    }
}

// ---- the configuration fields, in their fixed order ----

using Membro =
    std::variant<std::string ConfigCampos::*, int ConfigCampos::*, std::int64_t ConfigCampos::*,
                 bool ConfigCampos::*, double ConfigCampos::*,
                 std::vector<std::string> ConfigCampos::*, NivelQualidade ConfigCampos::*,
                 EstiloCapa ConfigCampos::*, Modo ConfigCampos::*, FundoPaginas ConfigCampos::*,
                 ModoDiagramacao ConfigCampos::*, FormatoLivro ConfigCampos::*,
                 OrdemFotos ConfigCampos::*>;

struct Campo {
    std::string_view nome;
    Membro membro;
};

using C = ConfigCampos;
const std::array<Campo, 41> CAMPOS{{
    {"pasta", &C::pasta},
    {"saida", &C::saida},
    {"titulo", &C::titulo},
    {"subtitulo", &C::subtitulo},
    {"por_pagina", &C::por_pagina},
    {"paisagem", &C::paisagem},
    {"girar_horizontais", &C::girar_horizontais},
    {"qualidade", &C::qualidade},
    {"marca_dagua", &C::marca_dagua},
    {"mostrar_codigos", &C::mostrar_codigos},
    {"marca_opacidade", &C::marca_opacidade},
    {"marca_largura", &C::marca_largura},
    {"logo", &C::logo},
    {"estudio", &C::estudio},
    {"site", &C::site},
    {"cor_fundo", &C::cor_fundo},
    {"fundo_paginas", &C::fundo_paginas},
    {"sombra_fotos", &C::sombra_fotos},
    {"recursivo", &C::recursivo},
    {"sangria_mm", &C::sangria_mm},
    {"formato", &C::formato},
    {"impressao", &C::impressao},
    {"perfil_impressao", &C::perfil_impressao},
    {"capa_mosaico", &C::capa_mosaico},
    {"estilo_capa", &C::estilo_capa},
    {"foto_capa_id", &C::foto_capa_id},
    {"capa_foco_x", &C::capa_foco_x},
    {"capa_foco_y", &C::capa_foco_y},
    {"capa_zoom", &C::capa_zoom},
    {"capa_enquadramento", &C::capa_enquadramento},
    {"chamada", &C::chamada},
    {"nota_capa", &C::nota_capa},
    {"limite", &C::limite},
    {"modo", &C::modo},
    {"semente", &C::semente},
    {"cover_ids", &C::cover_ids},
    {"diagramacao", &C::diagramacao},
    {"medianiz_mm", &C::medianiz_mm},
    {"ordem", &C::ordem},
    {"avaliacao_minima", &C::avaliacao_minima},
    {"pacote", &C::pacote},
}};

bool e_campo(const std::string& nome) {
    return std::any_of(CAMPOS.begin(), CAMPOS.end(),
                       [&](const Campo& c) { return c.nome == nome; });
}

// Raised to the lower bound first, then lowered to the upper one, so that a
// not-a-number value ends at the lower bound.
double limitar(double valor, double minimo, double maximo) {
    if (!(valor >= minimo)) valor = minimo;
    if (valor > maximo) valor = maximo;
    return valor;
}

// ---- strict JSON conversions (a mismatch is a malformed project) ----

[[noreturn]] void tipo_errado(std::string_view) {
    throw Erro(CodigoErro::projeto_invalido, METADADOS_MALFORMADOS);
}

std::int64_t inteiro(const Json& valor, std::string_view o_que) {
    if (valor.is_number_unsigned()) {
        const auto u = valor.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            tipo_errado(o_que);
        return static_cast<std::int64_t>(u);
    }
    if (valor.is_number_integer()) return valor.get<std::int64_t>();
    tipo_errado(o_que);
}

int inteiro_curto(const Json& valor, std::string_view o_que) {
    const std::int64_t n = inteiro(valor, o_que);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        tipo_errado(o_que);
    return static_cast<int>(n);
}

std::string texto(const Json& valor, std::string_view o_que) {
    if (!valor.is_string()) tipo_errado(o_que);
    const std::string& gravado = valor.get_ref<const std::string&>();
    const auto longo_demais = [&] {
        throw Erro(CodigoErro::projeto_invalido,
                   "Projeto inválido: o campo " + std::string(o_que) + " passa de " +
                       std::to_string(TEXTO_MAXIMO_PROJETO) + " caracteres.");
    };
    if (gravado.size() > CAMINHO_MAXIMO * 2 + 1) {  // before decoding megabytes
        if (e_texto_exibido(o_que)) longo_demais();
        tipo_errado(o_que);
    }
    std::optional<std::string> lido = texto_lido(gravado);
    if (!lido) tipo_errado(o_que);
    if (e_texto_exibido(o_que) && decodificar_utf8(*lido).size() > TEXTO_MAXIMO_PROJETO)
        longo_demais();
    if (lido->size() > CAMINHO_MAXIMO) tipo_errado(o_que);
    return std::move(*lido);
}

std::vector<std::string> textos(const Json& valor, std::string_view o_que) {
    if (!valor.is_array()) tipo_errado(o_que);
    std::vector<std::string> resultado;
    resultado.reserve(valor.size());
    for (const auto& elemento : valor) resultado.push_back(texto(elemento, o_que));
    return resultado;
}

void ler_campo(ConfigCampos& campos, const Campo& campo, const Json& valor) {
    std::visit(
        [&](auto membro) {
            using T = std::remove_reference_t<decltype(campos.*membro)>;
            if constexpr (std::is_same_v<T, std::string>) {
                campos.*membro = texto(valor, campo.nome);
            } else if constexpr (std::is_same_v<T, int>) {
                campos.*membro = inteiro_curto(valor, campo.nome);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                campos.*membro = inteiro(valor, campo.nome);
            } else if constexpr (std::is_same_v<T, bool>) {
                if (!valor.is_boolean()) tipo_errado(campo.nome);
                campos.*membro = valor.get<bool>();
            } else if constexpr (std::is_same_v<T, double>) {
                if (!valor.is_number()) tipo_errado(campo.nome);
                campos.*membro = valor.get<double>();
            } else if constexpr (std::is_same_v<T, NivelQualidade>) {
                const std::string nome_lido = texto(valor, campo.nome);
                const auto qualidade = qualidade_de_nome(nome_lido);
                if (!qualidade)
                    throw Erro(CodigoErro::projeto_invalido,
                               "Projeto inválido: o campo qualidade não aceita '" + nome_lido +
                                   "'. Use leve, normal ou alta.");
                campos.*membro = *qualidade;
            } else if constexpr (std::is_same_v<T, EstiloCapa>) {
                campos.*membro = validate_cover_style(texto(valor, campo.nome));
            } else if constexpr (std::is_same_v<T, FundoPaginas>) {
                const auto fundo = fundo_de_nome(texto(valor, campo.nome));
                if (!fundo)
                    throw Erro(CodigoErro::projeto_invalido,
                               "Projeto inválido: fundo das páginas inválido.");
                campos.*membro = *fundo;
            } else if constexpr (std::is_same_v<T, Modo>) {
                const auto modo = modo_de_nome(texto(valor, campo.nome));
                if (!modo) tipo_errado(campo.nome);
                campos.*membro = *modo;
            } else if constexpr (std::is_same_v<T, ModoDiagramacao>) {
                const auto diagramacao = diagramacao_de_nome(texto(valor, campo.nome));
                if (!diagramacao) tipo_errado(campo.nome);
                campos.*membro = *diagramacao;
            } else if constexpr (std::is_same_v<T, FormatoLivro>) {
                const auto formato = formato_de_nome(texto(valor, campo.nome));
                if (!formato)
                    throw Erro(CodigoErro::projeto_invalido,
                               "Projeto inválido: formato do livro inválido.");
                campos.*membro = *formato;
            } else if constexpr (std::is_same_v<T, OrdemFotos>) {
                const auto ordem = ordem_de_nome(texto(valor, campo.nome));
                if (!ordem) tipo_errado(campo.nome);
                campos.*membro = *ordem;
            } else {
                campos.*membro = textos(valor, campo.nome);
            }
        },
        campo.membro);
}

// ---- plans ----

PapelPagina papel(const Json& valor) {
    const auto lido = papel_de_nome(texto(valor, "role"));
    if (!lido) tipo_errado("role");
    return *lido;
}

Json dados_do_plano(const BookPlan& plano) {
    Json paginas = Json::array();
    for (const PagePlan& pagina : plano.pages) {
        Json p = Json::object();
        p["number"] = pagina.number;
        p["template_id"] = pagina.template_id;
        p["photo_ids"] = pagina.photo_ids;
        p["role"] = std::string(nome(pagina.role));
        paginas.push_back(std::move(p));
    }
    Json dados = Json::object();
    dados["seed"] = plano.seed;
    dados["mode"] = std::string(nome(plano.mode));
    dados["cover_photo_ids"] = plano.cover_photo_ids;
    dados["pages"] = std::move(paginas);
    return dados;
}

// ---- schema version ----

// How a schema version appears in the unsupported-version message: whole numbers
// in decimal digits, reals in their shortest form, texts between single quotes.
std::string versao_exibida(const Json& dados) {
    const auto it = dados.find("schema_version");
    if (it == dados.end()) return "ausente";
    if (it->is_string()) return "'" + it->get<std::string>() + "'";
    return it->dump();
}

// The version when it is a whole number from 1 to the current version.
std::optional<int> versao_conhecida(const Json& dados) {
    const auto it = dados.find("schema_version");
    if (it == dados.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    for (int conhecida = 1; conhecida <= PROJECT_SCHEMA_VERSION; ++conhecida)
        if (v == conhecida) return conhecida;
    return std::nullopt;
}

void completar(Json& config, const char* chave, Json valor) {
    if (!config.contains(chave)) config[chave] = std::move(valor);
}

// ---- files ----

[[noreturn]] void falha_ao_ler(const std::string& caminho, int numero) {
    // A FIFO, a device or a socket in the project's place.
    const std::string causa = numero == EINVAL ? "não é um arquivo comum" : causa_do_erro(numero);
    throw Erro(CodigoErro::arquivo_ilegivel, "Não foi possível abrir " + caminho + ": " + causa);
}

[[noreturn]] void falha_ao_salvar(const std::string& caminho, int numero) {
    throw Erro(CodigoErro::gravacao_falhou,
               "Não foi possível salvar o projeto " + caminho + ": " + causa_do_erro(numero));
}

// Far above any real project (a hundred thousand photographs take a few MB), far
// below what parsing could hold in memory.
constexpr std::uint64_t LIMITE_BYTES_PROJETO = std::uint64_t{64} << 20;

std::vector<std::uint8_t> ler_bytes(const std::string& caminho) {
    try {
        return ler_arquivo(caminho, LIMITE_BYTES_PROJETO);
    } catch (const FalhaDeLeitura& falha) {
        falha_ao_ler(caminho, falha.numero);
    }
}

// The keys of a project file that are read; anything else is dropped while parsing.
constexpr std::array<const char*, 8> CHAVES_DO_PROJETO{
    "schema_version", "config",        "photo_paths", "cache_keys",
    "plan",           "previous_plan", "marcas",      "escolhas_do_cliente"};

// Far above any session's project (a hundred thousand photographs, both plans,
// take under a million), and what keeps the parsed tree of any file within a
// small multiple of its size: a value costs some 80 bytes parsed, "0," is two.
constexpr long VALORES_MAXIMOS = 1'000'000;

}  // namespace

// ---- ProjectConfig ----

namespace {

// A field no configuration may hold, said alone and as the reason a project is refused.
struct CampoInvalido {
    const char* mensagem;
    const char* no_projeto;
};

std::optional<CampoInvalido> campo_invalido(const ConfigCampos& campos) {
    if (!(campos.marca_opacidade >= 0.0 && campos.marca_opacidade <= 1.0))
        return CampoInvalido{
            "Opacidade da marca d'água inválida.",
            "Projeto inválido: a opacidade da marca d'água deve ficar entre 0 e 1."};
    if (campos.capa_enquadramento != "automatico" && campos.capa_enquadramento != "manual")
        return CampoInvalido{"Enquadramento da capa inválido.",
                             "Projeto inválido: enquadramento da capa inválido."};
    if (campos.avaliacao_minima < AVALIACAO_REJEITADA || campos.avaliacao_minima > AVALIACAO_MAXIMA)
        return CampoInvalido{"Avaliação mínima inválida: use de -1 a 5.",
                             "Projeto inválido: a avaliação mínima deve ficar entre -1 e 5."};
    if (campos.pacote < 0 || campos.pacote > PACOTE_MAXIMO)
        return CampoInvalido{"Pacote inválido.",
                             "Projeto inválido: o pacote deve ficar entre 0 e 100000 fotos."};
    return std::nullopt;
}

}  // namespace

ProjectConfig::ProjectConfig(ConfigCampos campos) : ConfigCampos(std::move(campos)) {
    if (const auto invalido = campo_invalido(*this))
        throw Erro(CodigoErro::valor_invalido, invalido->mensagem);
    capa_foco_x = limitar(capa_foco_x, 0.0, 1.0);
    capa_foco_y = limitar(capa_foco_y, 0.0, 1.0);
    capa_zoom = limitar(capa_zoom, 1.0, 2.5);
    sangria_mm = limitar(sangria_mm, 0.0, SANGRIA_MAXIMA_MM);
    medianiz_mm = limitar(medianiz_mm, 0.0, MEDIANIZ_MAXIMA_MM);
}

ProjectConfig::ProjectConfig(const Config& config)
    : ProjectConfig(static_cast<const ConfigCampos&>(config)) {}

ConfigCampos ProjectConfig::campos_padrao() {
    ConfigCampos campos;
    campos.cor_fundo = std::string(COR_FUNDO_PROJETO);
    return campos;
}

ProjectConfig ProjectConfig::from_motor_config(const Config& config) {
    return ProjectConfig(config);
}

ProjectConfig ProjectConfig::from_data(const nlohmann::ordered_json& data) {
    if (!data.is_object()) tipo_errado("config");
    for (const auto& [chave, valor] : data.items())
        if (!e_campo(chave)) tipo_errado(chave);
    if (!data.contains("pasta")) tipo_errado("pasta");
    ConfigCampos campos = campos_padrao();
    for (const Campo& campo : CAMPOS) {
        const auto it = data.find(std::string(campo.nome));
        if (it != data.end()) ler_campo(campos, campo, *it);
    }
    // A value of the right type that no configuration holds is named, not "malformed".
    if (const auto invalido = campo_invalido(campos))
        throw Erro(CodigoErro::projeto_invalido, invalido->no_projeto);
    // Measures out of their range are refused too, never quietly brought in: the
    // file says something the photographer did not mean.
    const auto escrever_numero = [](double valor) {
        char texto[32];
        const auto fim = std::to_chars(texto, texto + sizeof texto, valor).ptr;
        return std::string(texto, fim);
    };
    const auto fora = [&](const char* campo, double minimo, double maximo, const char* unidade) {
        throw Erro(CodigoErro::projeto_invalido,
                   "Projeto inválido: o campo " + std::string(campo) + " deve ficar entre " +
                       escrever_numero(minimo) + " e " + escrever_numero(maximo) + unidade + ".");
    };
    if (!(campos.sangria_mm >= 0.0 && campos.sangria_mm <= SANGRIA_MAXIMA_MM))
        fora("sangria_mm", 0.0, SANGRIA_MAXIMA_MM, " milímetros");
    if (campos.por_pagina < 1 || campos.por_pagina > POR_PAGINA_MAXIMO)
        fora("por_pagina", 1, POR_PAGINA_MAXIMO, " fotos");
    return ProjectConfig(std::move(campos));
}

Config ProjectConfig::to_motor_config() const {
    return Config(static_cast<const ConfigCampos&>(*this));
}

nlohmann::ordered_json ProjectConfig::to_data() const {
    Json dados = Json::object();
    for (const Campo& campo : CAMPOS)
        std::visit(
            [&](auto membro) {
                using T = std::remove_reference_t<decltype(this->*membro)>;
                if constexpr (std::is_enum_v<T> ||
                              std::is_same_v<std::remove_cv_t<T>, FormatoLivro>)
                    dados[std::string(campo.nome)] = std::string(nome(this->*membro));
                else
                    dados[std::string(campo.nome)] = this->*membro;
            },
            campo.membro);
    return dados;
}

// ---- ProjectState ----

std::vector<std::string> ProjectState::missing_paths() const {
    std::vector<std::string> ausentes;
    for (const auto& caminho : photo_paths) {
        std::error_code erro;
        if (!fs::exists(caminho, erro)) ausentes.push_back(caminho);
    }
    return ausentes;
}

// ---- marks ----

namespace {

// {"/sessao/IMG_1.JPG": {"bandeira": "escolhida", "estrelas": 3, "rotulo": "verde"}},
// each key only when it says something.
Json dados_das_marcas(const MarcasDasFotos& marcas) {
    Json dados = Json::object();
    for (const auto& [id, m] : marcas) {
        Json foto = Json::object();
        if (m.bandeira != Bandeira::nenhuma) foto["bandeira"] = std::string(nome(m.bandeira));
        if (m.estrelas != 0) foto["estrelas"] = m.estrelas;
        if (m.rotulo != RotuloCor::nenhum) foto["rotulo"] = std::string(nome(m.rotulo));
        dados[id] = std::move(foto);
    }
    return dados;
}

// The marks of a file; a photograph outside the project, a key or a value no mark
// has is a malformed file, named.
MarcasDasFotos marcas_dos_dados(const Json& dados, const std::vector<std::string>& photo_paths) {
    const Erro malformadas(CodigoErro::projeto_invalido, "Projeto inválido: marcas malformadas.");
    if (!dados.is_object()) throw malformadas;
    const std::set<std::string> do_projeto(photo_paths.begin(), photo_paths.end());
    MarcasDasFotos marcas;
    for (const auto& [id, foto] : dados.items()) {
        if (!do_projeto.contains(id))
            throw Erro(CodigoErro::projeto_invalido,
                       "Projeto inválido: uma foto marcada não pertence ao projeto.");
        if (!foto.is_object()) throw malformadas;
        MarcasFoto m;
        for (const auto& [chave, valor] : foto.items()) {
            if (chave == "bandeira" && valor.is_string()) {
                const auto b = bandeira_de_nome(valor.get<std::string>());
                if (!b) throw malformadas;
                m.bandeira = *b;
            } else if (chave == "estrelas" && valor.is_number_integer()) {
                const auto n = valor.get<std::int64_t>();
                if (n < 0 || n > ESTRELAS_MAXIMAS) throw malformadas;
                m.estrelas = static_cast<int>(n);
            } else if (chave == "rotulo" && valor.is_string()) {
                const auto r = rotulo_de_nome(valor.get<std::string>());
                if (!r) throw malformadas;
                m.rotulo = *r;
            } else {
                throw malformadas;
            }
        }
        if (!m.vazia()) marcas.emplace(id, m);
    }
    return marcas;
}

}  // namespace

// ---- writing ----

std::string texto_do_projeto(const ProjectState& state) {
    // JSON has no form for infinities or not-a-number: such a file could not be
    // read back, so it is refused before anything is written.
    if (!std::isfinite(state.config.marca_opacidade) || !std::isfinite(state.config.marca_largura))
        throw Erro(
            CodigoErro::valor_invalido,
            "Não foi possível salvar o projeto: a marca d'água tem medida sem valor numérico.");

    for (const auto& [campo, valor] :
         {std::pair{"titulo", &state.config.titulo},
          std::pair{"subtitulo", &state.config.subtitulo},
          std::pair{"estudio", &state.config.estudio}, std::pair{"site", &state.config.site},
          std::pair{"chamada", &state.config.chamada},
          std::pair{"nota_capa", &state.config.nota_capa}})
        if (decodificar_utf8(*valor).size() > TEXTO_MAXIMO_PROJETO)
            throw Erro(CodigoErro::valor_invalido,
                       "Não foi possível salvar o projeto: o campo " + std::string(campo) +
                           " passa de " + std::to_string(TEXTO_MAXIMO_PROJETO) + " caracteres.");

    Json raiz = Json::object();
    raiz["schema_version"] = PROJECT_SCHEMA_VERSION;
    raiz["config"] = state.config.to_data();
    raiz["photo_paths"] = state.photo_paths;
    raiz["cache_keys"] = state.cache_keys;
    raiz["plan"] = dados_do_plano(state.plan);
    raiz["previous_plan"] =
        state.previous_plan ? dados_do_plano(*state.previous_plan) : Json(nullptr);
    // Written only when there are any: a project without them reads as it always did.
    if (!state.marcas.empty()) raiz["marcas"] = dados_das_marcas(state.marcas);
    if (!state.escolhidas_do_cliente.empty())
        raiz["escolhas_do_cliente"] = state.escolhidas_do_cliente;
    tornar_gravavel(raiz);
    return raiz.dump(2, ' ', false, Json::error_handler_t::strict) + "\n";
}

RegraDePublicacao regra_do_projeto(bool sobrescrever, const std::vector<std::string>& fotos) {
    return RegraDePublicacao{.sobrescrever = sobrescrever,
                             .intocaveis = {fotos.begin(), fotos.end()},
                             .nome = "O projeto"};
}

void save_project(const std::string& path, const ProjectState& state, bool sobrescrever) {
    const std::string conteudo = texto_do_projeto(state);
    const RegraDePublicacao regra = regra_do_projeto(sobrescrever, state.photo_paths);
    conferir_destino(path, regra);
    std::error_code erro;
    const fs::path destino = fs::absolute(path, erro);
    if (erro) falha_ao_salvar(path, erro.value());
    try {
        TemporarioIrmao temporario(destino, PastasCriadas(destino.parent_path()));
        temporario.gravar(conteudo);
        publicar(temporario, regra, path);
    } catch (const std::system_error& e) {
        falha_ao_salvar(path, e.code().value());
    }
}

// ---- reading ----

namespace {

nlohmann::ordered_json json_validado(std::string_view bytes, const std::string& path) {
    if (const auto posicao = primeiro_byte_invalido_utf8(bytes); posicao != std::string::npos)
        throw Erro(CodigoErro::valor_invalido, "O projeto " + path +
                                                   " não é um texto UTF-8 válido (byte " +
                                                   std::to_string(posicao) + ").");
    return ler_json_do_projeto(bytes);
}

}  // namespace

ProjectState load_project(const std::string& path) {
    Json dados;
    {
        // The file's bytes go before the state is built from the parsed tree.
        const std::vector<std::uint8_t> bytes = ler_bytes(path);
        dados = json_validado(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
    }
    return estado_dos_dados(migrar_projeto(std::move(dados)));
}

ProjectState ler_projeto(std::string_view bytes, const std::string& path) {
    return estado_dos_dados(migrar_projeto(json_validado(bytes, path)));
}

nlohmann::ordered_json ler_json_do_projeto(std::string_view bytes) {
    // Refused while parsing, before the tree holds them: a hostile depth, more
    // values than any project has. Keys that are never read are dropped unparsed
    // into the tree, however big their values.
    long valores = 0;
    bool descartando = false;
    const auto vigiar = [&](int profundidade, Json::parse_event_t evento, Json& valor) {
        if (profundidade > PROFUNDIDADE_MAXIMA)
            throw Erro(CodigoErro::projeto_invalido, JSON_ILEGIVEL);
        using E = Json::parse_event_t;
        if (evento == E::key && profundidade == 1) {
            const std::string* chave = valor.get_ptr<const std::string*>();
            descartando = !chave || std::none_of(CHAVES_DO_PROJETO.begin(), CHAVES_DO_PROJETO.end(),
                                                 [&](const char* c) { return *chave == c; });
            return !descartando;
        }
        if (descartando && profundidade >= 1) return false;
        if ((evento == E::value || evento == E::object_start || evento == E::array_start) &&
            ++valores > VALORES_MAXIMOS)
            throw Erro(CodigoErro::projeto_invalido, "Projeto inválido: o arquivo tem mais de " +
                                                         std::to_string(VALORES_MAXIMOS) +
                                                         " valores.");
        return true;
    };
    try {
        return Json::parse(bytes, vigiar);
    } catch (const nlohmann::json::exception&) {
        throw Erro(CodigoErro::projeto_invalido, JSON_ILEGIVEL);
    }
}

nlohmann::ordered_json migrar_projeto(nlohmann::ordered_json data) {
    if (!data.is_object()) throw Erro(CodigoErro::projeto_invalido, NAO_E_OBJETO);
    const auto versao = versao_conhecida(data);
    if (!versao)
        throw Erro(CodigoErro::projeto_invalido,
                   "A versão do projeto " + versao_exibida(data) + " não é suportada.");
    // Only the keys the state is read from are carried (moved, never copied); any
    // other subtree of the file is dropped unread.
    Json migrado = Json::object();
    for (const char* chave : CHAVES_DO_PROJETO)
        if (const auto it = data.find(chave); it != data.end()) migrado[chave] = std::move(*it);
    if (versao == PROJECT_SCHEMA_VERSION) return migrado;
    const auto cfg = migrado.find("config");
    if (cfg == migrado.end() || !cfg->is_object())
        throw Erro(CodigoErro::projeto_invalido, METADADOS_MALFORMADOS);

    Json& config = *cfg;
    int atual = *versao;
    if (atual == 1) {  // before cover styles
        completar(config, "estilo_capa", "mosaico");
        atual = 2;
    }
    if (atual == 2) {  // before the classic cover
        completar(config, "estilo_capa", "mosaico");
        completar(config, "foto_capa_id", "");
        completar(config, "capa_foco_x", 0.5);
        completar(config, "capa_foco_y", 0.5);
        completar(config, "capa_zoom", 1.0);
        completar(config, "capa_enquadramento", "automatico");
        atual = 3;
    }
    if (atual == 3) {  // before page backgrounds and shadows
        completar(config, "fundo_paginas", "branco");
        completar(config, "sombra_fotos", false);
        atual = 4;
    }
    // Version 4 plans already mean what version 5 plans mean: nothing to change.
    if (atual <= 5) {  // before fitted pages, book formats, print PDFs and the catalogue
        // every internal page was drawn in the catalogue's slots: the project keeps
        // them, so that it exports the very same pages; the A4 book, as screen PDF
        completar(config, "diagramacao", "catalogo");
        completar(config, "formato", std::string(NOME_A4_PAISAGEM));
        completar(config, "impressao", false);
        completar(config, "perfil_impressao", "");
        // the catalogue was not read: every photograph went in, in the order of the
        // names, and the proof named no package
        completar(config, "ordem", "nome");
        completar(config, "avaliacao_minima", AVALIACAO_REJEITADA);
        completar(config, "pacote", 0);
        atual = 6;
    }
    migrado["schema_version"] = PROJECT_SCHEMA_VERSION;
    return migrado;
}

BookPlan plano_dos_dados(const nlohmann::ordered_json& data) {
    if (!data.is_object()) throw Erro(CodigoErro::projeto_invalido, PLANO_AUSENTE);
    try {
        const Json& paginas = data.at("pages");
        if (!paginas.is_array()) tipo_errado("pages");
        BookPlan plano;
        for (const Json& pagina : paginas) {
            if (!pagina.is_object()) tipo_errado("page");
            plano.pages.push_back(PagePlan{
                .number = inteiro_curto(pagina.at("number"), "number"),
                .template_id = texto(pagina.at("template_id"), "template_id"),
                .photo_ids = textos(pagina.at("photo_ids"), "photo_ids"),
                .role = papel(pagina.at("role")),
            });
        }
        plano.seed = inteiro(data.at("seed"), "seed");
        const auto modo = modo_de_nome(texto(data.at("mode"), "mode"));
        if (!modo) tipo_errado("mode");
        plano.mode = *modo;
        plano.cover_photo_ids = textos(data.at("cover_photo_ids"), "cover_photo_ids");
        return plano;
    } catch (const Erro& e) {
        if (e.codigo() != CodigoErro::projeto_invalido) throw;
        throw Erro(CodigoErro::projeto_invalido, PLANO_MALFORMADO);
    } catch (const nlohmann::json::exception&) {
        throw Erro(CodigoErro::projeto_invalido, PLANO_MALFORMADO);
    }
}

void validar_plano_gravado(const BookPlan& plan, const std::vector<std::string>& photo_paths) {
    if (plan.pages.empty() && plan.cover_photo_ids.empty())
        throw Erro(CodigoErro::projeto_invalido, PLANO_VAZIO);
    // Views of the paths, sorted: a copy of every path would cost as much as the list.
    std::vector<std::string_view> do_projeto(photo_paths.begin(), photo_paths.end());
    std::sort(do_projeto.begin(), do_projeto.end());
    const auto pertence = [&](const std::string& id) {
        return std::binary_search(do_projeto.begin(), do_projeto.end(), std::string_view(id));
    };

    if (!std::all_of(plan.cover_photo_ids.begin(), plan.cover_photo_ids.end(), pertence))
        throw Erro(CodigoErro::projeto_invalido,
                   "Projeto inválido: a foto da capa não pertence ao projeto.");
    const std::set<std::string> capa(plan.cover_photo_ids.begin(), plan.cover_photo_ids.end());
    if (capa.size() != plan.cover_photo_ids.size())
        throw Erro(CodigoErro::projeto_invalido,
                   "Projeto inválido: a capa contém fotos duplicadas.");

    for (const PagePlan& pagina : plan.pages) {
        const std::string numero = std::to_string(pagina.number);
        if (!std::all_of(pagina.photo_ids.begin(), pagina.photo_ids.end(), pertence))
            throw Erro(CodigoErro::projeto_invalido, "Projeto inválido: a foto da página " +
                                                         numero + " não pertence ao projeto.");
        const Template* modelo = buscar_template(pagina.template_id);
        if (modelo == nullptr)
            throw Erro(CodigoErro::projeto_invalido,
                       "Projeto inválido: o template da página " + numero + " não existe.");
        if (modelo->slots().size() != pagina.photo_ids.size())
            throw Erro(CodigoErro::projeto_invalido,
                       "Projeto inválido: a página " + numero +
                           " tem quantidade de fotos incompatível com o template.");
    }
}

ProjectState estado_dos_dados(const nlohmann::ordered_json& data) {
    try {
        const auto config = data.find("config");
        if (config == data.end() || !config->is_object())
            throw Erro(CodigoErro::projeto_invalido, METADADOS_MALFORMADOS);

        const auto lista = [&](const char* chave) {
            const auto it = data.find(chave);
            return it == data.end() ? std::vector<std::string>{} : textos(*it, chave);
        };
        std::vector<std::string> photo_paths = lista("photo_paths");
        std::vector<std::string> cache_keys = lista("cache_keys");

        const auto plano = data.find("plan");
        BookPlan plan = plano_dos_dados(plano == data.end() ? Json(nullptr) : *plano);
        std::optional<BookPlan> previous_plan;
        if (const auto anterior = data.find("previous_plan");
            anterior != data.end() && !anterior->is_null())
            previous_plan = plano_dos_dados(*anterior);

        validar_plano_gravado(plan, photo_paths);
        if (previous_plan) validar_plano_gravado(*previous_plan, photo_paths);
        const auto marcas = data.find("marcas");
        MarcasDasFotos marcas_lidas =
            marcas == data.end() ? MarcasDasFotos{} : marcas_dos_dados(*marcas, photo_paths);
        std::vector<std::string> escolhidas = lista("escolhas_do_cliente");
        if (!escolhidas.empty()) {  // the paths looked up only then: a project may hold many
            const std::set<std::string> do_projeto(photo_paths.begin(), photo_paths.end());
            if (!std::all_of(escolhidas.begin(), escolhidas.end(),
                             [&](const std::string& id) { return do_projeto.contains(id); }))
                throw Erro(
                    CodigoErro::projeto_invalido,
                    "Projeto inválido: uma foto escolhida pelo cliente não pertence ao projeto.");
        }

        ProjectConfig configuracao = ProjectConfig::from_data(*config);
        if (configuracao.modo != plan.mode)
            throw Erro(CodigoErro::projeto_invalido,
                       "Projeto inválido: o plano está no modo " + std::string(nome(plan.mode)) +
                           " e o campo modo da configuração diz " +
                           std::string(nome(configuracao.modo)) + ".");
        return ProjectState{
            .config = std::move(configuracao),
            .plan = std::move(plan),
            .photo_paths = std::move(photo_paths),
            .cache_keys = std::move(cache_keys),
            .previous_plan = std::move(previous_plan),
            .marcas = std::move(marcas_lidas),
            .escolhidas_do_cliente = std::move(escolhidas),
        };
    } catch (const Erro& e) {
        // Records refused when built (a negative rectangle…) are a malformed file too.
        if (e.codigo() == CodigoErro::projeto_invalido || e.tipo() != TipoErro::entrada) throw;
        throw Erro(CodigoErro::projeto_invalido, METADADOS_MALFORMADOS);
    } catch (const nlohmann::json::exception&) {
        throw Erro(CodigoErro::projeto_invalido, METADADOS_MALFORMADOS);
    }
}

}  // namespace orvela
