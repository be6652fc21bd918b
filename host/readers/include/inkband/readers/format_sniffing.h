// Tells the file formats apart by their first bytes: file names and declared
// media types lie, and a mislabelled file should still print. The one
// sniffer of the host: the readers open by it, the tool, the printer app
// (documents sent as application/octet-stream) and the tests ask it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "inkband/readers/document.h"

namespace inkband::host {

// Bytes SniffFormat looks at: a PDF's header may follow up to 1 KiB of junk.
inline constexpr std::size_t kSniffBytes = 1024;

// The format whose signature `head` (the start of a file) carries, if any.
std::optional<DocumentFormat> SniffFormat(const std::uint8_t* head, std::size_t size);

// The format of the file at `path` by its first kSniffBytes bytes; none for
// an empty file or one of no known format. Throws ReadError CannotOpen when
// the file cannot be opened or read.
std::optional<DocumentFormat> SniffFileFormat(const std::string& path);

}  // namespace inkband::host
