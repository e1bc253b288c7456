// The marks of a table's rows: written and read back whatever their numbers, and the rows that
// differ between two markings found by rowid.
#include "platform/db/database_error.h"
#include "platform/db/table_swap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using db::RowMark;

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(TableMarksTest, MarksReadBackAsWritten) {
    const std::vector<std::vector<RowMark>> cases = {
        {},
        {{1, 1, 0}, {2, 2, 0xFFFFFFFFu}, {3, 7, 12345}},
        // Numbers and rowids far apart: their differences wrap around instead of overflowing.
        {{kMin, kMax, 1}, {-1, kMin, 2}, {0, 0, 3}, {kMax, kMin, 4}},
    };
    for (const auto& rows : cases) {
        const db::TableMarks marks{rows, 0};
        const QByteArray bytes = marks.encode();
        EXPECT_EQ(db::TableMarks::decode(bytes), rows);
    }
    // A table numbered in order takes a few bytes a row.
    std::vector<RowMark> counted;
    for (std::int64_t i = 1; i <= 1000; ++i) counted.push_back({i, i, static_cast<std::uint32_t>(i * 2654435761u)});
    const db::TableMarks marks{counted, 0};
    EXPECT_LE(marks.encode().size(), 6 * 1000 + 8);
}

TEST(TableMarksTest, BytesThatAreNoMarksAreRefused) {
    const db::TableMarks marks{{{1, 1, 9}, {2, 5, 8}}, 0};
    const QByteArray good = marks.encode();
    for (const QByteArray& bad : {good.left(good.size() - 1), good + QByteArray(1, '\0'), QByteArray("\xFF", 1)})
        EXPECT_THROW(db::TableMarks::decode(bad), db::DatabaseError) << bad.toHex().toStdString();
}

TEST(TableMarksTest, DifferingRowsAreNamedByNumberInRowidOrder) {
    const std::vector<RowMark> was = {{1, 10, 1}, {2, 20, 2}, {3, 30, 3}, {5, 50, 5}};
    struct Case {
        const char* name;
        std::vector<RowMark> now;
        std::vector<std::int64_t> numbers;
    };
    const Case cases[] = {
        {"the same", was, {}},
        {"a value changed", {{1, 10, 1}, {2, 20, 99}, {3, 30, 3}, {5, 50, 5}}, {20}},
        {"a number changed", {{1, 10, 1}, {2, 21, 2}, {3, 30, 3}, {5, 50, 5}}, {21}},
        {"a row gone and one added", {{1, 10, 1}, {3, 30, 3}, {4, 40, 4}, {5, 50, 5}}, {20, 40}},
        {"every row gone", {}, {10, 20, 30, 50}},
        {"rows added after the last", {{1, 10, 1}, {2, 20, 2}, {3, 30, 3}, {5, 50, 5}, {6, 60, 6}}, {60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::differingRows(was, c.now), c.numbers);
    }
}

}  // namespace
