#pragma once
// TrueType text measured and drawn into an Imagem with FreeType: watermarks and
// the cover identity. A font is opened at a pixel size (the em size in pixels);
// positions are given for the default anchor, the left edge of the text on the top
// of the font's ascender line, so a box may start at a non-zero left and top.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "orvela/base/imagem/imagem.hpp"

namespace orvela {

// Ink box of a text drawn at (0, 0), in pixels, plus its advance.
struct CaixaTexto {
    int esquerda = 0;
    int topo = 0;
    int direita = 0;
    int base = 0;
    int avanco = 0;  // pen advance of the whole text
    int largura() const { return direita - esquerda; }
    int altura() const { return base - topo; }
    bool operator==(const CaixaTexto&) const = default;
};

class FonteRaster {
public:
    // Opens a font file at a pixel size; nothing when the file cannot be opened.
    // A bare file name (no folder) is also looked up directly inside each of
    // `pastas` (for example the theme's system font folders), in order.
    static std::optional<FonteRaster> abrir(const std::filesystem::path& arquivo, int tamanho_px,
                                            const std::vector<std::filesystem::path>& pastas = {});
    // The built-in default font (assets/fonts/OpenSans-Light.ttf) at a pixel size;
    // Erro recurso_ausente when it cannot be found.
    static FonteRaster padrao(int tamanho_px);
    // `abrir`, falling back silently to the built-in font.
    static FonteRaster abrir_ou_padrao(const std::optional<std::filesystem::path>& arquivo,
                                       int tamanho_px);
    // Where the built-in font file is, when it can be found.
    static std::optional<std::filesystem::path> arquivo_padrao();

    FonteRaster(FonteRaster&&) noexcept;
    FonteRaster& operator=(FonteRaster&&) noexcept;
    ~FonteRaster();

    int tamanho() const;
    int ascendente() const;  // pixels from the top of the ascender line to the baseline

    // The ink box of UTF-8 text drawn at the origin; `contorno` is a stroke width in
    // pixels drawn around the glyphs (0 for none).
    CaixaTexto medir(std::string_view texto, int contorno = 0) const;
    // Grey coverage of the text (0..255), sized to its ink box; also gives that box.
    Imagem cobertura(std::string_view texto, CaixaTexto* caixa = nullptr, int contorno = 0) const;
    // Draws the text with its anchor at (x, y) onto a grey, RGB or RGBA image, in the
    // given colour at an opacity 0..1. On RGBA the text is composited "over" (the
    // destination alpha grows); on grey the colour's luminance is used.
    void desenhar(Imagem& imagem, int x, int y, std::string_view texto,
                  std::array<std::uint8_t, 3> cor, double opacidade = 1.0, int contorno = 0) const;

private:
    struct Estado;
    explicit FonteRaster(std::unique_ptr<Estado> estado);
    std::unique_ptr<Estado> estado_;
};

}  // namespace orvela
