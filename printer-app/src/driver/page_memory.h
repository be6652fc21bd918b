// A document page's share of the server's memory (memory_budget.h), asked
// by the host library's document pipeline before the page's first row is
// read, for as long as the page is read.
#pragma once

#include <chrono>
#include <functional>

#include "inkband/document_job.h"

namespace inkband::printer_app {

// How long a print job's page waits for the server's memory before the job
// ends aborted: other jobs and previews release theirs as their pages end.
inline constexpr std::chrono::milliseconds kJobMemoryPatience = std::chrono::minutes(10);

// Waits up to `patience`, and while !canceled(), for the page's bytes; a
// page that cannot have them is refused with a message that says why.
host::PageMemoryHook PageMemoryFromBudget(std::chrono::milliseconds patience, std::function<bool()> canceled);

}  // namespace inkband::printer_app
