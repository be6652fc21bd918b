// The rows a reader decodes ahead on its own thread: the wrapped reader's
// bytes in order for any way of asking for them, its fault at the row it
// raised it, within a ring that bounds how far ahead it goes, and nothing
// decoded for a page that is never read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "inkband/readers/read_error.h"
#include "job/rows_ahead_reader.h"

namespace inkband::host::testing {
namespace {

constexpr std::uint64_t kInnerWorkingBytes = 12345;

PageInfo Page(int width, int height, PixelFormat format) {
    PageInfo info;
    info.width = width;
    info.height = height;
    info.format = format;
    return info;
}

// Rows whose bytes tell their row and column apart; ReadError Corrupt at row
// `failAt` (none when negative). Counts the rows it decoded, from any thread.
class PatternReader final : public PageReader {
public:
    PatternReader(int width, int height, int failAt, std::atomic<int>& decoded) : failAt_(failAt), decoded_(decoded) {
        info_ = Page(width, height, PixelFormat::Rgb);
    }

    const PageInfo& Info() const override { return info_; }
    int RowsRead() const override { return rowsRead_; }
    std::uint64_t WorkingBytes() const override { return kInnerWorkingBytes; }

    void ReadRows(int count, std::uint8_t* out) override {
        if (count < 0 || count > info_.height - rowsRead_) throw std::out_of_range("past the last row");
        for (int i = 0; i < count; ++i, ++rowsRead_) {
            if (rowsRead_ == failAt_) {
                throw ReadError(ReadError::Kind::Corrupt, "pattern", "row " + std::to_string(rowsRead_) + " is damaged");
            }
            const std::size_t bytes = static_cast<std::size_t>(info_.width) * 3;
            const auto row = static_cast<std::size_t>(rowsRead_);
            for (std::size_t x = 0; x < bytes; ++x) *out++ = static_cast<std::uint8_t>(row * 31 + x * 7 + x / 256);
            ++decoded_;
        }
    }

private:
    PageInfo info_;
    int rowsRead_ = 0;
    int failAt_;
    std::atomic<int>& decoded_;
};

// Every row the reader gives, asked for `counts` rows at a time in turn,
// then the fault's message, if any.
struct Read {
    std::vector<std::uint8_t> rows;
    std::string fault;
};

Read ReadAll(PageReader& reader, const std::vector<int>& counts) {
    Read read;
    const std::size_t rowBytes = static_cast<std::size_t>(reader.Info().width) * 3;
    std::vector<std::uint8_t> buffer;
    try {
        for (std::size_t turn = 0; reader.RowsRead() < reader.Info().height; ++turn) {
            const int count = std::min(counts[turn % counts.size()], reader.Info().height - reader.RowsRead());
            buffer.assign(static_cast<std::size_t>(count) * rowBytes, 0);
            reader.ReadRows(count, buffer.data());
            read.rows.insert(read.rows.end(), buffer.begin(), buffer.end());
        }
    } catch (const ReadError& error) {
        read.fault = error.what();
    }
    return read;
}

TEST(RowsAheadReader, GivesTheWrappedReadersRowsAndFaultsWhereItGaveThem) {
    struct Case {
        const char* name;
        int width;
        int height;
        int failAt;
    };
    // 400000 RGB pixels a row: a ring of three rows, so it wraps many times.
    const Case cases[] = {
        {"ring of 64 rows", 640, 300, -1},
        {"ring of three rows", 400000, 24, -1},
        {"one row", 640, 1, -1},
        {"fault at the first row", 640, 300, 0},
        {"fault after the ring wrapped", 400000, 24, 17},
        {"fault at the last row", 640, 300, 299},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::vector<int>& counts : {std::vector<int>{1}, std::vector<int>{3, 1, 7}, std::vector<int>{1000}}) {
            std::atomic<int> plainRows{0}, aheadRows{0};
            PatternReader plain(c.width, c.height, c.failAt, plainRows);
            RowsAheadReader ahead(std::make_unique<PatternReader>(c.width, c.height, c.failAt, aheadRows));
            EXPECT_EQ(ahead.Info().width, c.width);
            EXPECT_EQ(ahead.Info().height, c.height);
            const Read expected = ReadAll(plain, counts);
            const Read got = ReadAll(ahead, counts);
            EXPECT_EQ(got.fault, expected.fault);
            // Rows asked for together with the faulty one need not come.
            ASSERT_LE(got.rows.size(), expected.rows.size());
            EXPECT_TRUE(std::equal(got.rows.begin(), got.rows.end(), expected.rows.begin()));
            if (counts.size() == 1 && counts[0] == 1) {
                EXPECT_EQ(got.rows.size(), expected.rows.size());
            }
            if (c.failAt < 0) {
                EXPECT_EQ(ahead.RowsRead(), c.height);
            }
        }
    }
}

TEST(RowsAheadReader, GoesNoFurtherAheadThanItsRingAndStopsWhenDestroyed) {
    const int width = 400000, height = 200;
    const int ring = RowsAheadReader::RingRows(Page(width, height, PixelFormat::Rgb));
    EXPECT_EQ(ring, 3);
    {
        // A page never read (one refused its memory, say) decodes nothing.
        std::atomic<int> decoded{0};
        { RowsAheadReader ahead(std::make_unique<PatternReader>(width, height, -1, decoded)); }
        EXPECT_EQ(decoded.load(), 0);
    }
    {
        std::atomic<int> decoded{0};
        {
            RowsAheadReader ahead(std::make_unique<PatternReader>(width, height, -1, decoded));
            EXPECT_EQ(ahead.WorkingBytes(), kInnerWorkingBytes + static_cast<std::uint64_t>(ring) * width * 3);
            std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
            for (int y = 0; y < 5; ++y) ahead.ReadRows(1, row.data());
        }
        // Joined: at most a ring beyond the rows taken, and the one in hand.
        EXPECT_GE(decoded.load(), 5);
        EXPECT_LE(decoded.load(), 5 + ring + 1);
    }
    {
        std::atomic<int> decoded{0};
        RowsAheadReader ahead(std::make_unique<PatternReader>(4, 3, -1, decoded));
        std::vector<std::uint8_t> rows(4 * 3 * 4);
        EXPECT_THROW(ahead.ReadRows(4, rows.data()), std::out_of_range);
        ahead.ReadRows(3, rows.data());
        EXPECT_THROW(ahead.ReadRows(1, rows.data()), std::out_of_range);
    }
    // The ring: at least two rows, at most the page.
    EXPECT_EQ(RowsAheadReader::RingRows(Page(4000000, 9, PixelFormat::Rgb)), 2);
    EXPECT_EQ(RowsAheadReader::RingRows(Page(100, 9, PixelFormat::Grey)), 9);
    EXPECT_EQ(RowsAheadReader::RingRows(Page(4960, 7016, PixelFormat::Rgb)), RowsAheadReader::kRingRows);
    EXPECT_EQ(RowsAheadReader::RingRows(Page(4000000, 1, PixelFormat::Rgb)), 1);
}

}  // namespace
}  // namespace inkband::host::testing
