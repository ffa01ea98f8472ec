#include "layout_engine/layout.h"

#include <algorithm>

#include "layout_engine/placement.h"

namespace layout {

bool TLayout::ISKINDOF(std::string_view cName) const {
    return kit::SameName(cName, "TLAYOUT") || TPanel::ISKINDOF(cName);
}

void TLayout::ReSize(kit::Arg nSizeType, kit::Arg nNewWidth, kit::Arg nNewHeight) {
    if (hPartition_) hPartition_->Invalidate();
    if (vPartition_) vPartition_->Invalidate();
    TPanel::ReSize(nSizeType, nNewWidth, nNewHeight);
}

TLayout* TLayout::New(kit::TWindow* oWnd) {
    aHLayout.clear();
    aVLayout.clear();
    nTop = nLeft = nWidth = nHeight = 0;
    lFixed = false;
    nSumHFix = nHFix = nSumVFix = nVFix = 0;
    nId = kit::GetNewId();
    bOnResize = oWnd->bResized;
    oWnd->bResized = Hook{this};
    if (!oWnd->ISKINDOF("TLAYOUT")) {
        nType = Root;
        oWnd->oClient = this;
    }
    TPanel::New(0, 0, oWnd->Height(), oWnd->Width(), oWnd);
    return this;
}

TLayout* TLayout::addHLayout(std::optional<double> nSize) { return AddChild(nSize, Column); }
TLayout* TLayout::addVLayout(std::optional<double> nSize) { return AddChild(nSize, Row); }

TLayout* TLayout::AddChild(std::optional<double> nSize, Role nRole) {
    const double size = nSize.value_or(0);
    auto* child = (new TLayout)->New(this);
    child->nType = nRole;
    child->lFixed = size > 0;
    if (nRole == Column) {
        child->nWidth = size;
        if (child->lFixed) {
            nSumHFix += 1;
            nHFix += size;
        }
        child->listIndex_ = aHLayout.size();
        aHLayout.push_back(child);
    } else {
        child->nHeight = size;
        if (child->lFixed) {
            nSumVFix += 1;
            nVFix += size;
        }
        child->listIndex_ = aVLayout.size();
        aVLayout.push_back(child);
    }
    return child;
}

kit::Value TLayout::onResized(kit::Arg nSizeType, kit::Arg nNewWidth, kit::Arg nNewHeight) {
    // The displaced callback is read after placing, as a nested call would
    // read it; when it is another layout's hook, that layout's turn comes in
    // this loop instead of one call deeper.
    TLayout* layout = this;
    for (;;) {
        layout->PlaceOnResize(nNewWidth, nNewHeight);
        const kit::ResizeBlock& next = layout->bOnResize;
        if (!next) break;
        if (const Hook* hook = next.target<Hook>()) {
            layout = hook->self;
            continue;
        }
        next(nSizeType, nNewWidth, nNewHeight);
        break;
    }
    return 0;
}

void TLayout::PlaceOnResize(kit::Arg nNewWidth, kit::Arg nNewHeight) {
    // A layout without a role, a column or row reached without sizes, or one
    // whose parent is not a layout (Place finds that) places nothing; the call
    // is still passed on.
    if (nType && *nType != Root && nNewWidth && nNewHeight) {
        if (*nType == Column)
            calculeHorizontal(*nNewWidth, *nNewHeight);
        else if (*nType == Row)
            calculeVertical(*nNewWidth, *nNewHeight);
    }
}

void TLayout::calculeHorizontal(double nNewWidth, double nNewHeight) {
    Place(true, nNewWidth, nNewHeight);
}

void TLayout::calculeVertical(double nNewWidth, double nNewHeight) {
    Place(false, nNewWidth, nNewHeight);
}

bool TLayout::FindIn(const std::vector<TLayout*>& list) {
    if (listIndex_ < list.size() && list[listIndex_] == this) return true;
    const auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return false;
    listIndex_ = static_cast<std::size_t>(it - list.begin());
    return true;
}

void TLayout::PrefetchForPlacement() const {
    __builtin_prefetch(this);  // the vtable pointer and the kit's first members
    __builtin_prefetch(&rect_);
    __builtin_prefetch(&peer_);
    __builtin_prefetch(&bOnResize);
    __builtin_prefetch(&nType);
    __builtin_prefetch(&lFixed);
    __builtin_prefetch(&parentSeen_);
}

TLayout* TLayout::ParentLayout() {
    if (oWnd != parentSeen_) {
        parentSeen_ = oWnd;
        parentLayout_ = dynamic_cast<TLayout*>(oWnd);
    }
    return parentLayout_;
}

void TLayout::Place(bool horizontal, double nNewWidth, double nNewHeight) {
    TLayout* parent = ParentLayout();
    if (!parent) return;
    const auto& list = horizontal ? parent->aHLayout : parent->aVLayout;
    const double available = horizontal ? nNewWidth : nNewHeight;
    const double fixCount = horizontal ? parent->nSumHFix : parent->nSumVFix;
    const double fixTotal = horizontal ? parent->nHFix : parent->nVFix;
    const auto entryOf = [horizontal](const TLayout* l) {
        return Entry{l->nId, l->lFixed, horizontal ? l->nWidth : l->nHeight};
    };
    const bool inList = FindIn(list);
    std::optional<Span> span;
    if (inList) {
        auto& partition = horizontal ? parent->hPartition_ : parent->vPartition_;
        if (!partition) partition = std::make_unique<PartitionCache>();
        span = partition->At(list, listIndex_, available, fixCount, fixTotal, StoredGeneration(), entryOf);
    } else {
        // Not in the list: only an entry with the same id can place it.
        span = PlaceAmong(list, nId, available, fixCount, fixTotal, entryOf);
    }
    if (!span) return;
    // The hooks run last-created first: the sibling before this one is placed
    // next, right after this move runs the toolkit's code. Loading it now
    // shortened a re-layout of the grid and of 256 siblings by 1.5 to 2 %.
    if (inList && listIndex_ > 0) list[listIndex_ - 1]->PrefetchForPlacement();
    if (horizontal)
        MoveTo(0, span->nOffset, span->nSize, nNewHeight);
    else
        MoveTo(span->nOffset, 0, nNewWidth, span->nSize);
}

}  // namespace layout
