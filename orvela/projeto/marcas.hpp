#pragma once
// The photographer's marks on the session's photographs, as a catalogue keeps
// them: a flag (picked or rejected), stars (0 to 5) and a colour label. A project
// keeps the marks of every marked photograph; a photograph starts with the marks
// its catalogue gave it when the folder was analysed.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orvela/base/metadados/metadados.hpp"
#include "orvela/fotos/foto_medida.hpp"

namespace orvela {

enum class Bandeira { nenhuma, escolhida, rejeitada };
// The five colour labels of the catalogues, in their order.
enum class RotuloCor { nenhum, vermelho, amarelo, verde, azul, roxo };

inline constexpr int ESTRELAS_MAXIMAS = 5;

std::string_view nome(Bandeira bandeira);
std::optional<Bandeira> bandeira_de_nome(std::string_view nome);
std::string_view nome(RotuloCor rotulo);
std::optional<RotuloCor> rotulo_de_nome(std::string_view nome);
// The label as catalogues write it ("Red", "Yellow", "Green", "Blue", "Purple"; empty
// for none), and back from what a catalogue wrote (either letter case, English or
// Portuguese); nothing for a label that is none of the five.
std::string_view rotulo_no_catalogo(RotuloCor rotulo);
std::optional<RotuloCor> rotulo_do_catalogo(std::string_view texto);

struct MarcasFoto {
    Bandeira bandeira = Bandeira::nenhuma;
    int estrelas = 0;  // 0 … ESTRELAS_MAXIMAS
    RotuloCor rotulo = RotuloCor::nenhum;

    bool vazia() const { return *this == MarcasFoto{}; }
    bool operator==(const MarcasFoto&) const = default;
};

// Photo id -> its marks; a photograph without marks has no entry.
using MarcasDasFotos = std::map<std::string, MarcasFoto>;

// The marks a catalogue's word gives a photograph: rejected or picked, its stars
// and its label.
MarcasFoto marcas_do_catalogo(const MetadadosCatalogo& catalogo);
// The same from a measured photograph, which carries that word.
MarcasFoto marcas_do_catalogo(const PhotoInfo& foto);
// Those of every photograph that brings any.
MarcasDasFotos marcas_do_catalogo(const std::vector<PhotoInfo>& fotos);

// One mark as the photographer gives it (a key, a menu): a flag, stars or a label.
struct Estrelas {
    int valor = 0;
    bool operator==(const Estrelas&) const = default;
};
using Marcacao = std::variant<Bandeira, Estrelas, RotuloCor>;

// The marks of `atuais` (photo id -> marks) after `marcacao` is given to every one
// of `ids`: stars are set; a flag or a label that every one of them already has
// is taken off all of them, otherwise given to all. Stars outside 0..5 are an Erro
// valor_invalido.
MarcasDasFotos marcar(const MarcasDasFotos& atuais, const std::vector<std::string>& ids,
                      const Marcacao& marcacao);

}  // namespace orvela
