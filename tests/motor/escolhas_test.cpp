/*
 * Follows a client's choice of photographs from its arrival to the copied originals. Choices come
 * either as a pasted list, cut into entries, or as ticked boxes in a returned proof; the entries
 * are then matched with the session's codes, used to filter its photographs, and the chosen files
 * are copied. Each stage is tested alone with its own input, and the PDF inputs are real proofs
 * drawn by `prova`. Tests that touch the disk work in a temporary folder of their own, where later
 * steps often build on files left by earlier ones.
 */
#include "orvela/motor/escolhas.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "orvela/base/pdf/pdf_interno.hpp"
#include "orvela/base/sistema/erros.hpp"
#include "orvela/paginas/documento.hpp"
#include "orvela/plano/templates.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/erros.hpp"
#include "tests/apoio/prova.hpp"
#include "tests/paginas/apoio_pdf.hpp"

namespace orvela {
namespace {

namespace fs = std::filesystem;

// Replaces whatever the file held. Binary mode and the explicit length keep null bytes and line
// ends as given; the parent folder must already exist.
void gravar(const fs::path& caminho, std::string_view bytes) {
    std::ofstream f(caminho, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads through the stream buffer so that whitespace survives. A file that cannot be opened gives
// an empty string, which the comparisons with known content would expose.
std::string ler(const fs::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A proof of four photographs on one page, with or without its boxes.
void prova(const fs::path& caminho, bool formulario = true, Modo modo = Modo::prova) {
    Documento d("Ensaio", "", A4_PAISAGEM, Tipografia(),
                OpcoesDocumento{.modo = modo, .formulario = formulario});
    MapaAssets assets;
    std::vector<std::string> ids;
    // "DSC.0003" carries a dot of its own, so its ending can be mistaken for a file extension.
    for (const char* codigo : {"IMG_0001", "IMG_0002", "DSC.0003", "casa"}) {
        const std::string id = std::string("/s/") + codigo + ".jpg";
        ids.push_back(id);
        // The id is a path and the code is the bare name. The tests expect the code back from the
        // boxes, not the path.
        assets.emplace(id, RenderAsset(id, codigo, teste::jpeg_teste(60, 40), 60, 40));
    }
    d.render_page(PagePlan{.number = 1,
                           .template_id = "quad-grid",
                           .photo_ids = ids,
                           .role = PapelPagina::sequencia},
                  template_por_id("quad-grid"), assets);
    d.salvar(caminho);
}

TEST(Escolhas, EntradasDeUmaListaColadaDeMensagem) {
    // The full stop after IMG_3 goes, while the one inside IMG_4.jpg stays. Runs of separators,
    // such as the closing commas, make no empty entries.
    EXPECT_EQ(entradas_da_lista("IMG_1, img_2;IMG_3.\n\tIMG_4.jpg\r\n\r\n  ,,"),
              (std::vector<std::string>{"IMG_1", "img_2", "IMG_3", "IMG_4.jpg"}));
    EXPECT_TRUE(entradas_da_lista(" \n,; ").empty());
    // quoted codes whole, straight or typographic quotes, "" as one quote; an
    // apostrophe is part of a name; a quote left open runs to the end
    EXPECT_EQ(
        entradas_da_lista("\"IMG 0001\", “casal, praia”;D'Ávila \"a \"\"b\"\"\" \"sem fim"),
        (std::vector<std::string>{"IMG 0001", "casal, praia", "D'Ávila", "a \"b\"", "sem fim"}));
}

TEST(Escolhas, ConferirPelaSessaoEmQualquerCaixaComOuSemExtensao) {
    const std::vector<std::string> codigos{"IMG_0001", "IMG_0002", "DSC.0003", "casa", "Casa"};
    // "img_0002.JPG" finds IMG_0002 despite case and extension, both spellings of IMG_0001 count
    // once, and "DSC.0003" must match whole, without losing ".0003". "Casa" picks the exact code,
    // not "casa".
    const Conferencia c = conferir(
        {"img_0002.JPG", "IMG_0001", "IMG_0001.jpg", "DSC.0003", "Casa", "nada", "x.jpg", "nada"},
        codigos);
    // session order, each once; an exact match wins over a case-blind one
    EXPECT_EQ(c.escolhidos, (std::vector<std::string>{"IMG_0001", "IMG_0002", "DSC.0003", "Casa"}));
    // Unknown entries keep the text as typed, extension included, and the repeated "nada" is
    // reported once.
    EXPECT_EQ(c.desconhecidos, (std::vector<std::string>{"nada", "x.jpg"}));
}

TEST(Escolhas, ProvaDevolvidaTicadaDesmarcadaEAlheia) {
    teste::PastaTemporaria pasta;
    prova(pasta / "prova.pdf");
    // Copied before any box is ticked, to serve below as the proof returned untouched.
    fs::copy_file(pasta / "prova.pdf", pasta / "intacta.pdf");
    ASSERT_EQ(teste::marcar_favoritas(pasta / "prova.pdf", {"DSC.0003", "IMG_0001"}), 2);

    const EscolhasLidas lidas = ler_escolhas(pasta / "prova.pdf");
    EXPECT_TRUE(lidas.da_prova);
    // The boxes were ticked with DSC.0003 first; the result follows the proof's order instead.
    EXPECT_EQ(lidas.entradas, (std::vector<std::string>{"IMG_0001", "DSC.0003"}));
    EXPECT_EQ(lidas.da_prova_toda,
              (std::vector<std::string>{"IMG_0001", "IMG_0002", "DSC.0003", "casa"}));
    const std::string bytes = ler(pasta / "prova.pdf");
    EXPECT_EQ(
        ler_escolhas(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "prova.pdf")
            .entradas,
        lidas.entradas);

    // A proof with nothing ticked is valid: no entries, but its four codes are still listed.
    const EscolhasLidas intacta = ler_escolhas(pasta / "intacta.pdf");
    EXPECT_TRUE(intacta.entradas.empty());
    EXPECT_EQ(intacta.da_prova_toda.size(), 4u);

    // Not ours: no boxes at all, a photobook, a damaged PDF, a file that is no text.
    prova(pasta / "sem.pdf", false);
    prova(pasta / "livro.pdf", true, Modo::fotolivro);
    gravar(pasta / "quebrado.pdf", "%PDF-1.7\n1 0 obj << /Type /Catalog >>\nlixo");
    // The length is given because a plain C string would stop at the null byte after "IMG".
    gravar(pasta / "binario.txt", std::string("IMG\0\xff\xfe", 6));
    const std::pair<const char*, CodigoErro> recusados[] = {
        {"sem.pdf", CodigoErro::pdf_invalido},
        {"livro.pdf", CodigoErro::pdf_invalido},
        {"quebrado.pdf", CodigoErro::pdf_invalido},
        {"binario.txt", CodigoErro::valor_invalido}};
    for (const auto& [nome, codigo] : recusados) {
        SCOPED_TRACE(nome);
        EXPECT_ERRO(ler_escolhas(pasta / nome), codigo);
        // Each refusal must name the file concerned, which the code alone does not show.
        const std::string mensagem = teste::mensagem_do_erro([&] { ler_escolhas(pasta / nome); });
        EXPECT_NE(mensagem.find(nome), std::string::npos) << mensagem;
    }
    EXPECT_ERRO(ler_escolhas(pasta / "ausente.pdf"), CodigoErro::arquivo_ilegivel);
    EXPECT_ERRO(ler_escolhas(pasta.caminho()), CodigoErro::arquivo_ilegivel);
}

TEST(Escolhas, FormularioHostilNaoPrendeOLeitor) {
    // A field that is its own kid, and a radio button: walked once, never counted.
    teste::PastaTemporaria pasta;
    prova(pasta / "prova.pdf");
    {
        auto doc = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), pasta / "prova.pdf");
        fz_context* c = doc.contexto()->get();
        pdf_document* d = doc.get();
        // MuPDF reports errors by `longjmp`, which skips C++ destructors, so its raw calls stay
        // inside `protegido` and the lambda holds only plain pointers.
        pdf::protegido(c, [&] {
            pdf_obj* campos = pdf_dict_getp(c, pdf_trailer(c, d), "Root/AcroForm/Fields");
            pdf_obj* primeiro = pdf_array_get(c, campos, 0);
            pdf_obj* filhos = pdf_dict_put_array(c, primeiro, PDF_NAME(Kids), 2);
            pdf_array_push(c, filhos, primeiro);
            // Adds a second loop, through the list that contains the field itself.
            pdf_array_push(c, filhos, campos);
            pdf_obj* radio = pdf_array_get(c, campos, 1);
            // The PDF standard counts field flags from bit 1, so `1 << 15` sets bit 16, the radio
            // button flag.
            pdf_dict_put_int(c, radio, PDF_NAME(Ff), 1 << 15);
        });
        doc.salvar(pasta / "hostil.pdf", pdf::OpcoesSalvar{.deflate = false, .lixo = 0});
    }
    const EscolhasLidas lidas = ler_escolhas(pasta / "hostil.pdf");
    // The first two fields, IMG_0001 and IMG_0002, drop out as the looped parent and the radio
    // button; the two left untouched remain.
    EXPECT_EQ(lidas.da_prova_toda, (std::vector<std::string>{"DSC.0003", "casa"}));
}

TEST(Escolhas, SoAsEscolhidasDaPasta) {
    const std::vector<Foto> fotos{
        {"/s/A.jpg", "A", {}}, {"/s/B.jpg", "B", {}}, {"/s/C.jpg", "C", {}}};
    // Asked for as C, A but returned as A, C: the order of the folder rules.
    const auto escolhidas = so_escolhidas(fotos, {"C", "A"});
    ASSERT_EQ(escolhidas.size(), 2u);
    EXPECT_EQ(escolhidas[0].rotulo, "A");
    EXPECT_EQ(escolhidas[1].rotulo, "C");
    // One unknown code refuses the whole request, even though "A" exists.
    EXPECT_ERRO(so_escolhidas(fotos, {"A", "Z"}), CodigoErro::valor_invalido);
    EXPECT_NE(teste::mensagem_do_erro([&] {
                  so_escolhidas(fotos, {"A", "Z"});
              }).find("Z"),
              std::string::npos);
}

TEST(Escolhas, CopiaOsOriginaisComAsGemeasSemNuncaSubstituir) {
    teste::PastaTemporaria pasta;
    fs::create_directory(pasta / "sessao");
    // Each file contains its own name, so a copy can be traced to its source.
    for (const char* nome : {"IMG_1.jpg", "IMG_1.NEF", "IMG_2.jpg"})
        gravar(pasta / "sessao" / nome, nome);
    // Ten days back, so a copy stamped with the current time could not pass for the original.
    const fs::file_time_type antes = fs::file_time_type::clock::now() - std::chrono::hours(240);
    fs::last_write_time(pasta / "sessao" / "IMG_1.NEF", antes);
    const Foto um{(pasta / "sessao" / "IMG_1.jpg").string(),
                  "IMG_1",
                  {{(pasta / "sessao" / "IMG_1.NEF").string(), "IMG_1", {}}}};
    const Foto dois{(pasta / "sessao" / "IMG_2.jpg").string(), "IMG_2", {}};

    // Into a folder made for them, twins included, bytes and times kept.
    const fs::path destino = pasta / "escolhidas" / "cliente";
    // Counts files, not photographs: the JPEG and its NEF twin make two.
    EXPECT_EQ(copiar_escolhidas({um}, destino).copiados, 2);
    EXPECT_EQ(ler(destino / "IMG_1.NEF"), "IMG_1.NEF");
    EXPECT_EQ(ler(destino / "IMG_1.jpg"), "IMG_1.jpg");
    EXPECT_EQ(fs::last_write_time(destino / "IMG_1.NEF"), antes);

    // A name already taken: nothing copied, nothing replaced.
    gravar(destino / "IMG_1.jpg", "do cliente");
    fs::remove(destino / "IMG_1.NEF");
    // `dois` comes first and has no conflict, so its absence below shows that every name is
    // checked before the first copy.
    EXPECT_ERRO(copiar_escolhidas({dois, um}, destino), CodigoErro::destino_existe);
    const std::string mensagem = teste::mensagem_do_erro([&] {
        copiar_escolhidas({dois, um}, destino);
    });
    EXPECT_NE(mensagem.find("IMG_1.jpg"), std::string::npos) << mensagem;
    EXPECT_EQ(ler(destino / "IMG_1.jpg"), "do cliente");
    EXPECT_FALSE(fs::exists(destino / "IMG_2.jpg"));
    EXPECT_FALSE(fs::exists(destino / "IMG_1.NEF"));

    // A source that vanished half-way takes back the copies already made, and
    // the folder made for them.
    const Foto sumida{(pasta / "sessao" / "IMG_9.jpg").string(), "IMG_9", {}};
    EXPECT_ERRO(copiar_escolhidas({dois, sumida}, pasta / "nova"), CodigoErro::arquivo_ilegivel);
    EXPECT_FALSE(fs::exists(pasta / "nova"));
    // Two files of one name cannot share a folder.
    const Foto homonima{(pasta / "outra" / "IMG_2.jpg").string(), "IMG_2", {}};
    // The folder "outra" does not exist, yet the expected code is the one for the name clash, so
    // that check comes before the sources are read.
    EXPECT_ERRO(copiar_escolhidas({dois, homonima}, pasta / "nova"), CodigoErro::valor_invalido);
}

}  // namespace
}  // namespace orvela
