// Sizes in the server's options (preview-space, memory-limit): a whole
// number of megabytes, or with a K, M or G suffix.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace inkband::printer_app {

// "100", "100M", "64K", "2G": bytes; nullopt for anything else.
std::optional<std::uintmax_t> ParseSizeOption(const std::string& text);

}  // namespace inkband::printer_app
