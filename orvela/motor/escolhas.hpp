#pragma once
// The client's choice coming back: the "favorita" boxes ticked in a returned
// proof, or the codes of a list pasted from a message; matching them to the
// session's photographs; copying the chosen originals out; and the catalogue's
// sidecars, which take the client's choice and the photographer's marks.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvela/base/metadados/metadados.hpp"
#include "orvela/base/sistema/progresso.hpp"
#include "orvela/fotos/imagens.hpp"
#include "orvela/projeto/marcas.hpp"

namespace orvela {

// What a file of choices holds.
struct EscolhasLidas {
    bool da_prova = false;                   // a returned proof, not a list
    std::vector<std::string> entradas;       // ticked codes, or the list's entries as written
    std::vector<std::string> da_prova_toda;  // every code with a box in the proof
    std::map<std::string, int> paginas{};    // the proof's page of each box, from 1
    int pacote = 0;                          // the package the proof states; 0 none
    std::string cliente{};                   // the client's name, as written in the proof
    std::string observacoes{};               // the client's note, as written in the proof
    std::string sessao{};                    // the proof's session (identidade_da_sessao)
};

// Reads a returned proof or a list of codes. A proof is a PDF with our boxes,
// read for what it is: a box is ticked when its value or the state its widget
// shows names the ticked state, whichever of the two a reader wrote. One protected
// by a password (the empty one is tried) is refused saying how to get an open
// copy, one cut short (its last save did not end) saying so, one whose form is
// past the walk's bound saying so, never read in part; a proof that came back
// without its boxes (flattened by the client's reader) is refused saying so; any
// other PDF without them, or a damaged one, is refused too (Erro pdf_invalido), as
// is a file that is neither a PDF nor UTF-8 text (valor_invalido). "-" is the
// standard input; a pipe or a FIFO (/dev/stdin among them) is read as it comes.
// An unreadable or oversized list is an Erro arquivo_ilegivel.
EscolhasLidas ler_escolhas(const std::filesystem::path& arquivo);
// The same from bytes already read; `nome` names the file in messages.
EscolhasLidas ler_escolhas(const std::uint8_t* dados, std::size_t tamanho, const std::string& nome);

// The entries of a list: separated by commas, semicolons, spaces, tabs or new
// lines, with a final full stop dropped ("IMG_3."). A code between double quotes
// ("IMG 0001", “a,b”) is taken whole, spaces and commas included; "" inside the
// quotes is one quote.
std::vector<std::string> entradas_da_lista(std::string_view texto);

// What a proof records of its session, so that the choice coming back can be told
// from another session's (the same camera numbering in another folder): the
// folder's name and each photograph's code with its file's size.
struct FotoRegistrada {
    std::string codigo;
    std::string caminho;
};
std::string identidade_da_sessao(const std::string& pasta,
                                 const std::vector<FotoRegistrada>& fotos);
// The key of the proof's document information that holds it.
inline constexpr const char* CHAVE_SESSAO = "OrvelaSessao";

// Checks a returned proof's chosen codes against the session at `pasta`: a proof
// from another session (another folder's name, and most chosen photographs of
// another size than the ones here) is refused naming the codes (Erro
// valor_invalido), never accepted. A list, or a proof that records no session,
// passes.
void conferir_sessao(const EscolhasLidas& lidas, const std::vector<std::string>& escolhidos,
                     const std::vector<Foto>& fotos, const std::string& pasta,
                     const std::string& nome);

// Entries matched against the codes of the session (in its order): an entry
// matches a code exactly, then regardless of ASCII case, then once more with its
// extension left out ("img_0001.JPG" is IMG_0001). The chosen codes come in the
// session's order, each once.
struct Conferencia {
    std::vector<std::string> escolhidos;
    std::vector<std::string> desconhecidos;  // entries that match no code, as written
};
Conferencia conferir(const std::vector<std::string>& entradas,
                     const std::vector<std::string>& codigos);

// The codes of a session's photographs, in the session's order.
std::vector<std::string> codigos_das_fotos(const std::vector<Foto>& fotos);

// The choice counted against the package: "3 fotos escolhidas" without one,
// "32 escolhidas — 2 além das 30 do pacote", "30 escolhidas — as 30 do pacote",
// "28 escolhidas — faltam 2 para as 30 do pacote".
std::string contagem_contra_o_pacote(std::size_t escolhidas, int pacote);

// The photographs whose codes are among `codigos`, in the session's order. A code
// that matches none is an Erro valor_invalido naming it.
std::vector<Foto> so_escolhidas(const std::vector<Foto>& fotos,
                                const std::vector<std::string>& codigos);

// Copies every file of the chosen photographs (their twins, RAW included) into
// `destino`, all or nothing: the copies are streamed (bounded memory, forced to
// disk, modification times kept) into a temporary folder beside `destino`, which
// is then renamed into place, or, when the folder exists, its files linked in one
// by one. Nothing there is ever replaced: a name taken by a file that is not the
// original byte for byte refuses the whole copy (Erro destino_existe naming the
// files); one that is the original counts as copied already, so a copy that failed
// or was stopped completes when run again. Progress is reported per file, each
// report a cancellation point; a failure or a cancellation leaves nothing new.
struct CopiaDasEscolhidas {
    int copiados = 0;    // files this run put in the destination
    int ja_estavam = 0;  // files that were there already, identical to the originals
};
CopiaDasEscolhidas copiar_escolhidas(const std::vector<Foto>& escolhidas,
                                     const std::filesystem::path& destino,
                                     const Progresso& progresso = {},
                                     const Cancelar& cancelar = {});

// What a catalogue shows for a photograph the client chose once it reads the
// sidecars again: this colour label and this keyword.
inline constexpr std::string_view ROTULO_ESCOLHIDA = "Green";
inline constexpr std::string_view PALAVRA_CHAVE_ESCOLHIDA = "Escolhida pelo cliente";

struct MarcacaoCatalogo {
    int fotos = 0;
    int sidecars = 0;  // sidecars written, new ones included
    int novos = 0;     // sidecars that did not exist
};

// Writes the choice into the XMP sidecars of the chosen photographs: merged into
// every sidecar each capture already has (NOME.xmp, NOME.EXT.xmp), every other
// property kept, or a new NOME.xmp when it has none. The photographs are never
// opened for writing. Every sidecar is read and merged before the first one is
// written, so one that cannot be read (Erro valor_invalido naming it) leaves all
// of them as they were; each is then replaced in one step. A sidecar changed by
// someone else meanwhile is not written over (Erro gravacao_falhou).
MarcacaoCatalogo marcar_no_catalogo(const std::vector<Foto>& escolhidas);

// The same for any marking: each photograph's sidecars say what its MarcacaoXmp says,
// read, merged and written as above.
MarcacaoCatalogo gravar_no_catalogo(const std::vector<std::pair<Foto, MarcacaoXmp>>& fotos);

// The photographer's marks written into the sidecars of the session's photographs
// (`fotos`, as listed, with their twins): a photograph is written only when what its
// catalogue says now (sidecars first) differs from its marks (`marcas`; a photograph
// without an entry has none), so marks taken off are taken off there too. A rejected
// photograph is written rated -1, the catalogues' reject, without its stars.
MarcacaoCatalogo gravar_marcas_no_catalogo(const std::vector<Foto>& fotos,
                                           const MarcasDasFotos& marcas);

}  // namespace orvela
