#pragma once
// Helpers for the tests that run the built program on real files: small synthetic
// sessions, reopening the published PDF and reading its text back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "orvela/base/imagem/codecs.hpp"
#include "orvela/base/imagem/imagem.hpp"
#include "orvela/base/pdf/pdf.hpp"
#include "tests/apoio/apoio.hpp"
#include "tests/apoio/processo.hpp"

namespace orvela::teste::ponta {

// The support every end-to-end test uses, seen through `using namespace orvela::teste::ponta`.
using orvela::teste::citado;
using orvela::teste::PastaTemporaria;
using orvela::teste::Processo;
using orvela::teste::rodar_orvela;

namespace fs = std::filesystem;

inline void gravar(const fs::path& caminho, const Bytes& bytes) {
    std::ofstream f(caminho, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::string ler(const fs::path& caminho) {
    std::ifstream f(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A photograph that differs from the others of the session: a colour gradient
// with a bright block and a dark stripe placed by `semente`, so that sharpness,
// exposure and colour vary from one to the next.
inline Imagem foto_sintetica(int largura, int altura, int semente) {
    Imagem imagem(largura, altura, Canais::RGB);
    const int bloco_x = (semente * 53) % std::max(1, largura - largura / 4);
    const int bloco_y = (semente * 31) % std::max(1, altura - altura / 4);
    for (int y = 0; y < altura; ++y) {
        for (int x = 0; x < largura; ++x) {
            std::uint8_t* p = imagem.pixel(x, y);
            p[0] = static_cast<std::uint8_t>((x * 255 / largura + semente * 70) % 256);
            p[1] = static_cast<std::uint8_t>((y * 255 / altura + semente * 45) % 256);
            p[2] = static_cast<std::uint8_t>((semente * 97 + (x + y) / 3) % 256);
            const bool no_bloco = x >= bloco_x && x < bloco_x + largura / 4 && y >= bloco_y &&
                                  y < bloco_y + altura / 4;
            if (no_bloco) p[0] = p[1] = p[2] = 245;
            if ((x + semente * 7) % 40 < 3) p[0] = p[1] = p[2] = 10;
        }
    }
    return imagem;
}

inline void escrever_jpeg(const fs::path& caminho, int largura, int altura, int semente) {
    gravar(caminho, codificar_jpeg(foto_sintetica(largura, altura, semente), 90));
}

inline void escrever_png(const fs::path& caminho, int largura, int altura, int semente) {
    gravar(caminho, codificar_png(foto_sintetica(largura, altura, semente)));
}

// A RAW container with its embedded preview, as a camera writes it.
inline fs::path raw_de_exemplo() { return pasta_testes() / "fotos" / "fixtures" / "camera.nef"; }
// A real photograph of the sample session.
inline fs::path jpeg_de_exemplo() { return pasta_amostras() / "IMG_0007.JPG"; }

// Page sizes of a PDF reopened with the engine's own PDF layer.
inline std::vector<std::pair<double, double>> paginas_do_pdf(const fs::path& caminho) {
    auto documento = pdf::DocumentoPdf::abrir(pdf::Contexto::criar(), caminho);
    std::vector<std::pair<double, double>> paginas;
    const int n = documento.contar_paginas();
    for (int i = 0; i < n; ++i) paginas.push_back(documento.tamanho_pagina(i));
    return paginas;
}

// Every page A4 landscape (841.89 × 595.28 points).
inline void esperar_a4_paisagem(const std::vector<std::pair<double, double>>& paginas) {
    for (std::size_t i = 0; i < paginas.size(); ++i) {
        EXPECT_NEAR(paginas[i].first, 841.89, 0.01) << "página " << i;
        EXPECT_NEAR(paginas[i].second, 595.28, 0.01) << "página " << i;
    }
}

inline bool tem_pdftotext() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// The PDF's text as pdftotext reads it; absent when the tool is not installed.
inline std::optional<std::string> texto_do_pdf(const fs::path& pdf, const fs::path& pasta) {
    if (!tem_pdftotext()) return std::nullopt;
    const fs::path saida = pasta / "texto.txt";
    const std::string comando = "pdftotext -enc UTF-8 " + citado(pdf) + " " + citado(saida);
    if (std::system(comando.c_str()) != 0) return std::string("<pdftotext falhou>");
    return ler(saida);
}

// The photo codes written on the pages, in reading order: every match of
// `padrao` (a whole word) in the text.
inline std::vector<std::string> codigos(const std::string& texto,
                                        const std::string& padrao = "IMG_[0-9]+") {
    const std::regex re("(^|[^A-Za-z0-9_])(" + padrao + ")(?![A-Za-z0-9_])");
    std::vector<std::string> achados;
    for (auto it = std::sregex_iterator(texto.begin(), texto.end(), re);
         it != std::sregex_iterator(); ++it)
        achados.push_back((*it)[2].str());
    return achados;
}

// The lines of a text.
inline std::vector<std::string> linhas_de(const std::string& texto) {
    std::vector<std::string> linhas;
    std::stringstream fluxo(texto);
    for (std::string linha; std::getline(fluxo, linha);) linhas.push_back(linha);
    return linhas;
}

// The four summary lines that end a successful run.
struct Resumo {
    std::string modo;
    std::string semente;
    std::string pdf;
    int fotos = -1;
    int paginas = -1;
};

// Reads the summary from the last four lines of standard output, which must end
// with a line break.
inline Resumo ler_resumo(const std::string& saida) {
    Resumo r;
    EXPECT_FALSE(saida.empty());
    if (saida.empty()) return r;
    EXPECT_EQ(saida.back(), '\n');
    std::vector<std::string> linhas;
    std::stringstream fluxo(saida);
    std::string linha;
    while (std::getline(fluxo, linha)) linhas.push_back(linha);
    if (linhas.size() < 4) {
        ADD_FAILURE() << "saída curta demais: " << saida;
        return r;
    }
    const std::size_t n = linhas.size();
    const std::string prefixo_modo = "Modo: ", prefixo_semente = "Semente: ";
    EXPECT_EQ(linhas[n - 4].rfind(prefixo_modo, 0), 0u) << saida;
    EXPECT_EQ(linhas[n - 3].rfind(prefixo_semente, 0), 0u) << saida;
    r.modo = linhas[n - 4].substr(std::min(linhas[n - 4].size(), prefixo_modo.size()));
    r.semente = linhas[n - 3].substr(std::min(linhas[n - 3].size(), prefixo_semente.size()));
    r.pdf = linhas[n - 2];
    const std::regex contagem("([0-9]+) fotos? · ([0-9]+) páginas?");
    std::smatch m;
    if (std::regex_match(linhas[n - 1], m, contagem)) {
        r.fotos = std::stoi(m[1].str());
        r.paginas = std::stoi(m[2].str());
    } else {
        ADD_FAILURE() << "linha de contagem: " << linhas[n - 1];
    }
    return r;
}

inline bool contem(const std::vector<std::string>& lista, const std::string& item) {
    return std::find(lista.begin(), lista.end(), item) != lista.end();
}

// The line each phase of a run opens with on the error stream when that is no
// terminal, in the order they come.
inline const std::vector<std::string>& fases_do_progresso() {
    static const std::vector<std::string> fases{
        "Procurando fotos…", "Analisando as fotos…", "Compondo o fotolivro…", "Preparando fotos…",
        "Montando a capa…",  "Diagramando o PDF…",   "Copiando os originais…"};
    return fases;
}

inline bool linha_de_progresso(const std::string& linha) {
    return contem(fases_do_progresso(), linha);
}

// What a run said on the error stream, without its progress lines.
inline std::string sem_progresso(const std::string& erro) {
    std::istringstream linhas(erro);
    std::string saida;
    for (std::string linha; std::getline(linhas, linha);)
        if (!linha_de_progresso(linha)) saida += linha + "\n";
    return saida;
}

// The same, also without the low-resolution warnings that small synthetic
// photographs earn on every page.
inline std::string sem_avisos_de_resolucao(const std::string& erro) {
    std::istringstream linhas(sem_progresso(erro));
    std::string saida;
    for (std::string linha; std::getline(linhas, linha);)
        if (linha.find(" ppi na página ") == std::string::npos) saida += linha + "\n";
    return saida;
}

// What a shell command printed on its standard output.
inline std::string saida_de(const std::string& comando) {
    std::string texto;
    if (FILE* p = ::popen(comando.c_str(), "r")) {
        char bloco[4096];
        std::size_t n;
        while ((n = std::fread(bloco, 1, sizeof bloco, p)) > 0) texto.append(bloco, n);
        ::pclose(p);
    }
    return texto;
}

// Names in `pasta` that look like a publication's leftover temporary file.
inline std::vector<std::string> temporarios_em(const fs::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& entrada : fs::directory_iterator(pasta)) {
        const std::string nome = entrada.path().filename().string();
        if (nome.size() > 4 && nome.front() == '.' && nome.ends_with(".tmp")) nomes.push_back(nome);
    }
    return nomes;
}

}  // namespace orvela::teste::ponta
