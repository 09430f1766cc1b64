/*
 * Records a page as a MuPDF display list and replays it into RGB pixels the caller owns, at a
 * given scale, offset and crop. The list keeps the context it was built on and frees itself
 * through it, while `desenhar` runs on the context passed to it.
 */
#include "orvela/base/pdf/pdf.hpp"
#include "orvela/base/pdf/pdf_interno.hpp"

#include <algorithm>

namespace orvela::pdf {

ListaDesenho::~ListaDesenho() {
    if (lista_) fz_drop_display_list(ctx_->get(), lista_);
}

ListaDesenho::ListaDesenho(ListaDesenho&& outra) noexcept
    : ctx_(std::move(outra.ctx_)), lista_(outra.lista_) {
    outra.lista_ = nullptr;
}

ListaDesenho& ListaDesenho::operator=(ListaDesenho&& outra) noexcept {
    if (this != &outra) {
        if (lista_) fz_drop_display_list(ctx_->get(), lista_);
        ctx_ = std::move(outra.ctx_);
        lista_ = outra.lista_;
        outra.lista_ = nullptr;
    }
    return *this;
}

ListaDesenho DocumentoPdf::lista_de_desenho(int indice, const ContextoPtr& ctx) {
    exigir_aberto(doc_);
    const ContextoPtr& dono = ctx ? ctx : ctx_;
    // With a caller's context the pages are not written out here, so pending page content must
    // have been written before.
    if (!ctx) gravar_paginas();
    fz_context* c = dono->get();
    pdf_document* d = doc_;
    fz_display_list* lista = nullptr;
    protegido(c, [&] { lista = fz_new_display_list_from_page_number(c, &d->super, indice); });
    return ListaDesenho(dono, lista);
}

void ListaDesenho::desenhar(const ContextoPtr& ctx, Imagem& destino, double escala, double dx,
                            double dy, const PixelRect& recorte) const {
    if (!lista_) throw ErroContrato("lista de desenho vazia");
    if (destino.canais() != Canais::RGB) throw ErroContrato("destino do desenho não é RGB");
    const PixelRect dentro =
        recorte.intersection(PixelRect{0, 0, destino.largura(), destino.altura()});
    // A crop wholly outside the image draws nothing and is no error.
    if (dentro.area() <= 0) return;
    fz_context* c = ctx->get();
    fz_display_list* lista = lista_;
    unsigned char* amostras = destino.dados();
    const int largura = destino.largura(), altura = destino.altura();
    const int passo = static_cast<int>(destino.passo());
    const fz_irect corte{dentro.x, dentro.y, dentro.right(), dentro.bottom()};
    // Scale applies first, then the offset in pixels: with escala 2 and dx 10, x = 5 lands on 20.
    const fz_matrix m = fz_concat(fz_scale(static_cast<float>(escala), static_cast<float>(escala)),
                                  fz_translate(static_cast<float>(dx), static_cast<float>(dy)));
    protegido(c, [&] {
        fz_pixmap* pixmap = nullptr;
        fz_device* dispositivo = nullptr;
        // An error longjmps out of the try; without fz_var the cleanup could see stale pointers
        // instead of the ones assigned inside.
        fz_var(pixmap);
        fz_var(dispositivo);
        fz_try(c) {
            // The pixmap is a view of the caller's pixels: nothing is copied.
            pixmap = fz_new_pixmap_with_data(c, fz_device_rgb(c), largura, altura, nullptr, 0,
                                             passo, amostras);
            dispositivo = fz_new_draw_device_with_bbox(c, fz_identity, pixmap, &corte);
            fz_run_display_list(c, lista, dispositivo, m, fz_rect_from_irect(corte), nullptr);
            // Closing finishes pending drawing and can itself fail, so it belongs in the try and
            // not with the drops.
            fz_close_device(c, dispositivo);
        }
        fz_always(c) {
            fz_drop_device(c, dispositivo);
            fz_drop_pixmap(c, pixmap);
        }
        fz_catch(c) { fz_rethrow(c); }
    });
}

}  // namespace orvela::pdf
