/*
 * Ties the host library's page memory requests to the server-wide budget: the hook reserves a
 * page's bytes, waiting if need be, and hands back a grant that carries the reservation or a
 * refusal text.
 */
#include "driver/page_memory.h"

#include <memory>
#include <string>
#include <utility>

#include "memory_budget.h"

namespace inkband::printer_app {

host::PageMemoryHook PageMemoryFromBudget(std::chrono::milliseconds patience, std::function<bool()> canceled) {
    return [patience, canceled = std::move(canceled)](std::uint64_t bytes, int page, const host::PageInfo& info,
                                                      const std::function<bool()>& abandoned) {
        MemoryBudget& budget = ServerMemoryBudget();
        MemoryBudget::Outcome outcome =
            budget.Reserve(bytes, patience, [&] { return (canceled && canceled()) || (abandoned && abandoned()); });
        host::PageMemoryGrant grant;
        // GaveUp sets no refusal text, and the hold below is set all the same, so a hold alone
        // does not prove the bytes were reserved.
        if (outcome.refusal && *outcome.refusal != MemoryBudget::Refusal::GaveUp) {
            grant.refusal = DescribeRefusal(*outcome.refusal,
                                            "page " + std::to_string(page) + " (" + std::to_string(info.width) + " x " +
                                                std::to_string(info.height) + " pixels)",
                                            bytes, budget.limit(), patience);
        }
        // The reservation lives until the last copy of this pointer goes.
        grant.hold = std::make_shared<MemoryBudget::Reservation>(std::move(outcome.reservation));
        return grant;
    };
}

}  // namespace inkband::printer_app
