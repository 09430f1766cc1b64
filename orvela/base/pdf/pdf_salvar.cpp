/*
 * Writes the open document to a path or to a descriptor the caller already holds. The path form
 * opens the file and delegates to the descriptor form, which completes the document and lets MuPDF
 * serialise it through callbacks over write and lseek. Those callbacks leave errno in a shared
 * SaidaDescritor before throwing, so a system failure survives MuPDF's error handling as
 * std::system_error, which the path form turns into a message naming the file.
 */
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/pdf/pdf_interno.hpp"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "orvela/base/sistema/arquivos.hpp"
#include "orvela/base/sistema/erros.hpp"

namespace orvela::pdf {

namespace {

// An fz_output over a file descriptor that keeps the system's error number of a
// failed write, so that the caller can say what went wrong in its own words.
struct SaidaDescritor {
    int fd;
    int erro = 0;
};

void escrever_no_descritor(fz_context* ctx, void* estado, const void* dados, size_t n) {
    auto* saida = static_cast<SaidaDescritor*>(estado);
    const auto* p = static_cast<const char*>(dados);
    while (n > 0) {
        // write may take fewer bytes than asked, so the loop advances by what went out and retries
        // when a signal interrupts it.
        const ssize_t escritos = ::write(saida->fd, p, n);
        if (escritos < 0) {
            if (errno == EINTR) continue;
            saida->erro = errno;
            fz_throw(ctx, FZ_ERROR_GENERIC, "write failed");
        }
        p += escritos;
        n -= static_cast<size_t>(escritos);
    }
}

void buscar_no_descritor(fz_context* ctx, void* estado, int64_t deslocamento, int origem) {
    auto* saida = static_cast<SaidaDescritor*>(estado);
    if (::lseek(saida->fd, static_cast<off_t>(deslocamento), origem) < 0) {
        saida->erro = errno;
        fz_throw(ctx, FZ_ERROR_GENERIC, "seek failed");
    }
}

int64_t posicao_no_descritor(fz_context* ctx, void* estado) {
    auto* saida = static_cast<SaidaDescritor*>(estado);
    const off_t posicao = ::lseek(saida->fd, 0, SEEK_CUR);
    if (posicao < 0) {
        saida->erro = errno;
        fz_throw(ctx, FZ_ERROR_GENERIC, "tell failed");
    }
    return posicao;
}

}  // namespace

void DocumentoPdf::salvar(const std::filesystem::path& caminho, const OpcoesSalvar& opcoes) {
    exigir_aberto(doc_);
    const auto falha = [&](int numero) {
        return Erro(
            CodigoErro::gravacao_falhou,
            "Não foi possível gravar o PDF " + caminho.string() + ": " + causa_do_erro(numero));
    };
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw falha(errno);
    try {
        salvar(fd, opcoes);
    } catch (const std::system_error& e) {
        ::close(fd);
        // The number comes from the exception, because the close just before may have changed
        // errno.
        throw falha(e.code().value());
    } catch (...) {
        ::close(fd);
        throw;
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) throw falha(errno);
}

void DocumentoPdf::salvar(int descritor, const OpcoesSalvar& opcoes) {
    exigir_aberto(doc_);
    gravar_paginas();
    // Glyphs must be recorded through usar_glifos before this point, as the reduction goes by that
    // record.
    reduzir_fontes();
    if (opcoes.impressao) declarar_pdfx4(*opcoes.impressao);
    pdf_write_options o = pdf_default_write_options;
    o.do_compress = opcoes.deflate ? 1 : 0;
    o.do_compress_images = opcoes.deflate ? 1 : 0;
    o.do_compress_fonts = opcoes.deflate ? 1 : 0;
    o.do_garbage = opcoes.lixo;
    fz_context* c = ctx_->get();
    pdf_document* d = doc_;
    SaidaDescritor estado{descritor};
    try {
        protegido(c, [&] {
            fz_output* saida =
                fz_new_output(c, 64 * 1024, &estado, escrever_no_descritor, nullptr, nullptr);
            saida->seek = buscar_no_descritor;
            saida->tell = posicao_no_descritor;
            fz_try(c) {
                pdf_write_document(c, d, saida, &o);
                // Closing flushes the last buffered bytes; dropping alone would not.
                fz_close_output(c, saida);
            }
            fz_always(c) { fz_drop_output(c, saida); }
            // Passes the error on to the fz_try inside `protegido`, after the output is dropped.
            fz_catch(c) { fz_rethrow(c); }
        });
    } catch (const Erro&) {
        // A zero here means the failure came from MuPDF itself, not from a system call.
        if (estado.erro != 0) throw std::system_error(estado.erro, std::generic_category());
        throw Erro(CodigoErro::gravacao_falhou, "Não foi possível gravar o PDF.");
    }
}

}  // namespace orvela::pdf
