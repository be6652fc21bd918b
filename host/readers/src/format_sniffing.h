// Tells the file formats apart by their first bytes: file names lie, and a
// mislabelled file should still print.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "inkband/readers/document.h"

namespace inkband::host {

// Bytes SniffFormat looks at: a PDF's header may follow up to 1 KiB of junk.
inline constexpr std::size_t kSniffBytes = 1024;

// The format whose signature `head` (the start of a file) carries, if any.
std::optional<DocumentFormat> SniffFormat(const std::uint8_t* head, std::size_t size);

}  // namespace inkband::host
