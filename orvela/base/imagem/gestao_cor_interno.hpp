#pragma once
// Colour management behind the decoders (Little CMS): pixels described by an
// embedded ICC profile, by PNG's gamma and chromaticities, or untagged CMYK are
// converted to sRGB (perceptual intent) row by row, before anything measures,
// reduces or encodes them. Untagged RGB and grey are sRGB already and never pass
// through here; neither do profiles that are sRGB themselves.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "orvela/base/imagem/codecs.hpp"

namespace orvela::detalhe {

// The pixels as a decoder holds them. CMYK is 0 = no ink; CmykInvertido is the
// Adobe convention (0 = full ink). Grey, RGB and RGBA stay in their layout; CMYK
// comes out as RGB.
enum class Pixels { Cinza, RGB, RGBA, Cmyk, CmykInvertido };

// PNG cHRM: white point and primaries as CIE xy.
struct Cromaticidades {
    double branco_x, branco_y, vermelho_x, vermelho_y, verde_x, verde_y, azul_x, azul_y;
};

class ConversaoSrgb {
public:
    // Through an embedded profile. Absent when there is nothing to do or nothing
    // sound to do: a profile that is sRGB, one that cannot be read, or one whose
    // colour space does not match the pixels (the photo is then read as it is).
    static std::optional<ConversaoSrgb> de_perfil(std::span<const std::uint8_t> icc, Pixels pixels);
    // PNG without a profile: `gama` is the file's gAMA (0.45455 for a 2.2
    // display), primaries and white from cHRM or sRGB's. Absent when that is sRGB
    // within rounding or the values make no profile.
    static std::optional<ConversaoSrgb> de_gama(double gama,
                                                const std::optional<Cromaticidades>& cromaticidades,
                                                Pixels pixels);
    // Untagged CMYK through the standard press profile.
    static ConversaoSrgb cmyk_padrao(bool invertido);

    // n pixels from `entrada` to `saida` (RGB for CMYK, else the same layout;
    // alpha copied). Both may be the same buffer when the layouts are equal.
    void converter(const std::uint8_t* entrada, std::uint8_t* saida, std::size_t n) const;
    // Every row of an image, in place (grey, RGB or RGBA as built for).
    void converter(Imagem& imagem) const;

    struct Transformacao;

private:
    explicit ConversaoSrgb(std::shared_ptr<const Transformacao> t) : t_(std::move(t)) {}
    std::shared_ptr<const Transformacao> t_;
};

// An sRGB ICC profile (version 2, for output intents readers of every age know).
const Bytes& perfil_srgb();

// What an ICC profile says of itself: its class, its colour space (1 grey, 3 RGB,
// 4 CMYK, 0 any other) and its description in English ("" when it has none).
enum class ClassePerfil { entrada, monitor, saida, outra };
struct DescricaoPerfil {
    ClassePerfil classe = ClassePerfil::outra;
    int componentes = 0;
    std::string descricao;
};
// Absent when the bytes are no ICC profile Little CMS can read.
std::optional<DescricaoPerfil> descrever_perfil(std::span<const std::uint8_t> icc);
// Where the standard CMYK profile is looked for, in order.
std::span<const char* const> caminhos_cmyk_padrao();

// Profiles for building tagged pictures in tests: Adobe RGB (1998) made by Little
// CMS from its published primaries and gamma.
Bytes perfil_adobe_rgb();
// sRGB pixels (RGB rows) into the space of an RGB or CMYK profile, relative
// colorimetric; CMYK comes out 0 = no ink, 4 bytes a pixel.
Bytes de_srgb_para_perfil(std::span<const std::uint8_t> rgb, std::span<const std::uint8_t> icc,
                          bool cmyk);
// Whether the standard CMYK profile was found on this system (else untagged CMYK
// is converted by the plain ink formula).
bool tem_cmyk_padrao();
// The standard CMYK profile's bytes; empty when tem_cmyk_padrao() is false.
Bytes perfil_cmyk_padrao();

}  // namespace orvela::detalhe
