// A job's ink figures as the preview store keeps them: per page sent, the
// share of the page each input plane inks and the ink it lays down (from the
// stream the printer got), and the pages that have none. Written as a small
// text record beside the job's previews and served as JSON.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "inkband/page_coverage.h"

namespace inkband::printer_app {

struct PageInk {
    int page = 0;  // from 1
    int dpi = 0;
    host::PageCoverage coverage;  // its width and height are the page's pixels
    int previewWidth = 0;
    int previewHeight = 0;
    // Whether the store holds the page's PNG; not recorded, filled in by the
    // store when it reads the record.
    bool preview = false;
};

// Why a page has no figures.
enum class MissingReason {
    QueueFull,  // the renderer was busy: the preview was skipped to keep printing at full speed
    TooLarge,   // the page's stream is larger than the renderer's queue takes
    Failed,     // rendering failed (logged)
};

struct MissingPage {
    int page = 0;
    MissingReason reason = MissingReason::Failed;
};

struct JobInk {
    std::vector<PageInk> pages;  // in the order they were rendered
    std::vector<MissingPage> missing;

    // Adds or replaces the page's entry (a page rendered again replaces it).
    void Add(const PageInk& page);
    void Add(const MissingPage& page);
    // Every page's figures weighted by its pixels; planes empty when no page has figures.
    host::PageCoverage Total() const;
};

// The record: a version line, then one line a page. Doubles are written
// shortest-exact, so that a record read back gives the same figures.
std::string FormatJobInk(const JobInk& ink);
// Lines it cannot read are left out: a damaged record shows fewer pages,
// never wrong figures.
JobInk ParseJobInk(std::string_view text);

// {"job": ID, "pages": [...], "missing": [...], "total": {...}}; a page with
// a preview names its PNG as `pageUrlPrefix` followed by its number. Plane
// names as `inkband modes` writes them (C, M, Y, K, k, C', ...).
std::string JobInkJson(int job, const JobInk& ink, const std::string& pageUrlPrefix);

// "queue-full", "too-large", "failed".
const char* MissingReasonName(MissingReason reason);

}  // namespace inkband::printer_app
