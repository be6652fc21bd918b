/*
 * Keeps the latest identify request of each printer in one map behind a mutex, for as long as the
 * process runs. RecordIdentify overwrites the printer's entry, and IdentifyBanner turns it into
 * text while it is recent. No entry is removed when it expires: an old one stays until the
 * printer's next request replaces it.
 */
#include "driver/identify_display.h"

#include <map>
#include <mutex>

namespace inkband::printer_app {
namespace {

// A client's message is shown as text; one long enough to fill the page
// says nothing more.
constexpr std::size_t kLongestMessage = 200;

struct Request {
    std::string message;
    std::time_t when;
};

struct Requests {
    std::mutex lock;
    std::map<int, Request> byPrinter;  // one entry a printer: bounded by the printers
};

Requests& AllRequests() {
    static Requests requests;
    return requests;
}

std::string ClockTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof(text), "%H:%M:%S", &local);
    return text;
}

}  // namespace

void RecordIdentify(int printerId, const std::string& message, std::time_t when) {
    Requests& requests = AllRequests();
    const std::lock_guard<std::mutex> hold(requests.lock);
    requests.byPrinter[printerId] = Request{message.substr(0, kLongestMessage), when};
}

std::optional<std::string> IdentifyBanner(int printerId, std::time_t now) {
    Requests& requests = AllRequests();
    const std::lock_guard<std::mutex> hold(requests.lock);
    const auto found = requests.byPrinter.find(printerId);
    // A `now` earlier than the request, as after the clock is set back, gives no banner either.
    // With the limit at 600, the text shows at 599 seconds and is gone at 600.
    if (found == requests.byPrinter.end() || now < found->second.when ||
        now - found->second.when >= kIdentifyBannerSeconds) {
        return std::nullopt;
    }
    std::string text = "Identify-Printer at " + ClockTime(found->second.when);
    if (!found->second.message.empty()) text += ": " + found->second.message;
    return text;
}

}  // namespace inkband::printer_app
