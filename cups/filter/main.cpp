// rastertoinkband: the CUPS filter that turns the CUPS raster of a job into
// the printer's command stream, through the inkband host library.
//   rastertoinkband job user title copies options [file]
// The raster comes from `file` or standard input, the stream goes to
// standard output, and ERROR:/INFO:/DEBUG:/PAGE: lines go to standard error.
// Copies are made before the raster (the PPD asks for manual copies): every
// page that comes is printed once.

#include <exception>

#include "filter/cancel_signal.h"
#include "filter/filter_arguments.h"
#include "filter/filter_log.h"
#include "filter/job_choices.h"
#include "filter/raster_input.h"
#include "filter/raster_job.h"
#include "filter/stream_output.h"

namespace inkband::cupsfilter {
namespace {

int Filter(const FilterArguments& arguments) {
    const JobChoices options = ChoicesFromOptions(arguments.options);
    RasterInput input(arguments.file);
    cups_raster_t* raster = input.Open();
    if (raster == nullptr) {
        if (CancelRequested()) {
            LogInfo("cancelled before the first page");
            return 0;
        }
        LogError("the input is not a CUPS raster");
        return 1;
    }
    StreamOutput output(stdout);
    return PrintRaster(raster, options, output);
}

}  // namespace
}  // namespace inkband::cupsfilter

int main(int argc, char** argv) {
    using namespace inkband::cupsfilter;
    const auto arguments = ParseFilterArguments(argc, argv);
    if (!arguments) {
        LogPlain(FilterUsage(argc > 0 ? argv[0] : nullptr));
        return 1;
    }
    InstallCancelHandler();
    LogDebug("job " + arguments->job + ", options '" + arguments->options + "'");
    try {
        return Filter(*arguments);
    } catch (const std::exception& error) {
        LogError(error.what());
        return 1;
    }
}
