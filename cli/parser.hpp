#pragma once
// ParserEmPortugues: the command line's option parser, with every text in
// Brazilian Portuguese. Short and long names, "--name=value", values glued to a
// short name ("-n4"), unambiguous prefixes of long names, negative numbers as
// values and one optional positional. It never ends the process: help and errors
// leave as a SaidaDoParser carrying the status and the texts to print.
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "orvela/capas/estilo_capa.hpp"
#include "orvela/fotos/catalogo.hpp"
#include "orvela/paginas/formato.hpp"
#include "orvela/plano/geometria.hpp"
#include "orvela/plano/valores.hpp"
#include "orvela/projeto/qualidade.hpp"

namespace orvela::cli {

// How --escolhas prints the chosen codes: one per line, CSV rows (code, file,
// page), or one comma-separated line for a catalogue's search field.
enum class FormatoLista { lista, csv, filtro };

// The parsed arguments of the command line, with their defaults.
struct Argumentos {
    std::string pasta{};  // empty when omitted
    std::string saida{};
    std::string titulo{};
    std::string data{};
    int por_pagina = 4;
    // absent: "normal", or "alta" for the lab, whose files are 300 ppi
    std::optional<NivelQualidade> qualidade{};
    std::string logo{};
    std::string estudio{};
    std::string site{};
    std::string fundo = "#16161A";
    double opacidade = 0.2;
    // internal pages and their gutter (millimetres); absent: a folder's run takes
    // the fitted pages and the default gutter, a project keeps its own
    std::optional<ModoDiagramacao> diagramacao{};
    std::optional<double> medianiz{};
    std::optional<double> sangria{};  // millimetres; absent: none, or the lab's for lab and press
    FormatoLivro formato{};
    EstiloCapa capa = EstiloCapa::mosaico;
    bool sem_capa = false;
    Modo modo = Modo::prova;  // written by --modo and --album; the last one wins
    std::int64_t semente = 0;
    std::string salvar_projeto{};
    std::string abrir_projeto{};
    bool sobrescrever = false;
    bool subpastas = false;
    bool amostra = false;
    bool folha_de_contato = false;
    bool sem_formulario = false;
    std::string escolhas{};           // a returned proof or a list of codes to show
    std::string selecao{};            // the same, to build from the chosen photographs only
    std::string copiar_escolhidas{};  // folder receiving the chosen originals
    std::string laboratorio{};        // folder receiving the lab's JPEG files
    bool laminas = false;             // the lab's files as spreads
    bool impressao = false;           // the PDF as PDF/X-4 for a print shop
    std::string perfil_impressao{};   // its printing condition's ICC profile
    OrdemFotos ordem = OrdemFotos::nome;
    int avaliacao_minima = 0;  // the catalogue's: -1 lets rejected photographs in
    int pacote = 0;            // photographs the client's package includes
    FormatoLista formato_lista = FormatoLista::lista;
    bool marcar_escolhidas = false;  // the choice into the catalogue's sidecars
};

// The parser stops: help (status 0, text for standard output) or an error
// (status 2, text for the error stream).
struct SaidaDoParser : std::exception {
    int status = 0;
    std::string saida{};  // for standard output
    std::string erro{};   // for the error stream
    SaidaDoParser(int status_, std::string saida_, std::string erro_)
        : status(status_), saida(std::move(saida_)), erro(std::move(erro_)) {}
    const char* what() const noexcept override { return "saída do parser"; }
};

// A value check refused a value; the message is shown after "opção {name}: ".
class ValorInvalido : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TipoOpcao {
    Valor,       // takes one value
    Sinal,       // a flag: takes no value
    Ajuda,       // prints the help and stops with status 0
    Posicional,  // the optional positional
};

struct Opcao {
    std::vector<std::string> nomes{};  // "-n", "--por-pagina"; a positional has its field name
    TipoOpcao tipo = TipoOpcao::Valor;
    std::string campo{};                  // field name; shown in capitals as the value name
    std::string exibicao{};               // value shown as, when not the field name in capitals
    std::optional<std::string> padrao{};  // a text default, checked like a typed value
    std::string ajuda{};                  // help text; empty lists the option bare
    // Checks and stores a value (flags receive an empty text). Throws ValorInvalido.
    std::function<void(Argumentos&, const std::string&)> guardar{};

    bool leva_valor() const { return tipo == TipoOpcao::Valor || tipo == TipoOpcao::Posicional; }
    std::string nome_do_valor() const;
};

class ParserEmPortugues {
public:
    ParserEmPortugues(std::string programa, std::string descricao);

    void adicionar(Opcao opcao);
    const std::vector<Opcao>& opcoes() const { return opcoes_; }

    // Parses the arguments (without the program name). Throws SaidaDoParser.
    Argumentos analisar(const std::vector<std::string>& argumentos) const;

    std::string uso() const;    // "uso: ..." with its line break
    std::string ajuda() const;  // the whole help text
    // Stops with status 2: the usage line and "{programa}: erro: {mensagem}".
    [[noreturn]] void erro(const std::string& mensagem) const;

private:
    const Opcao* opcao_exata(const std::string& nome) const;
    bool e_nome_declarado(const std::string& nome) const;
    void verificar_valores_ausentes(const std::vector<std::string>& argumentos) const;
    void guardar(Argumentos& args, const Opcao& opcao, const std::string& valor) const;

    std::string programa_{};
    std::string descricao_{};
    std::vector<Opcao> opcoes_;
};

// A literal text as messages show it: between single quotes, or double quotes
// when it holds a single quote and no double quote; backslashes, control
// characters and bidirectional and zero-width controls escaped.
std::string citar(const std::string& texto);

// A text for the terminal as it is, but with control characters (escape
// sequences included), bidirectional and zero-width controls ("\u202e") and bytes
// that are not UTF-8 shown as backslash escapes, so that a file name can never
// drive the terminal nor show itself reversed or as another name.
std::string exibivel(std::string_view texto);

// Number of characters (code points) of a UTF-8 text.
std::size_t largura_texto(const std::string& texto);

}  // namespace orvela::cli
