/*
 * Checks that a file written through AtomicOutputFile takes its target's place only on Commit.
 * Both tests write in an inner scope, so the writer's destructor has run before the target is read
 * back and the directory's entries are counted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "inkband/output_file.h"
#include "test_images.h"

namespace inkband::host::testing {
namespace {

std::size_t EntriesIn(const std::string& directory) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++count;
    return count;
}

TEST(AtomicOutput, AnAbandonedFileLeavesTheOldOneAndNoTrace) {
    ScratchDirectory directory;
    const std::string target = directory.File("out.prn");
    WriteFile(target, "old");
    {
        // No Commit comes before the scope ends, so the destructor has to drop the nine bytes and
        // whatever held them.
        AtomicOutputFile file(target);
        file.Write("new bytes", 9);
    }
    EXPECT_EQ(ReadFile(target), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(EntriesIn(directory.File("")), 1U);
}

TEST(AtomicOutput, CommitReplacesTheTarget) {
    ScratchDirectory directory;
    const std::string target = directory.File("out.prn");
    WriteFile(target, "old");
    {
        AtomicOutputFile file(target);
        file.Write("new", 3);
        file.Commit();
    }
    EXPECT_EQ(ReadFile(target), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(EntriesIn(directory.File("")), 1U);
}

}  // namespace
}  // namespace inkband::host::testing
