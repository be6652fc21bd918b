#include "app/progress.h"

#include <unistd.h>

namespace inkband::cli {
namespace {

double Megabytes(std::size_t bytes) { return static_cast<double>(bytes) / 1e6; }

}  // namespace

bool StderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

JobProgress::JobProgress(std::FILE* out, bool enabled, std::size_t pages)
    : out_(out), enabled_(enabled), pages_(pages) {}

JobProgress::~JobProgress() {
    if (lineOpen_) std::fputc('\n', out_);
}

void JobProgress::OnPageStart(int page, int /*width*/, int height) {
    page_ = page;
    rows_ = height;
    rowsDone_ = 0;
    drawnPercent_ = -1;
    Draw(true);
}

void JobProgress::OnRowDone(int /*page*/, int row) {
    rowsDone_ = row + 1;
    Draw(false);
}

void JobProgress::OnPageEnd(int /*page*/, std::size_t /*bytes*/) {
    // The page's last bytes are written before this hook: the line ends with
    // the stream as it stands after the page.
    rowsDone_ = rows_;
    Draw(true);
    if (!enabled_) return;
    std::fputc('\n', out_);
    lineOpen_ = false;
}

void JobProgress::Finish() {
    if (!enabled_) return;
    if (lineOpen_) std::fputc('\n', out_);
    lineOpen_ = false;
    std::fprintf(out_, "job: %zu page%s, %.1f MB sent\n", pages_, pages_ == 1 ? "" : "s", Megabytes(bytesSent_));
    std::fflush(out_);
}

void JobProgress::Draw(bool force) {
    if (!enabled_) return;
    // Redrawn when the percentage moves: a hundred times a page at most,
    // whatever its height.
    const int percent = rows_ > 0 ? static_cast<int>(static_cast<long long>(rowsDone_) * 100 / rows_) : 100;
    if (!force && percent == drawnPercent_) return;
    drawnPercent_ = percent;
    // \033[K clears what a longer line drawn before left behind.
    std::fprintf(out_, "\rpage %d of %zu: %d of %d rows, %3d%%, %.1f MB sent\033[K", page_, pages_, rowsDone_, rows_,
                 percent, Megabytes(bytesSent_));
    std::fflush(out_);
    lineOpen_ = true;
}

}  // namespace inkband::cli
