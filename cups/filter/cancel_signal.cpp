#include "filter/cancel_signal.h"

#include <csignal>

namespace inkband::cupsfilter {
namespace {

volatile std::sig_atomic_t cancelRequested = 0;

void NoteCancel(int /*signal*/) { cancelRequested = 1; }

}  // namespace

void InstallCancelHandler() {
    // Without SA_RESTART, so that a read waiting for more raster returns
    // (raster_input.cpp).
    struct sigaction action {};
    action.sa_handler = NoteCancel;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool CancelRequested() { return cancelRequested != 0; }

}  // namespace inkband::cupsfilter
