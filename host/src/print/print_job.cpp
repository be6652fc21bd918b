#include "print/print_job.h"

#include <algorithm>
#include <array>
#include <string>

#include "inkband/host_error.h"
#include "output_api.h"
#include "print/ink_model.h"
#include "print/page_limits.h"
#include "print/page_rows.h"
#include "print/result_codes.h"

namespace inkband::host {
namespace {

class SetupBlock {
public:
    void Set(int offset, int value) {
        bytes_[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
        bytes_[static_cast<std::size_t>(offset) + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    }
    const void* data() const { return bytes_.data(); }

private:
    std::array<std::uint8_t, OUTPUT_SETUP_SIZE> bytes_{};
};

SetupBlock MakeSetup(const PrintSettings& settings, int lineWidth) {
    SetupBlock setup;
    setup.Set(OUTPUT_SETUP_QUALITY_CODE, settings.codes.quality);
    setup.Set(OUTPUT_SETUP_MEDIA_CODE, settings.codes.media);
    setup.Set(OUTPUT_SETUP_INK_MODE_A, settings.codes.inkA);
    setup.Set(OUTPUT_SETUP_INK_MODE_B, settings.codes.inkB);
    setup.Set(OUTPUT_SETUP_INK_MODE_C, settings.codes.inkC);
    setup.Set(OUTPUT_SETUP_RESOLUTION, settings.resolution);
    setup.Set(OUTPUT_SETUP_VARIANT_FLAG, settings.variant ? 1 : 0);
    setup.Set(OUTPUT_SETUP_LINE_WIDTH, lineWidth);
    return setup;
}

// The job's context; closed whatever way the job ends.
class ModuleJob {
public:
    ModuleJob() {
        const std::int32_t opened = OutputOpen(&handle_);
        if (opened != OUTPUT_OPEN_OK) Fail("OutputOpen", "", opened);
    }
    ~ModuleJob() { OutputClose(&handle_); }
    ModuleJob(const ModuleJob&) = delete;
    ModuleJob& operator=(const ModuleJob&) = delete;

    OutputContext** handle() { return &handle_; }

    static void Check(const char* call, const std::string& where, int result) {
        if (result != OUTPUT_OK) Fail(call, where, result);
    }

private:
    [[noreturn]] static void Fail(const char* call, const std::string& where, int result) {
        throw HostError(kExitModuleError, std::string("the module refused ") + call + (where.empty() ? "" : " for " + where) +
                                             ": " + DescribeResult(result));
    }

    OutputContext* handle_ = nullptr;
};

std::size_t Send(const OutputList* list, const ByteSink& sink) {
    std::size_t bytes = 0;
    for (int i = 0; i < list->count; ++i) {
        sink(list->entries[i].data, list->entries[i].length);
        bytes += list->entries[i].length;
    }
    return bytes;
}

std::vector<std::uint8_t> InputLetters(const ModeDescription& mode) {
    std::vector<std::uint8_t> letters;
    for (const InputPlane& plane : mode.inputs) letters.push_back(plane.letter);
    return letters;
}

// Separation, halftoning and row building of one page.
class PageRasterizer {
public:
    PageRasterizer(const ModeDescription& mode, DitherKind dither, int width)
        : width_(width), mode_(mode), separator_(InputLetters(mode)) {
        for (const InputPlane& plane : mode.inputs) halftoners_.emplace_back(dither, plane.levels, width);
        levels_.assign(mode.inputs.size(), std::vector<std::uint8_t>(static_cast<std::size_t>(width)));
        bytes_.resize(mode.inputs.size());
    }

    // Fills `line` for image row y; the plane rows live until the next call.
    void BuildRow(const RgbImage& image, int page, int y, RasterLine& line, PrintObserver* observer) {
        separator_.SeparateRow(image.Row(y), width_, coverage_);
        line = RasterLine{};
        line.row = y;
        for (std::size_t i = 0; i < mode_.inputs.size(); ++i) {
            std::uint8_t* levels = levels_[i].data();
            halftoners_[i].HalftoneRow(y, coverage_[i].data(), levels);
            if (observer != nullptr) observer->OnPlaneRow(page, y, static_cast<int>(i), levels, width_);
            PackPixels(levels, width_, mode_.inputs[i].depth, bytes_[i]);
            line.planeLines[i] = DescribePlaneLine(bytes_[i].data(), FindInkedRange(levels, width_), width_);
        }
    }

private:
    int width_;
    const ModeDescription& mode_;
    Separator separator_;
    std::vector<PlaneHalftoner> halftoners_;
    std::vector<std::vector<float>> coverage_;
    std::vector<std::vector<std::uint8_t>> levels_;
    std::vector<std::vector<std::uint8_t>> bytes_;
};

}  // namespace

ModeDescription CheckJob(const PrintSettings& settings, const std::vector<RgbImage>& pages) {
    const ModeDescription mode = DescribeMode(settings.codes);
    if (mode.layout == 0) {
        throw HostError(kExitBadMode, "the print mode has no layout (" + DescribeCodes(settings.codes) +
                                         "); see 'inkband modes' for the modes that have one");
    }
    const int rowsPerBand = RowsPerBand(settings.resolution, settings.variant);
    const int maxWidth = MaxPageWidth(mode, rowsPerBand);
    for (std::size_t page = 0; page < pages.size(); ++page) {
        if (pages[page].width > maxWidth) {
            throw HostError(kExitTooWide, "page " + std::to_string(page + 1) + " is " + std::to_string(pages[page].width) +
                                             " pixels wide; layout " + std::to_string(mode.layout) + " at " +
                                             std::to_string(rowsPerBand) + " rows per band carries at most " +
                                             std::to_string(maxWidth) + " pixels");
        }
    }
    return mode;
}

void RunPrintJob(const PrintSettings& settings, const std::vector<RgbImage>& pages, const ByteSink& sink,
                 PrintObserver* observer) {
    const ModeDescription mode = CheckJob(settings, pages);
    int lineWidth = 0;
    for (const RgbImage& page : pages) lineWidth = std::max(lineWidth, page.width);
    const SetupBlock setup = MakeSetup(settings, lineWidth);

    ModuleJob job;
    ModuleJob::Check("OutputInitTwo", "", OutputInitTwo(job.handle(), setup.data(), OUTPUT_SETUP_SIZE));
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const RgbImage& image = pages[index];
        const int page = static_cast<int>(index) + 1;
        const std::string pageName = "page " + std::to_string(page);
        std::size_t bytes = 0;
        if (observer != nullptr) observer->OnPageStart(page, image.width, image.height);
        ModuleJob::Check("OutputInitPart", pageName, OutputInitPart(job.handle(), setup.data()));

        PageRasterizer rasterizer(mode, settings.dither, image.width);
        RasterLine line{};
        for (int y = 0; y < image.height; ++y) {
            rasterizer.BuildRow(image, page, y, line, observer);
            OutputList* list = nullptr;
            const std::string where = "row " + std::to_string(y) + " of " + pageName;
            ModuleJob::Check("OutputProduceTwo", where, OutputProduceTwo(job.handle(), &line, &list));
            bytes += Send(list, sink);
            ModuleJob::Check("OutputComplete", where, OutputComplete(job.handle()));
            if (observer != nullptr) observer->OnRowDone(page, y);
        }

        OutputList* list = nullptr;
        ModuleJob::Check("OutputFlush", pageName, OutputFlush(job.handle(), &list));
        bytes += Send(list, sink);
        ModuleJob::Check("OutputComplete", "the end of " + pageName, OutputComplete(job.handle()));
        if (observer != nullptr) observer->OnPageEnd(page, bytes);
    }
}

}  // namespace inkband::host
