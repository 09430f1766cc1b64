#pragma once
// The dialog in which the photographer replaces cover photographs. For the
// multi-photo covers it shows the cover's positions beside the photographs
// available for them; for the classic cover, one list of the project's
// photographs. It changes nothing itself: one request leaves as a signal and the
// window decides.
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "orvela/motor/caches.hpp"

class QPushButton;

namespace orvela::ui {

// A photograph's thumbnail, upright, THUMBNAIL_SIDE at most (the decodes `retidas`
// kept serve first). Throws when the file cannot be read; call it off the
// interface thread.
QImage miniatura_da_foto(const QString& caminho, DecodificacoesRetidas* retidas = nullptr);

// A list of photographs by file name whose thumbnails are decoded only when their
// rows come into view, each at most once.
class ThumbnailListWidget : public QListWidget {
    Q_OBJECT

public:
    // The row's path and whether its thumbnail is in place.
    static constexpr int PATH_ROLE = Qt::UserRole;
    static constexpr int LOADED_ROLE = Qt::UserRole + 1;
    // Longest side of a decoded thumbnail: twice the icon, sharp at 200 %.
    static constexpr int THUMBNAIL_SIDE = 176;

    // A photograph's thumbnail, or a null image when it cannot be made. The
    // default decodes the file upright and reduces it. Called off the interface
    // thread.
    using Decodificador = std::function<QImage(const QString& path)>;

    // `prefix_positions` writes "1. ", "2. ", … before each file name.
    explicit ThumbnailListWidget(const QStringList& paths, bool prefix_positions = false,
                                 QWidget* parent = nullptr, Decodificador decodificador = {});

    int loaded_thumbnail_count() const;
    // How many times a thumbnail was asked of the decoder, failures included.
    int decode_count() const { return decode_count_; }
    // Thumbnails being decoded now.
    int pending_thumbnail_count() const { return static_cast<int>(em_andamento_.size()); }

    // Starts decoding the rows in view that have no thumbnail yet (off the
    // interface thread; each row takes its icon when it arrives).
    void load_visible_thumbnails();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void schedule_load();

    Decodificador decodificador_;
    QSet<int> em_andamento_;
    bool load_scheduled_ = false;
    int decode_count_ = 0;
};

class CoverDialog : public QDialog {
    Q_OBJECT

public:
    // `selected`: the photographs on the cover, in position order; `available`:
    // the others of the project. In single selection (the classic cover) one list
    // holds the selected followed by the available, each once. Thumbnails are
    // taken from the decodes `caches` kept, when they are there.
    CoverDialog(const QStringList& selected, const QStringList& available,
                QWidget* parent = nullptr, bool single_selection = false,
                std::shared_ptr<Caches> caches = nullptr);

    bool single_selection() const { return single_selection_; }
    bool submitted() const { return submitted_; }
    const QStringList& listed_ids() const { return listed_; }

public Q_SLOTS:
    // The action button and a double-click on an available photograph.
    void submit();

Q_SIGNALS:
    void replacement_requested(int position, const QString& photo_id);
    void single_photo_selected(const QString& photo_id);

private:
    void update_action();

    // Found by their object names: "coverPositions", "coverChoices", "replaceButton".
    ThumbnailListWidget* selected_list = nullptr;   // the cover's positions (multi mode)
    ThumbnailListWidget* remaining_list = nullptr;  // the photographs to choose from
    QPushButton* replace_button = nullptr;
    bool single_selection_;
    QStringList selected_;
    QStringList listed_;
    bool submitted_ = false;
};

}  // namespace orvela::ui
