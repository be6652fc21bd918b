// A document run through the printer's pipeline without reaching a printer,
// for the Previews page's print preview: each page's stream made exactly as
// a job would make it, then rendered and measured as a printed page's
// preview is.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inkband/job_failure.h"
#include "inkband/job_ticket.h"
#include "previews/job_ink.h"

namespace inkband::printer_app {

// A print preview stops after this many pages.
inline constexpr int kMaxProofPages = 20;
// How long a print preview's page waits for the server's memory while the
// browser waits for the reply.
inline constexpr std::chrono::milliseconds kProofMemoryPatience = std::chrono::seconds(30);

struct ProofPage {
    PageInk ink;
    std::vector<std::uint8_t> png;
    // What the page's colours went through (its embedded profile and the
    // intent, host::PageColourText), and what an unusable profile warned.
    std::string colour;
    std::vector<std::string> warnings;
};

struct DocumentProof {
    std::vector<ProofPage> pages;
    host::PrintSettings settings;             // what the job would print with
    std::optional<host::JobFailure> failure;  // the document could not be read, or the mode refused it
};

// One copy of the first kMaxProofPages pages of the ticket's range. The
// PNGs pass through a file in `scratchFolder`, which is removed.
DocumentProof ProofDocument(const std::string& path, host::JobTicket ticket, const std::string& scratchFolder);

}  // namespace inkband::printer_app
