// The pages `--pages` asks for: "2-5,8", counted from 1 within each
// document.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace inkband::cli {

class PageSelection {
public:
    // Every page of every document.
    PageSelection() = default;

    // Numbers and ranges FIRST-LAST separated by commas, nothing else (no
    // spaces, no open ranges). Throws HostError (kExitUsage) for anything
    // else, for page 0 and for a range that runs backwards.
    static PageSelection Parse(std::string_view text);

    // The selected pages of a document of `pageCount` pages, 0-based, in the
    // document's order and each once however often it is named. Throws
    // HostError (kExitUsage) for a page past the document's end; the message
    // names `document` and its page count.
    std::vector<int> PagesOf(int pageCount, const std::string& document) const;

private:
    std::string text_;
    std::vector<std::pair<int, int>> ranges_;  // first and last, from 1; none: every page
};

}  // namespace inkband::cli
