#pragma once
// The immutable editorial records: a normalised rectangle, a slot, a page layout, one planned page
// and the plan of a whole album. Records compare by value and hash by value (std::hash), so they
// serve as keys of unordered maps and members of sets. A change to a plan is always a new plan.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "orvela/base/sistema/numeros.hpp"
#include "orvela/fotos/foto_medida.hpp"
#include "orvela/plano/valores.hpp"

namespace orvela {

// Rectangle in normalised page coordinates (0..1, origin top left) unless its
// user says otherwise (the PDF writer also uses it in points).
class Rect {
public:
    Rect() = default;  // the empty rectangle (0, 0, 0, 0)
    Rect(double x, double y, double width, double height);

    double x() const { return x_; }
    double y() const { return y_; }
    double width() const { return width_; }
    double height() const { return height_; }
    double right() const { return x_ + width_; }
    double bottom() const { return y_ + height_; }
    bool vazio() const { return width_ == 0.0 && height_ == 0.0; }

    bool operator==(const Rect&) const = default;

private:
    double x_ = 0.0, y_ = 0.0, width_ = 0.0, height_ = 0.0;
};

// One photograph's allocation on a page; an empty caption means no caption.
struct Slot {
    Rect rect;
    Rect caption;

    bool operator==(const Slot&) const = default;
};

// The layout of a page of one, two or four photographs. Validated when built.
class Template {
public:
    Template(std::string id, std::vector<Slot> slots, std::set<std::string> orientations,
             double hierarchy_weight, std::string density_class);

    const std::string& id() const { return id_; }
    const std::vector<Slot>& slots() const { return slots_; }
    const std::set<std::string>& orientations() const { return orientations_; }
    double hierarchy_weight() const { return hierarchy_weight_; }
    const std::string& density_class() const { return density_class_; }

    // The layout for one mode (a proof gives every slot a caption strip carved
    // from the bottom of its photo area; a photobook clears the captions).
    Template resolve(Modo mode) const;

    bool operator==(const Template&) const = default;

private:
    std::string id_;
    std::vector<Slot> slots_;
    std::set<std::string> orientations_;
    double hierarchy_weight_ = 0.0;
    std::string density_class_;
};

// One planned internal page (number 1 is the first page after the cover).
struct PagePlan {
    int number = 0;
    std::string template_id;
    std::vector<std::string> photo_ids;
    PapelPagina role = PapelPagina::sequencia;

    bool operator==(const PagePlan&) const = default;
};

// The whole plan of an album.
struct BookPlan {
    std::int64_t seed = 0;
    Modo mode = Modo::prova;
    std::vector<std::string> cover_photo_ids;
    std::vector<PagePlan> pages;

    bool operator==(const BookPlan&) const = default;
};

}  // namespace orvela

template <>
struct std::hash<orvela::Rect> {
    std::size_t operator()(const orvela::Rect& r) const noexcept;
};
template <>
struct std::hash<orvela::Slot> {
    std::size_t operator()(const orvela::Slot& s) const noexcept;
};
template <>
struct std::hash<orvela::Template> {
    std::size_t operator()(const orvela::Template& t) const noexcept;
};
template <>
struct std::hash<orvela::PagePlan> {
    std::size_t operator()(const orvela::PagePlan& p) const noexcept;
};
template <>
struct std::hash<orvela::BookPlan> {
    std::size_t operator()(const orvela::BookPlan& b) const noexcept;
};
