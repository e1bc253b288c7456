// Tests of the pages of a result held in memory: which pages each read takes as a walk goes on,
// which held page is dropped first, and rows read from the end landing in their own places.
#include "platform/db/page_cache.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Page = db::PageCache::Page;
constexpr int kPageRows = db::PageCache::kPageRows;
constexpr int kCachedPages = db::PageCache::kCachedPages;
constexpr int kRows = 70 * kPageRows + 10;  // 71 pages, the last one short

// A result of kRows rows of one column, each row's text its number; every read is recorded, and
// handed to the cache in the reversed order when backward.
struct Result {
    db::PageCache cache;
    bool backward = false;
    std::vector<std::pair<int, int>> reads;

    void read(int firstPage, int pages) {
        reads.emplace_back(firstPage, pages);
        const int firstRow = firstPage * kPageRows;
        const int endRow = std::min(kRows, firstRow + pages * kPageRows);
        std::vector<db::PageCache::Cell> cells;
        for (int i = 0; i < endRow - firstRow; ++i) {
            const int row = backward ? endRow - 1 - i : firstRow + i;
            cells.push_back({QString::number(row), false});
        }
        cache.hold(firstRow, endRow, 1, backward, cells);
    }

    // The text of row as the query reads it: from a held page, else from the page read for it.
    QString text(int row) {
        const Page* page = cache.find(row);
        if (!page) page = cache.fetch(row, [this](int first, int pages) { read(first, pages); });
        if (!page) return QStringLiteral("(none)");
        return page->cells[static_cast<std::size_t>(row - page->first)].text;
    }
};

// Pages visited in turn (a row inside each), and the reads (first page, pages) they take.
struct WalkCase {
    const char* name;
    std::vector<int> pages;
    std::vector<std::pair<int, int>> reads;
};

std::vector<int> pagesFrom(int first, int last) {
    std::vector<int> out;
    for (int p = first; first <= last ? p <= last : p >= last; p += first <= last ? 1 : -1) out.push_back(p);
    return out;
}

const WalkCase walkCases[] = {
    {"FirstPageIsOneRead", {0}, {{0, 1}}},
    {"HeldPageIsNotReadAgain", {0, 0, 0}, {{0, 1}}},
    {"ForwardWalkDoublesEachReadUpToHalfTheCache", pagesFrom(0, 50),
     {{0, 1}, {1, 2}, {3, 4}, {7, 8}, {15, 16}, {31, 16}, {47, 16}}},
    {"BackwardWalkDoublesEachReadDownToTheFirstPage", pagesFrom(40, 0),
     {{40, 1}, {38, 2}, {34, 4}, {26, 8}, {10, 16}, {0, 10}}},
    {"JumpStartsOverWithOnePage", {0, 1, 60, 61}, {{0, 1}, {1, 2}, {60, 1}, {61, 2}}},
    {"PageBeforeAnOlderReadIsOnePage", {5, 6, 4}, {{5, 1}, {6, 2}, {4, 1}}},
    {"LastShortPage", {70, 69}, {{70, 1}, {68, 2}}},
    {"DroppedPageIsReadAgain", [] {
         std::vector<int> pages = pagesFrom(0, 46);
         pages.push_back(0);
         return pages;
     }(),
     {{0, 1}, {1, 2}, {3, 4}, {7, 8}, {15, 16}, {31, 16}, {0, 1}}},
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class Walk : public ::testing::TestWithParam<std::pair<WalkCase, bool>> {};

TEST_P(Walk, ReadsThePagesOfTheRuleAndHoldsEachRowInItsPlace) {
    const auto& [c, backward] = GetParam();
    Result r;
    r.backward = backward;
    for (int page : c.pages) {
        const int row = std::min(kRows - 1, page * kPageRows + 3);
        ASSERT_EQ(r.text(row), QString::number(row)) << "page " << page;
        ASSERT_LE(r.cache.heldRows(), kPageRows * kCachedPages);
    }
    EXPECT_EQ(r.reads, c.reads);
}

std::vector<std::pair<WalkCase, bool>> eachDirection() {
    std::vector<std::pair<WalkCase, bool>> out;
    for (const WalkCase& c : walkCases) {
        out.emplace_back(c, false);
        out.emplace_back(c, true);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, Walk, ::testing::ValuesIn(eachDirection()), [](const auto& p) {
    return std::string(p.param.first.name) + (p.param.second ? "_ReadFromTheEnd" : "_ReadForward");
});

TEST(PageCache, DropsThePageUsedLongestAgo) {
    Result r;
    // Every other page, so that no read is next to the one before: one page each, the cache full.
    for (int page = 0; page < 2 * kCachedPages; page += 2) r.text(page * kPageRows);
    ASSERT_EQ(r.cache.heldRows(), kCachedPages * kPageRows);
    r.text(0);  // the first page read is used again
    r.text(2 * kCachedPages * kPageRows);
    EXPECT_EQ(r.cache.heldRows(), kCachedPages * kPageRows);
    r.reads.clear();
    r.text(0);
    EXPECT_TRUE(r.reads.empty());
    r.text(2 * kPageRows);  // the page used longest ago went
    EXPECT_EQ(r.reads, (std::vector<std::pair<int, int>>{{2, 1}}));
}

TEST(PageCache, ReadThatBringsNoRowFindsNoPage) {
    db::PageCache cache;
    int calls = 0;
    EXPECT_EQ(cache.fetch(5, [&](int, int) { ++calls; }), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cache.heldRows(), 0);
}

TEST(PageCache, WholeResultIsOnePageUntilCleared) {
    db::PageCache cache;
    Page whole;
    whole.rows = 3;
    for (int row = 0; row < 3; ++row) whole.cells.push_back({QString::number(row), false});
    cache.holdWhole(std::move(whole));
    ASSERT_NE(cache.find(2), nullptr);
    EXPECT_EQ(cache.find(2)->cells[2].text, QStringLiteral("2"));
    EXPECT_EQ(cache.heldRows(), 3);
    cache.clear();
    EXPECT_EQ(cache.find(2), nullptr);
    EXPECT_EQ(cache.heldRows(), 0);
}

}  // namespace
