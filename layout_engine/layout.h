// TLayout: a panel that covers a rectangle of its parent window and places
// itself again whenever its parent is resized. A root is made on an ordinary
// window and becomes its client control; columns and rows are made on a
// layout and share its client area, fixed in pixels or proportionally.
//
// The order of placement on a resize: the window's size message fits its
// client control, the root, over the client area (TWindow::AdjClient); the
// root's own size message then calls its bResized, which is the chain of its
// children's hooks, each having displaced the one before it: the child made
// last is placed first, then the others back to the first. Each child's move
// runs its own size message and so places its children before the next
// sibling's turn (depth first, siblings last-created first).
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "kit/core/window.h"
#include "layout_engine/placement.h"
#include "layout_engine/stored.h"

namespace layout {

class TLayout : public kit::TPanel {
public:
    // The role of a layout, the values of nType.
    enum Role : int { Root = 0, Column = 1, Row = 2 };

    // --- data members, in declaration order --------------------------------
    kit::ResizeBlock bOnResize;          // the parent's callback that this layout's hook displaced
    std::vector<TLayout*> aHLayout;      // columns, in creation order
    std::vector<TLayout*> aVLayout;      // rows, in creation order
    std::optional<Role> nType;           // Root, Column or Row; empty until given a role
    double nTop = 0;                     // stored: top in the parent's client area
    double nLeft = 0;                    // stored: left in the parent's client area
    Stored<double> nWidth = 0;           // stored: a column's requested width
    Stored<double> nHeight = 0;          // stored: a row's requested height
    Stored<bool> lFixed = false;         // requested size fixed in pixels

private:
    double nSumHFix = 0;  // number of fixed columns among the children
    double nHFix = 0;     // total requested width of those
    double nSumVFix = 0;  // number of fixed rows among the children
    double nVFix = 0;     // total requested height of those

    // The spans of the columns and of the rows, walked once per pass by the
    // first child placed and taken from by the others; made when first needed
    // (a leaf has none; held by value they made every layout about 200 bytes
    // larger and a re-layout of the grid and of 4,096 siblings 3 to 4 % longer).
    std::unique_ptr<PartitionCache> hPartition_;
    std::unique_ptr<PartitionCache> vPartition_;
    // Where this layout was last found in its parent's list: a search for it
    // in every pass would make a pass quadratic in the number of siblings.
    std::size_t listIndex_ = 0;
    // The parent as a layout, cast again only when oWnd changes (a dynamic_cast
    // per placement: a re-layout of real widgets 1 to 2.5 % longer).
    const kit::TWindow* parentSeen_ = nullptr;
    TLayout* parentLayout_ = nullptr;

public:
    // --- methods, in declaration order --------------------------------------
    // Initialises the layout on its parent: hooks the parent's bResized (the
    // displaced callback kept in bOnResize), becomes a non-layout parent's
    // client control (a root), and creates the panel window. Returns itself.
    TLayout* New(kit::TWindow* oWnd);
    // Adds a column (nSize > 0: fixed width in pixels; else proportional).
    TLayout* addHLayout(std::optional<double> nSize = {});
    // Adds a row (nSize > 0: fixed height in pixels; else proportional).
    TLayout* addVLayout(std::optional<double> nSize = {});

private:
    void calculeHorizontal(double nNewWidth, double nNewHeight);
    void calculeVertical(double nNewWidth, double nNewHeight);

public:
    // The reaction to a resize of the parent; returns 0.
    kit::Value onResized(kit::Arg nSizeType, kit::Arg nNewWidth, kit::Arg nNewHeight);

    // --- the kit's geometry accessors read and write the stored numbers ------
    bool ISKINDOF(std::string_view cName) const override;
    // The resize handling of the kit; every pass of the children starts with
    // the partitions computed afresh (control ids are read once per pass).
    void ReSize(kit::Arg nSizeType = {}, kit::Arg nNewWidth = {}, kit::Arg nNewHeight = {}) override;
    double Top() const override { return nTop; }
    void SetTop(double v) override { nTop = v; }
    double Left() const override { return nLeft; }
    void SetLeft(double v) override { nLeft = v; }
    double Width() const override { return nWidth; }
    void SetWidth(double v) override { nWidth = v; }
    double Height() const override { return nHeight; }
    void SetHeight(double v) override { nHeight = v; }

    // Read-only views of the private tallies, for inspection.
    double SumHFix() const { return nSumHFix; }
    double HFix() const { return nHFix; }
    double SumVFix() const { return nSumVFix; }
    double VFix() const { return nVFix; }
    // How many whole walks of the columns / rows were made: a seam for tests.
    std::uint64_t PartitionBuildsForTests(bool horizontal) const {
        const auto& partition = horizontal ? hPartition_ : vPartition_;
        return partition ? partition->BuildsForTests() : 0;
    }

private:
    // The hook a layout puts on its parent's bResized. A named type so that a
    // chain of hooks can be told apart from other callbacks and walked in a
    // loop instead of one nested call per layout.
    struct Hook {
        TLayout* self;
        kit::Value operator()(kit::Arg t, kit::Arg w, kit::Arg h) const { return self->onResized(t, w, h); }
    };

    // onResized's own work, without passing the call on.
    void PlaceOnResize(kit::Arg nNewWidth, kit::Arg nNewHeight);
    TLayout* AddChild(std::optional<double> nSize, Role nRole);
    // Places this column (horizontal) or row among its parent's.
    void Place(bool horizontal, double nNewWidth, double nNewHeight);
    // Whether this layout is in list; keeps listIndex_ at it.
    bool FindIn(const std::vector<TLayout*>& list);
    // The parent as a layout, or nullptr.
    TLayout* ParentLayout();
    // Asks the processor to load what placing this layout reads first.
    void PrefetchForPlacement() const;
};

}  // namespace layout
