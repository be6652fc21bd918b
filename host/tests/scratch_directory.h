// Files the host's tests write and read back, in a fresh directory removed
// with its content at the end of the test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace inkband::host::testing {

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Throws std::runtime_error when the file cannot be written.
void WriteFile(const std::string& path, const std::string& bytes);
std::vector<std::uint8_t> ReadFile(const std::string& path);

}  // namespace inkband::host::testing
