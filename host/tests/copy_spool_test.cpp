// The spool a job's copies are sent from: the pages come back byte for byte
// and in order, from memory and once moved to the temporary file alike; a
// stop takes effect between pages only; the limit is refused, not passed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "inkband/host_error.h"
#include "job/copy_spool.h"

namespace inkband::host::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Page(int number, std::size_t size) {
    Bytes page(size);
    for (std::size_t i = 0; i < size; ++i) page[i] = static_cast<std::uint8_t>(number * 31 + static_cast<int>(i % 251));
    return page;
}

// Pages appended in pieces, as a job's segments come.
void Keep(CopySpool& spool, const Bytes& page) {
    for (std::size_t at = 0; at < page.size(); at += 1000) {
        spool.Append(page.data() + at, std::min<std::size_t>(1000, page.size() - at));
    }
    spool.EndPage();
}

TEST(CopySpool, PagesComeBackWholeFromMemoryAndFromTheFile) {
    // Pages of 3 MB pass the chunk size; 5 MB in memory moves the second to the file.
    const std::vector<Bytes> pages = {Page(1, 3u << 20), Page(2, (3u << 20) + 7), Page(3, 10)};
    for (const std::uint64_t inMemory : {std::uint64_t{64} << 20, std::uint64_t{5} << 20, std::uint64_t{0}}) {
        SCOPED_TRACE(inMemory);
        CopySpool spool(std::uint64_t{1} << 30, inMemory);
        for (const Bytes& page : pages) Keep(spool, page);
        ASSERT_EQ(spool.pages(), 3u);
        Bytes sent;
        const auto sink = [&sent](const std::uint8_t* data, std::size_t length) {
            sent.insert(sent.end(), data, data + length);
        };
        ASSERT_TRUE(spool.Replay(1, 3, sink, {}));
        Bytes expected = pages[1];
        expected.insert(expected.end(), pages[2].begin(), pages[2].end());
        EXPECT_EQ(sent, expected);
        // Again from the start, and a page kept after a replay goes on at the end.
        Keep(spool, Page(4, 5));
        sent.clear();
        ASSERT_TRUE(spool.Replay(0, 4, sink, {}));
        expected = {};
        for (const Bytes& page : {pages[0], pages[1], pages[2], Page(4, 5)}) {
            expected.insert(expected.end(), page.begin(), page.end());
        }
        EXPECT_EQ(sent, expected);
    }
}

TEST(CopySpool, AStopComesBetweenPagesAndTheLimitIsRefused) {
    CopySpool spool(1u << 20, 0);
    Keep(spool, Page(1, 3000));
    Keep(spool, Page(2, 3000));
    Bytes sent;
    int asked = 0;
    EXPECT_FALSE(spool.Replay(0, 2, [&sent](const std::uint8_t* data, std::size_t length) {
        sent.insert(sent.end(), data, data + length);
    }, [&asked] { return ++asked > 1; }));
    EXPECT_EQ(sent, Page(1, 3000));  // the first page whole, the second not begun

    CopySpool small(4000);
    Keep(small, Page(1, 3000));
    try {
        small.Append(Page(2, 1001).data(), 1001);
        FAIL() << "the limit was passed";
    } catch (const HostError& error) {
        EXPECT_EQ(error.code(), kExitTooLarge);
    }
}

}  // namespace
}  // namespace inkband::host::testing
