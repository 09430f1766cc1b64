#pragma once
// Reading a capture through whichever of its files can be read: the listed file
// first, then its twins in turn. A corrupt JPEG beside a good RAW, or a broken PNG
// export beside the JPEG, never costs the photograph, and every file left out is
// reported with its reason.
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/fotos/imagens.hpp"

namespace orvela {

// One per-file failure: (file name with extension, the message shown to the user).
using Falha = std::pair<std::string, std::string>;

// Why a twin stays out once `usada` was read (two files of one capture are one
// photograph), or nothing for a RAW file behind its developed twin: that is how a
// camera writes RAW and JPEG, and needs no word.
std::optional<Falha> gemea_deixada(const Foto& gemea, const Foto& usada);

// Calls `ler` on the capture's files in turn until one is read; any exception but
// Cancelado is that file's failure, its reason as the error convention words it
// (mensagem_para_usuario: a library's own text never reaches the user). Returns the file read
// (without twins) and what `ler` gave, or nothing when no file could be read. `falhas` receives the
// files that failed, then the twins left out that need a word.
template <class Ler>
auto ler_captura(const Foto& foto, std::vector<Falha>& falhas, Ler&& ler)
    -> std::optional<std::pair<Foto, std::invoke_result_t<Ler&, const Foto&>>> {
    std::vector<Foto> arquivos{Foto{foto.caminho, foto.rotulo, {}}};
    arquivos.insert(arquivos.end(), foto.gemeas.begin(), foto.gemeas.end());
    for (std::size_t i = 0; i < arquivos.size(); ++i) {
        try {
            auto lido = ler(arquivos[i]);
            for (std::size_t k = i + 1; k < arquivos.size(); ++k)
                if (auto falha = gemea_deixada(arquivos[k], arquivos[i]))
                    falhas.push_back(std::move(*falha));
            return std::make_pair(std::move(arquivos[i]), std::move(lido));
        } catch (const Cancelado&) {
            throw;
        } catch (const std::exception& e) {
            falhas.emplace_back(nome_arquivo(arquivos[i].caminho), mensagem_para_usuario(e));
        }
    }
    return std::nullopt;
}

}  // namespace orvela
