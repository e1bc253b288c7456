// The rows of a query's result held in memory: pages of kPageRows rows, at most kCachedPages of
// them, the page used longest ago dropped first. Knows nothing of SQLite: its owner reads the rows.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace db {

class PageCache {
public:
    // Rows in one page, and how many pages are held at most.
    static constexpr int kPageRows = 256;
    static constexpr int kCachedPages = 32;

    // One value of a row as read: its text, and whether it is NULL.
    struct Cell {
        QString text;
        bool null = true;
    };
    // Rows [first, first + rows) of the result, row by row; used marks when it was last read.
    struct Page {
        int first = 0;
        int rows = 0;
        std::vector<Cell> cells;
        std::uint64_t used = 0;
    };

    // Reads pages [firstPage, firstPage + pages) of the result and hands them to hold().
    using Reader = std::function<void(int firstPage, int pages)>;

    // The held page of row, marked as used now; nullptr when it is not held.
    const Page* find(int row);
    // The page of row, which is not held, read by read: a page next to the last read makes the
    // next read longer, so that a walk through the result runs the reader ever less often.
    // nullptr when the read did not bring the row; raises what read raises.
    const Page* fetch(int row, const Reader& read);

    // Holds rows [firstRow, endRow) of the result as pages, from cells (width cells a row, in the
    // reversed order when backward), and drops the pages used longest ago beyond kCachedPages.
    void hold(int firstRow, int endRow, std::size_t width, bool backward, std::vector<Cell>& cells);
    // Holds every row of a result as one page that is never dropped, in place of any held before.
    void holdWhole(Page page);

    // Drops every page and forgets the last read.
    void clear() noexcept;
    // The number of result rows held now.
    int heldRows() const;

private:
    std::vector<Page> pages_;
    std::uint64_t useClock_ = 0;
    int lastRead_ = -1;  // the first page of the last read, and how many it took
    int lastBatch_ = 0;
};

}  // namespace db
