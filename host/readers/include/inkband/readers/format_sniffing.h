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
// a file that cannot be read, an empty one and one of no known format (which
// OpenDocument tells apart, with their ReadError kinds).
std::optional<DocumentFormat> SniffFileFormat(const std::string& path);

}  // namespace inkband::host
