// The contact sheet made by the built program from the sample session: grid pages
// in file order, with or without cover, as a proof or clean, published safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/ponta_a_ponta.hpp"

#ifdef ORVELA_EXE

namespace fs = std::filesystem;
using namespace orvela;
using namespace orvela::teste::ponta;

namespace {

// The sample session (fourteen captures, IMG_0006 as a JPEG with its RAW twin)
// copied with one file that only pretends to be a JPEG.
const std::string ILEGIVEL = "IMG_0015.JPG";

fs::path copiar_sessao(const fs::path& destino) {
    fs::copy(teste::pasta_amostras(), destino);
    std::ofstream(destino / ILEGIVEL) << "isto não é um JPEG";
    return destino;
}

std::vector<std::string> legiveis() {
    std::vector<std::string> codigos;
    for (int i = 1; i <= 14; ++i)
        codigos.push_back("IMG_00" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    return codigos;
}

struct Caso {
    const char* nome;
    std::string opcoes;
    int por_pagina;
    bool capa;
    bool prova;
};

TEST(FolhaPontaAPonta, SessaoDeExemplo) {
    const Caso casos[] = {
        {"4 com capa em curvas, prova", "-n 4 --capa curvas_editoriais", 4, true, true},
        {"6 sem capa, fotolivro", "-n 6 --sem-capa --modo fotolivro", 6, false, false},
        {"12 com capa, fotolivro", "-n 12 --modo fotolivro", 12, true, false},
        {"1 sem capa, prova", "--por-pagina=1 --sem-capa", 1, false, true},
    };
    const std::vector<std::string> codigos_legiveis = legiveis();
    const int n = static_cast<int>(codigos_legiveis.size());
    PastaTemporaria tmp;
    const fs::path sessao = copiar_sessao(tmp / "ensaio");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const fs::path saida = tmp / caso.nome;
        fs::create_directories(saida);
        const fs::path pdf = saida / "folha.pdf";
        const Processo p = teste::rodar_orvela(
            citado(sessao) + " --folha-de-contato -o " + citado(pdf) + " " + caso.opcoes,
            tmp.caminho());
        ASSERT_EQ(p.status, 0) << p.saida << p.erro;

        const Resumo r = ler_resumo(p.saida);
        EXPECT_EQ(r.modo, "folha de contato");
        EXPECT_EQ(r.pdf, pdf.string());
        EXPECT_EQ(r.fotos, n);
        const int paginas = (n + caso.por_pagina - 1) / caso.por_pagina;
        EXPECT_EQ(r.paginas, paginas);
        EXPECT_EQ(p.erro.rfind("Procurando fotos…\nPreparando fotos…\n", 0), 0u) << p.erro;
        // The unreadable file is reported, and only it.
        EXPECT_EQ(sem_progresso(p.erro).rfind("  ignorado: " + ILEGIVEL + " (", 0), 0u) << p.erro;
        EXPECT_EQ(linhas_de(sem_progresso(p.erro)).size(), 1u) << p.erro;

        const auto tamanhos = paginas_do_pdf(pdf);
        EXPECT_EQ(static_cast<int>(tamanhos.size()), paginas + (caso.capa ? 1 : 0));
        esperar_a4_paisagem(tamanhos);
        EXPECT_TRUE(temporarios_em(saida).empty());

        if (const auto texto = texto_do_pdf(pdf, tmp.caminho())) {
            const auto achados = codigos(*texto);
            if (caso.prova) {
                EXPECT_EQ(achados, codigos_legiveis) << *texto;  // every code, in file order
            } else {
                EXPECT_TRUE(achados.empty()) << *texto;
            }
            // A clean sheet is never labelled as proofs (tracked labels come out spaced).
            std::string junto = *texto;
            std::erase(junto, ' ');
            if (!caso.prova) {
                EXPECT_EQ(junto.find("PROVAS"), std::string::npos) << *texto;
            }
            if (!caso.prova && caso.capa) {
                EXPECT_NE(junto.find("FOTOLIVRO"), std::string::npos) << *texto;
            }
            const std::string ultima = (paginas < 10 ? "0" : "") + std::to_string(paginas);
            EXPECT_NE(texto->find(ultima + " / " + ultima), std::string::npos);
        }
    }

    // The first destination again, without --sobrescrever: refused, left as it was.
    const fs::path existente = tmp / casos[0].nome / "folha.pdf";
    const std::string antes = ler(existente);
    const Processo p = teste::rodar_orvela(
        citado(sessao) + " --folha-de-contato -n 4 -o " + citado(existente), tmp.caminho());
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.erro.find("Erro: O PDF de destino já existe: " + existente.string()),
              std::string::npos)
        << p.erro;
    EXPECT_EQ(ler(existente), antes);
}

}  // namespace

#endif
