#pragma once
// What the files of the project's edits share (edicoes*.cpp).
#include <utility>

#include "orvela/projeto/projeto.hpp"

namespace orvela {

// The state with its configuration changed by `mudar`, checked like any other
// project configuration; the very state when nothing changes.
template <class Mudar>
ProjectState com_config(const ProjectState& estado, Mudar&& mudar) {
    ConfigCampos campos = estado.config;
    campos = mudar(std::move(campos));
    if (campos == static_cast<const ConfigCampos&>(estado.config)) return estado;
    ProjectState novo = estado;
    novo.config = ProjectConfig(std::move(campos));
    return novo;
}

}  // namespace orvela
