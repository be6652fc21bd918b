#include "filter/raster_job.h"

#include <algorithm>
#include <optional>
#include <string>

#include "filter/cancel_signal.h"
#include "filter/filter_log.h"
#include "filter/input_error.h"
#include "filter/job_resolution.h"
#include "filter/page_format.h"
#include "filter/raster_rows.h"
#include "inkband/host.h"
#include "inkband/print_modes.h"
#include "layout/row_resampler.h"

namespace inkband::cupsfilter {
namespace {

// Source and destination are the whole raster and the whole page: the
// raster's pixels scaled to the printer's, nothing placed or cropped.
host::Placement WholePage(const PageFormat& format, host::PixelSize page) {
    host::Placement placement;
    placement.page = page;
    placement.content = {format.width, format.height};
    placement.destination = {0, 0, page.width, page.height};
    placement.source = {0, 0, format.width, format.height};
    placement.scaleX = static_cast<double>(page.width) / format.width;
    placement.scaleY = static_cast<double>(page.height) / format.height;
    return placement;
}

std::string RowsText(const RasterRows& rows, const PageFormat& format) {
    return std::to_string(rows.rowsRead()) + " of " + std::to_string(format.height) + " rows";
}

class RasterPrinter {
public:
    RasterPrinter(const JobChoices& options, StreamOutput& output) : options_(options), output_(output) {}

    int Run(cups_raster_t* raster) {
        int pages = 0;
        bool failed = false;
        try {
            cups_page_header2_t header;
            while (!failed && !CancelRequested() && cupsRasterReadHeader2(raster, &header) != 0) {
                ++pages;
                failed = !PrintPage(raster, header, pages);
            }
        } catch (const InputError& error) {
            LogError(error.what());
            failed = true;
        } catch (const std::exception& error) {
            // The job failed with it (host.h): it can only be closed now.
            LogError(error.what());
            return 1;
        }
        if (!job_) {
            if (failed) return 1;
            if (CancelRequested()) {
                LogInfo("cancelled before the first page");
                return 0;
            }
            LogError("the raster holds no page");
            return 1;
        }
        try {
            job_->Finish();
            output_.Flush();
        } catch (const std::exception& error) {
            LogError(error.what());
            return 1;
        }
        return failed ? 1 : 0;
    }

private:
    // The job's settings, from its first page and the options; the job
    // itself is opened with the first page that fits it, so that a job
    // refused at once writes nothing.
    void ChooseSettings(const cups_page_header2_t& header, const PageFormat& format) {
        const JobSettings job = SettingsFor(options_, ChoicesFromHeader(header), JobResolution(format));
        LogDebug("mode " + job.mode + " (" + host::DescribeCodes(job.settings.codes) + "), " +
                 std::to_string(job.settings.resolution) + " dpi, " +
                 (job.settings.dither == host::DitherKind::Ordered ? "ordered dither" : "error diffusion"));
        settings_ = job.settings;
        // The filter learns each page's size only when the page comes, so
        // the job takes the widest page the mode carries.
        lineWidth_ = host::WidestPage(job.settings);
    }

    // False when the raster ended inside the page, which is then ended
    // with white rows.
    bool PrintPage(cups_raster_t* raster, const cups_page_header2_t& header, int page) {
        const PageFormat format = CheckPageFormat(header, page);
        if (!settings_) ChooseSettings(header, format);
        const int resolution = settings_->resolution;
        const host::PixelSize size = PrintedSize(format, resolution);
        if (size.width > lineWidth_) {
            throw InputError("page " + std::to_string(page) + " is " + std::to_string(size.width) +
                             " pixels wide at " + std::to_string(resolution) + " dpi; the mode prints at most " +
                             std::to_string(lineWidth_));
        }
        if (!job_) job_.emplace(*settings_, lineWidth_, output_.Sink());
        LogInfo("printing page " + std::to_string(page));
        if (NeedsResampling(format, resolution)) {
            LogDebug("page " + std::to_string(page) + ": " + std::to_string(format.dpiX) + " x " +
                     std::to_string(format.dpiY) + " dpi resampled to " + std::to_string(size.width) + " x " +
                     std::to_string(size.height) + " pixels at " + std::to_string(resolution) + " dpi");
        }

        RasterRows rows(raster, format);
        job_->BeginPage(size.width, size.height);
        FeedPage(rows, format, size, resolution);
        job_->EndPage();
        output_.Flush();
        LogPage(page, 1);
        return ReportPageEnd(rows, format, page);
    }

    // Every row of the page: the raster's own, or resampled from them.
    void FeedPage(RasterRows& rows, const PageFormat& format, host::PixelSize size, int resolution) {
        const bool grey = format.channels == 1;
        const auto feed = [this, grey](std::span<const std::uint8_t> row) {
            grey ? job_->FeedGreyRow(row) : job_->FeedRgbRow(row);
        };
        if (!NeedsResampling(format, resolution)) {
            for (int y = 0; y < format.height; ++y) feed(rows.Next());
            return;
        }
        host::RowResampler resampler(WholePage(format, size), format.channels);
        host::ResamplePage(
            resampler,
            [&rows](std::span<std::uint8_t> row) {
                const std::span<const std::uint8_t> next = rows.Next();
                std::copy(next.begin(), next.end(), row.begin());
            },
            feed);
        // The resampler may leave the last rows unread.
        rows.SkipRest();
    }

    // False when the raster ended inside the page.
    static bool ReportPageEnd(const RasterRows& rows, const PageFormat& format, int page) {
        switch (rows.stop()) {
        case RasterRows::Stop::None:
            return true;
        case RasterRows::Stop::Cancelled:
            LogInfo("cancelled: page " + std::to_string(page) + " ended after " + RowsText(rows, format));
            return true;
        case RasterRows::Stop::RasterEnded:
            LogError("the raster ends inside page " + std::to_string(page) + " after " + RowsText(rows, format) +
                     "; the rest of the page is left white");
            return false;
        }
        return true;
    }

    const JobChoices& options_;
    StreamOutput& output_;
    std::optional<host::PrintJob> job_;
    std::optional<host::PrintSettings> settings_;
    int lineWidth_ = 0;
};

}  // namespace

int PrintRaster(cups_raster_t* raster, const JobChoices& options, StreamOutput& output) {
    return RasterPrinter(options, output).Run(raster);
}

}  // namespace inkband::cupsfilter
