#include "scratch_files.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace inkband::host::testing {

ScratchDirectory::ScratchDirectory() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("inkband-readers-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::uint8_t> ReadAllRows(PageReader& page) {
    const PageInfo& info = page.Info();
    const int rows = info.height - page.RowsRead();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rows) * static_cast<std::size_t>(info.width) *
                                     static_cast<std::size_t>(ChannelCount(info.format)));
    page.ReadRows(rows, pixels.data());
    return pixels;
}

}  // namespace inkband::host::testing
