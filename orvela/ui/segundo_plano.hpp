#pragma once
// Work for the desk's dialogs off the interface thread: `trabalho` runs on the
// desk's own thread pool and `entrega` receives its result on the thread of
// `dono`, unless `dono` has been destroyed by then (the result is then dropped).
// The work must not throw; it carries its failures in its result.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <mutex>

namespace orvela::ui {

// Not Qt's global pool: the raster painter splits large fills over that one and
// waits for it, so decodes there would stall the interface thread's painting.
// Owned by the application object, which waits for it as it ends.
inline QThreadPool& pool_da_mesa() {
    static QThreadPool* pool = new QThreadPool(QCoreApplication::instance());
    return *pool;
}

template <class T>
void em_segundo_plano(QObject* dono, std::function<T()> trabalho, std::function<void(T)> entrega) {
    struct Guarda {
        std::mutex trava;
        bool vivo = true;
    };
    auto guarda = std::make_shared<Guarda>();
    // The owner's destruction waits for a delivery being posted, and drops one
    // already posted with the owner's other pending events.
    QObject::connect(dono, &QObject::destroyed, [guarda] {
        std::lock_guard trava(guarda->trava);
        guarda->vivo = false;
    });
    pool_da_mesa().start(
        [dono, guarda, trabalho = std::move(trabalho), entrega = std::move(entrega)]() mutable {
            auto resultado = std::make_shared<T>(trabalho());
            std::lock_guard trava(guarda->trava);
            if (!guarda->vivo) return;
            QMetaObject::invokeMethod(
                dono, [entrega = std::move(entrega), resultado] { entrega(std::move(*resultado)); },
                Qt::QueuedConnection);
        });
}

}  // namespace orvela::ui
