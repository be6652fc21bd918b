/*
 * Reads the text of --pages once and applies it to one document at a time. Parse refuses what is
 * wrong in itself, while PagesOf checks against a page count, because one selection may meet
 * documents of different lengths. Numbers stay 1-based in ranges_ and become 0-based only in the
 * result of PagesOf.
 */
#include "app/page_selection.h"

#include <algorithm>
#include <charconv>

#include "inkband/host_error.h"

namespace inkband::cli {
namespace {

// Larger numbers are typing mistakes; the bound keeps the parsing in int.
constexpr int kMaxPageNumber = 1000000;

[[noreturn]] void Refuse(std::string_view text, const std::string& why) {
    throw host::HostError(host::kExitUsage, "--pages '" + std::string(text) + "': " + why);
}

int ParsePageNumber(std::string_view all, std::string_view number) {
    // The digit test comes first because from_chars would accept a minus sign. The empty test
    // catches "2-", "-5" and "1,,3"; "1-2-3" fails on the dash left in its second half.
    if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        Refuse(all, "expected page numbers and ranges such as 2-5,8");
    }
    int value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || value > kMaxPageNumber) {
        Refuse(all, "page " + std::string(number) + " is beyond any document");
    }
    if (value == 0) Refuse(all, "pages count from 1");
    return value;
}

}  // namespace

PageSelection PageSelection::Parse(std::string_view text) {
    PageSelection selection;
    selection.text_ = text;
    std::string_view rest = text;
    while (true) {
        const std::size_t comma = rest.find(',');
        // Without a comma, find gives npos and substr takes all that is left. "2-5,8" thus becomes
        // {2,5}, then {8,8}.
        const std::string_view item = rest.substr(0, comma);
        const std::size_t dash = item.find('-');
        const int first = ParsePageNumber(text, item.substr(0, dash));
        const int last = dash == std::string_view::npos ? first : ParsePageNumber(text, item.substr(dash + 1));
        if (last < first) Refuse(text, "the range " + std::string(item) + " runs backwards");
        selection.ranges_.emplace_back(first, last);
        if (comma == std::string_view::npos) break;
        // After a trailing comma the rest is empty, and the next round refuses it as a missing
        // number.
        rest.remove_prefix(comma + 1);
    }
    return selection;
}

std::vector<int> PageSelection::PagesOf(int pageCount, const std::string& document) const {
    std::vector<int> pages;
    // Parse either stores a range or throws, so no ranges means a default-constructed selection.
    if (ranges_.empty()) {
        for (int page = 0; page < pageCount; ++page) pages.push_back(page);
        return pages;
    }
    for (const auto& [first, last] : ranges_) {
        if (last > pageCount) {
            throw host::HostError(host::kExitUsage, "--pages " + text_ + " asks for page " + std::to_string(last) +
                                                        " of " + document + ", which has " + std::to_string(pageCount) +
                                                        (pageCount == 1 ? " page" : " pages"));
        }
        for (int page = first; page <= last; ++page) pages.push_back(page - 1);
    }
    // unique drops only neighbouring repeats, so the sort must come first: "4,2-4" gives 3,1,2,3
    // and ends as 1,2,3.
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

}  // namespace inkband::cli
