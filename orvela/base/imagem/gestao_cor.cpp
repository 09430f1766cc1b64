// Conversions to sRGB through Little CMS. Transforms are built without lcms's
// one-pixel cache so that one transform serves every thread, and are kept per
// profile: the photographs of one camera share one embedded profile.
#include "orvela/base/imagem/gestao_cor_interno.hpp"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "orvela/base/imagem/imagem.hpp"
#include "orvela/base/sistema/cache_lru.hpp"

namespace orvela::detalhe {

// Owns the lcms handle and deletes it with the last shared_ptr. It must not be copied, as two
// copies would delete the same handle.
struct ConversaoSrgb::Transformacao {
    cmsHTRANSFORM h = nullptr;  // null: the plain ink formula (no CMYK profile here)
    Pixels pixels = Pixels::RGB;
    ~Transformacao() {
        if (h) cmsDeleteTransform(h);
    }
};

namespace {

struct SoltarPerfil {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using Perfil = std::unique_ptr<void, SoltarPerfil>;

struct SoltarCurva {
    void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};
using Curva = std::unique_ptr<cmsToneCurve, SoltarCurva>;

// sRGB's own tone curve: the parametric form of IEC 61966-2-1.
Curva curva_srgb() {
    // In lcms's type 4 the order is g, a, b, c, d: (a·x + b)^g from d upwards and c·x below it.
    // The two pieces meet at 0.04045, where both give about 0.00313.
    const cmsFloat64Number p[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return Curva(cmsBuildParametricToneCurve(nullptr, 4, p));
}

Perfil destino_srgb() { return Perfil(cmsCreate_sRGBProfile()); }

// The first call, with no buffer, only asks for the size; the second writes. An empty result means
// that lcms could not serialise the profile.
Bytes salvar(cmsHPROFILE p) {
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(p, nullptr, &n);
    Bytes b(n);
    if (n == 0 || !cmsSaveProfileToMem(p, b.data(), &n)) return {};
    b.resize(n);
    return b;
}

// Grey pictures stay grey: the target is a grey with sRGB's tone curve, which
// repeated on three channels is sRGB's neutral axis.
Perfil destino_cinza() {
    const Curva curva = curva_srgb();
    return Perfil(cmsCreateGrayProfile(cmsD50_xyY(), curva.get()));
}

cmsUInt32Number formato(Pixels p) {
    switch (p) {
        case Pixels::Cinza: return TYPE_GRAY_8;
        case Pixels::RGB: return TYPE_RGB_8;
        case Pixels::RGBA: return TYPE_RGBA_8;
        case Pixels::Cmyk: return TYPE_CMYK_8;
        case Pixels::CmykInvertido: return TYPE_CMYK_8_REV;
    }
    return TYPE_RGB_8;
}

// Plain and inverted CMYK share a colour space, since the inversion lies in how the file stores
// its bytes and not in the profile; formato() tells them apart.
cmsColorSpaceSignature espaco(Pixels p) {
    switch (p) {
        case Pixels::Cinza: return cmsSigGrayData;
        case Pixels::RGB:
        case Pixels::RGBA: return cmsSigRgbData;
        case Pixels::Cmyk:
        case Pixels::CmykInvertido: return cmsSigCmykData;
    }
    return cmsSigRgbData;
}

// Compares 33 evenly spaced samples, ends included, and accepts a difference of 0.002, about half
// an 8-bit step (1/255 ≈ 0.0039). A missing curve counts as different, so e_srgb answers false and
// a transform is attempted.
bool curva_igual(const cmsToneCurve* a, const cmsToneCurve* b) {
    if (!a || !b) return false;
    for (int i = 0; i <= 32; ++i) {
        const float x = static_cast<float>(i) / 32.0f;
        if (std::fabs(cmsEvalToneCurveFloat(a, x) - cmsEvalToneCurveFloat(b, x)) > 0.002f)
            return false;
    }
    return true;
}

// A matrix-and-curves profile with sRGB's colorants and curves (the profile most
// cameras and editors embed): converting through it would change nothing.
bool e_srgb(cmsHPROFILE perfil, Pixels pixels) {
    if (!cmsIsMatrixShaper(perfil)) return false;
    const Curva srgb = curva_srgb();
    if (pixels == Pixels::Cinza) {
        return curva_igual(static_cast<const cmsToneCurve*>(cmsReadTag(perfil, cmsSigGrayTRCTag)),
                           srgb.get());
    }
    const Perfil referencia = destino_srgb();
    // Profiles store colorants adapted to D50, so they are compared with the tags of a reference
    // profile and not with sRGB's xy primaries.
    for (cmsTagSignature tag :
         {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        const auto* a = static_cast<const cmsCIEXYZ*>(cmsReadTag(perfil, tag));
        const auto* b = static_cast<const cmsCIEXYZ*>(cmsReadTag(referencia.get(), tag));
        if (!a || !b || std::fabs(a->X - b->X) > 0.002 || std::fabs(a->Y - b->Y) > 0.002 ||
            std::fabs(a->Z - b->Z) > 0.002)
            return false;
    }
    for (cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        if (!curva_igual(static_cast<const cmsToneCurve*>(cmsReadTag(perfil, tag)), srgb.get()))
            return false;
    }
    return true;
}

// Builds the transform from origem to its sRGB target. Grey stays at one byte a pixel, RGB at
// three and RGBA at four, with alpha copied because lcms would otherwise leave it unwritten; CMYK
// goes from four to three. Returns null when lcms refuses. The target profile may close on return,
// as a finished transform no longer needs it.
std::shared_ptr<const ConversaoSrgb::Transformacao> transformar(cmsHPROFILE origem, Pixels pixels) {
    const bool cmyk = pixels == Pixels::Cmyk || pixels == Pixels::CmykInvertido;
    const Perfil destino = pixels == Pixels::Cinza ? destino_cinza() : destino_srgb();
    const cmsUInt32Number saida = cmyk ? TYPE_RGB_8 : formato(pixels);
    cmsUInt32Number flags = cmsFLAGS_NOCACHE;
    if (pixels == Pixels::RGBA) flags |= cmsFLAGS_COPY_ALPHA;
    cmsHTRANSFORM h =
        cmsCreateTransform(origem, formato(pixels), destino.get(), saida, INTENT_PERCEPTUAL, flags);
    if (!h) return nullptr;
    auto t = std::make_shared<ConversaoSrgb::Transformacao>();
    t->h = h;
    t->pixels = pixels;
    return t;
}

// Transforms by profile bytes and pixel layout; a null entry remembers that a
// profile needs no conversion or cannot give one. The one cache the process
// keeps for itself: a transform is a function of the profile's bytes alone, never
// stale and never worth sizing or emptying, and the readers that need it are
// called from every stage. Few distinct profiles occur in one session: counted as
// one each, 32 at most.
class Transformacoes {
public:
    // A known key may hold a null pointer, so the test asks whether there is an entry and not
    // whether there is a transform. No lock is held here while criar runs: two threads that miss
    // together may each build one.
    template <typename Criar>
    std::shared_ptr<const ConversaoSrgb::Transformacao> buscar(const std::string& chave,
                                                               const Criar& criar) {
        if (auto guardada = tabela_.buscar(chave)) return *guardada;
        auto t = criar();
        tabela_.guardar(chave, t, 1);
        return t;
    }

private:
    CacheLru<std::shared_ptr<const ConversaoSrgb::Transformacao>> tabela_{32};
};

Transformacoes& transformacoes() {
    static Transformacoes t;
    return t;
}

// The letter keeps the sources apart ('p' profile bytes, 'g' gamma, 'c' default CMYK) and the
// second character the layouts, because one profile needs different transforms for RGB and RGBA.
// The bytes go in whole, not hashed, so distinct profiles cannot share an entry.
std::string chave(char tipo, Pixels pixels, std::span<const std::uint8_t> dados) {
    std::string k{tipo, static_cast<char>('0' + static_cast<int>(pixels))};
    k.append(reinterpret_cast<const char*>(dados.data()), dados.size());
    return k;
}

// Where Debian's Ghostscript data puts its SWOP press profile (package
// libgs-common): the usual assumption for CMYK files that name no profile.
constexpr const char* CAMINHOS_CMYK_PADRAO[] = {
    "/usr/share/color/icc/ghostscript/default_cmyk.icc",
};

Bytes ler_cmyk_padrao() {
    for (const char* caminho : CAMINHOS_CMYK_PADRAO) {
        std::ifstream f(caminho, std::ios::binary);
        if (!f) continue;
        Bytes b((std::istreambuf_iterator<char>(f)), {});
        if (!b.empty()) return b;
    }
    return {};
}

// Read once per process and kept even when empty, so a profile installed later is seen only after
// a restart.
const Bytes& cmyk_padrao_bytes() {
    static const Bytes bytes = ler_cmyk_padrao();
    return bytes;
}

// Rounded a·b/255 without a division. For 200 and 100: 20000 + 128 = 20128, plus 20128 >> 8 = 78
// gives 20206, and 20206 >> 8 is 78 (the exact quotient is 78.43).
inline std::uint8_t produto_255(unsigned a, unsigned b) {
    const unsigned t = a * b + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// Without a press profile: each ink and black multiply the white away.
void formula_cmyk(const std::uint8_t* cmyk, std::uint8_t* rgb, std::size_t n, bool invertido) {
    for (std::size_t x = 0; x < n; ++x, cmyk += 4, rgb += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        // From here the values are the light each ink lets through, 255 for no ink; inverted data
        // already has that form. Plain CMYK (0, 255, 255, 0) becomes (255, 0, 0, 255) and then
        // pure red, RGB (255, 0, 0).
        if (!invertido) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        rgb[0] = produto_255(c, k);
        rgb[1] = produto_255(m, k);
        rgb[2] = produto_255(y, k);
    }
}

}  // namespace

// An empty result means that there is no conversion to apply: the profile is too short,
// unreadable, made for another colour space, refused by lcms or already sRGB. The caller is not
// told which.
std::optional<ConversaoSrgb> ConversaoSrgb::de_perfil(std::span<const std::uint8_t> icc,
                                                      Pixels pixels) {
    if (icc.size() < 132) return std::nullopt;  // not even a header and a tag count
    auto t = transformacoes().buscar(
        chave('p', pixels, icc), [&]() -> std::shared_ptr<const Transformacao> {
            const Perfil perfil(
                cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
            if (!perfil || cmsGetColorSpace(perfil.get()) != espaco(pixels)) return nullptr;
            if (pixels != Pixels::Cmyk && pixels != Pixels::CmykInvertido &&
                e_srgb(perfil.get(), pixels))
                return nullptr;
            return transformar(perfil.get(), pixels);
        });
    if (!t) return std::nullopt;
    return ConversaoSrgb(std::move(t));
}

std::optional<ConversaoSrgb> ConversaoSrgb::de_gama(
    double gama, const std::optional<Cromaticidades>& cromaticidades, Pixels pixels) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(gama > 0.05 && gama < 5.0) || pixels == Pixels::Cmyk || pixels == Pixels::CmykInvertido)
        return std::nullopt;
    const Cromaticidades srgb{0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
    const Cromaticidades c = cromaticidades.value_or(srgb);
    const std::array<double, 8> a{c.branco_x, c.branco_y, c.vermelho_x, c.vermelho_y,
                                  c.verde_x,  c.verde_y,  c.azul_x,     c.azul_y};
    const std::array<double, 8> b{srgb.branco_x, srgb.branco_y, srgb.vermelho_x, srgb.vermelho_y,
                                  srgb.verde_x,  srgb.verde_y,  srgb.azul_x,     srgb.azul_y};
    bool primarias_srgb = true;
    for (std::size_t i = 0; i < a.size(); ++i)
        primarias_srgb = primarias_srgb && std::fabs(a[i] - b[i]) < 0.01;
    // A file written for a 2.2 display means sRGB: that is what every writer of
    // gAMA 0.45455 without a profile had in mind.
    const double expoente = 1.0 / gama;
    // For 0.45455 with sRGB primaries, expoente is about 2.19998 and nothing is converted; for 1.0
    // it is 1, linear data, and a transform is built. Grey has no primaries, so only the exponent
    // counts in this test.
    if ((primarias_srgb || pixels == Pixels::Cinza) && std::fabs(expoente - 2.2) < 0.1)
        return std::nullopt;

    // The key is text with six decimals a number, so values equal to that precision share one
    // transform.
    std::string dados = std::to_string(gama);
    for (double v : a) {
        dados += '|';
        dados += std::to_string(v);
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(dados.data());
    auto t = transformacoes().buscar(
        chave('g', pixels, {bytes, dados.size()}), [&]() -> std::shared_ptr<const Transformacao> {
            const Curva curva(cmsBuildGamma(nullptr, expoente));
            if (!curva) return nullptr;
            const cmsCIExyY branco{c.branco_x, c.branco_y, 1.0};
            Perfil perfil;
            if (pixels == Pixels::Cinza) {
                perfil.reset(cmsCreateGrayProfile(&branco, curva.get()));
            } else {
                const cmsCIExyYTRIPLE primarias{{c.vermelho_x, c.vermelho_y, 1.0},
                                                {c.verde_x, c.verde_y, 1.0},
                                                {c.azul_x, c.azul_y, 1.0}};
                // One curve serves the three channels; lcms copies it into the profile, and curva
                // still frees it once.
                cmsToneCurve* curvas[3] = {curva.get(), curva.get(), curva.get()};
                perfil.reset(cmsCreateRGBProfile(&branco, &primarias, curvas));
            }
            if (!perfil) return nullptr;
            return transformar(perfil.get(), pixels);
        });
    if (!t) return std::nullopt;
    return ConversaoSrgb(std::move(t));
}

// Needs no optional, as there is a conversion in every case: when the default profile is absent,
// is not CMYK or is refused by lcms, the entry has a null h and converter() uses the ink formula.
// Its pixels field then tells the formula whether the inks are inverted.
ConversaoSrgb ConversaoSrgb::cmyk_padrao(bool invertido) {
    const Pixels pixels = invertido ? Pixels::CmykInvertido : Pixels::Cmyk;
    const Bytes& perfil = cmyk_padrao_bytes();
    auto t = transformacoes().buscar(
        chave('c', pixels, {}), [&]() -> std::shared_ptr<const Transformacao> {
            if (!perfil.empty()) {
                const Perfil p(cmsOpenProfileFromMem(perfil.data(),
                                                     static_cast<cmsUInt32Number>(perfil.size())));
                if (p && cmsGetColorSpace(p.get()) == cmsSigCmykData)
                    if (auto t = transformar(p.get(), pixels)) return t;
            }
            auto formula = std::make_shared<Transformacao>();
            formula->pixels = pixels;
            return formula;
        });
    return ConversaoSrgb(std::move(t));
}

// n counts pixels, not bytes. For CMYK, entrada holds 4n bytes and saida 3n; for the other layouts
// both have the same size.
void ConversaoSrgb::converter(const std::uint8_t* entrada, std::uint8_t* saida,
                              std::size_t n) const {
    if (t_->h) {
        cmsDoTransform(t_->h, entrada, saida, static_cast<cmsUInt32Number>(n));
        return;
    }
    formula_cmyk(entrada, saida, n, t_->pixels == Pixels::CmykInvertido);
}

// Each row is both input and output, which suits grey, RGB and RGBA, whose pixels keep their size.
// The image must have the layout for which the conversion was made.
void ConversaoSrgb::converter(Imagem& imagem) const {
    for (int y = 0; y < imagem.altura(); ++y)
        converter(imagem.linha(y), imagem.linha(y), static_cast<std::size_t>(imagem.largura()));
}

const Bytes& perfil_srgb() {
    static const Bytes bytes = [] {
        const Perfil p = destino_srgb();
        // Set before the description is written, because lcms chooses the stored type of that tag
        // by the profile version.
        cmsSetProfileVersion(p.get(), 2.1);
        // Named as the standard names it, which is what lab software looks for.
        if (cmsMLU* descricao = cmsMLUalloc(nullptr, 1)) {
            cmsMLUsetASCII(descricao, "en", "US", "sRGB IEC61966-2.1");
            cmsWriteTag(p.get(), cmsSigProfileDescriptionTag, descricao);
            cmsMLUfree(descricao);
        }
        return salvar(p.get());
    }();
    return bytes;
}

// Differs from the sRGB values in de_gama in its green primary, (0.21, 0.71) against (0.30, 0.60),
// and uses a pure gamma of 563/256 = 2.19921875.
Bytes perfil_adobe_rgb() {
    const cmsCIExyY branco{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primarias{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    const Curva curva(cmsBuildGamma(nullptr, 563.0 / 256.0));
    cmsToneCurve* curvas[3] = {curva.get(), curva.get(), curva.get()};
    const Perfil p(cmsCreateRGBProfile(&branco, &primarias, curvas));
    return salvar(p.get());
}

// The relative colorimetric intent maps sRGB white to the profile's own white. cmyk must agree
// with the profile's colour space, or lcms refuses the transform and the result is empty, as it is
// for a profile that cannot be opened.
Bytes de_srgb_para_perfil(std::span<const std::uint8_t> rgb, std::span<const std::uint8_t> icc,
                          bool cmyk) {
    const Perfil origem = destino_srgb();
    const Perfil destino(
        cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
    if (!destino) return {};
    cmsHTRANSFORM h =
        cmsCreateTransform(origem.get(), TYPE_RGB_8, destino.get(), cmyk ? TYPE_CMYK_8 : TYPE_RGB_8,
                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    if (!h) return {};
    // Two pixels, 6 bytes in, give 8 bytes of CMYK or 6 of RGB; a trailing partial pixel is
    // ignored.
    const std::size_t n = rgb.size() / 3;
    Bytes saida(n * (cmyk ? 4 : 3));
    cmsDoTransform(h, rgb.data(), saida.data(), static_cast<cmsUInt32Number>(n));
    cmsDeleteTransform(h);
    return saida;
}

std::optional<DescricaoPerfil> descrever_perfil(std::span<const std::uint8_t> icc) {
    if (icc.size() < 128) return std::nullopt;
    const Perfil p(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
    if (!p) return std::nullopt;
    DescricaoPerfil d;
    switch (cmsGetDeviceClass(p.get())) {
        case cmsSigInputClass: d.classe = ClassePerfil::entrada; break;
        case cmsSigDisplayClass: d.classe = ClassePerfil::monitor; break;
        case cmsSigOutputClass: d.classe = ClassePerfil::saida; break;
        default: d.classe = ClassePerfil::outra; break;
    }
    switch (cmsGetColorSpace(p.get())) {
        case cmsSigGrayData: d.componentes = 1; break;
        case cmsSigRgbData: d.componentes = 3; break;
        case cmsSigCmykData: d.componentes = 4; break;
        // 0 stands for a space other than grey, RGB and CMYK, such as Lab; the profile is still
        // described.
        default: d.componentes = 0; break;
    }
    char texto[256] = {};
    // lcms cuts a long text to fit the buffer. Without a description, descricao keeps its default
    // value.
    if (cmsGetProfileInfoASCII(p.get(), cmsInfoDescription, "en", "US", texto, sizeof texto) > 0)
        d.descricao = texto;
    return d;
}

std::span<const char* const> caminhos_cmyk_padrao() { return CAMINHOS_CMYK_PADRAO; }

// The first use of the default profile reads it from disk; later calls answer from the kept bytes.
bool tem_cmyk_padrao() { return !cmyk_padrao_bytes().empty(); }

Bytes perfil_cmyk_padrao() { return cmyk_padrao_bytes(); }

}  // namespace orvela::detalhe
