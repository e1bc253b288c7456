// The pages of a result held in memory: which pages a read takes, and which held page is dropped
// when there are too many.
#include "platform/db/page_cache.h"

#include <algorithm>
#include <iterator>

namespace db {

const PageCache::Page* PageCache::find(int row) {
    for (Page& page : pages_) {
        // Tests the page's own row count instead of dividing by kPageRows, because a page from
        // holdWhole() may be far longer.
        if (row >= page.first && row < page.first + page.rows) {
            page.used = ++useClock_;
            return &page;
        }
    }
    return nullptr;
}

const PageCache::Page* PageCache::fetch(int row, const Reader& read) {
    const int index = row / kPageRows;
    int batch = 1;
    int first = index;
    if (lastRead_ >= 0 && index == lastRead_ + lastBatch_) {
        // Reads of pages 0, 1 and 3 take 1, 2 and 4 pages; the cap of 16, half the cache, keeps
        // hold() from dropping pages of the batch it is adding.
        batch = std::min(lastBatch_ * 2, kCachedPages / 2);
    } else if (lastRead_ >= 0 && index == lastRead_ - 1) {
        batch = std::min(lastBatch_ * 2, kCachedPages / 2);
        // Walking back, the batch ends at the wanted page: after a read of pages 10 and 11, page 9
        // brings 6 to 9. Near the start it is cut short at page 0.
        first = std::max(0, index - batch + 1);
        batch = index - first + 1;
    }
    // Pages of the batch already held are read again; the drop in hold() keeps one copy at most.
    std::erase_if(pages_, [&](const Page& p) {
        return p.first >= first * kPageRows && p.first < (first + batch) * kPageRows;
    });
    read(first, batch);
    // Set only after read returns, so a read that throws does not count as the last one.
    lastRead_ = first;
    lastBatch_ = batch;
    // Searched afresh, since hold() adds and erases elements of pages_, which also invalidates
    // page pointers returned earlier.
    for (Page& page : pages_) {
        if (row >= page.first && row < page.first + page.rows) return &page;
    }
    return nullptr;
}

void PageCache::hold(int firstRow, int endRow, std::size_t width, bool backward, std::vector<Cell>& cells) {
    for (int first = firstRow; first < endRow; first += kPageRows) {
        Page page;
        page.first = first;
        page.rows = std::min(kPageRows, endRow - first);
        page.cells.reserve(static_cast<std::size_t>(page.rows) * width);
        for (int row = first; row < first + page.rows; ++row) {
            // With rows 768 to 999 read backward, row 768 is at 231 and row 999 at 0.
            const int at = backward ? endRow - 1 - row : row - firstRow;
            const auto from = cells.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(at) * width);
            std::move(from, from + static_cast<std::ptrdiff_t>(width), std::back_inserter(page.cells));
        }
        page.used = ++useClock_;
        pages_.push_back(std::move(page));
    }
    while (pages_.size() > static_cast<std::size_t>(kCachedPages)) {
        auto oldest = std::min_element(pages_.begin(), pages_.end(), [](const Page& x, const Page& y) {
            return x.used < y.used;
        });
        pages_.erase(oldest);
    }
}

void PageCache::holdWhole(Page page) {
    pages_.clear();
    pages_.push_back(std::move(page));
}

void PageCache::clear() noexcept {
    pages_.clear();
    // At -1 neither neighbour test in fetch() passes, so the next read takes one page.
    lastRead_ = -1;
    lastBatch_ = 0;
}

int PageCache::heldRows() const {
    int rows = 0;
    for (const Page& page : pages_) rows += page.rows;
    return rows;
}

}  // namespace db
