#pragma once
// Text shaped with HarfBuzz for the PDF: the runs of a line put in the order a
// reader sees them (right-to-left runs reversed by the Unicode bidirectional
// algorithm, MuPDF's), each piece shaped with the first font of a chain that
// draws its characters (Arabic joins, ligatures, marks placed). Characters that
// no font of the chain draws are left out and reported, never drawn as blanks.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvela {

// One glyph as drawn: its font in the chain, its id there, and where its origin
// sits from the start of the line, in units of the font size (y up).
struct GlifoModelado {
    int fonte = 0;
    int id = 0;
    double x = 0.0;
    double y = 0.0;
    // The characters of the cluster this glyph starts (empty on the cluster's
    // other glyphs): what a reader copies for it.
    std::u32string texto;
};

struct TextoModelado {
    std::vector<GlifoModelado> glifos;  // left to right
    double avanco = 0.0;                // width of the line, in units of the font size
    std::u32string sem_desenho;         // undrawable characters, each once, in text order
    int clusters = 0;                   // characters-as-read: tracking goes between them
};

// One chain of font files, opened once; shaping is safe from any thread.
class Modelador {
public:
    // Files that cannot be opened as fonts are skipped.
    explicit Modelador(const std::vector<std::filesystem::path>& fontes);
    ~Modelador();
    Modelador(Modelador&&) noexcept;
    Modelador& operator=(Modelador&&) noexcept;

    // The files of the chain that opened, in order; glyphs refer to them by index.
    const std::vector<std::filesystem::path>& fontes() const;

    // `entreletra` (in units of the font size) goes between clusters, never after
    // the last one.
    TextoModelado modelar(std::string_view texto, double entreletra = 0.0) const;

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

// The characters as a reader names them in a message: each one between quotes
// with its code, as in "😀" (U+1F600).
std::string nomear_caracteres(const std::u32string& caracteres);

}  // namespace orvela
