// What poppler does with a PDF's colours, as the readers hand its pages
// over: the readers leave PDF colour to poppler, so these pin down what
// that is on the poppler the build uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inkband/readers/document.h"
#include "scratch_files.h"
#include "test_profiles.h"
#include "write_pdf.h"

namespace inkband::host::testing {
namespace {

constexpr int kSide = 16;

// A page of one image, kSide pixels a side at 72 dpi, of `samples` in
// `colourSpace` (an object reference or name); `extraObjects` follow as
// objects 6 on, `catalogExtra` goes into the catalog.
std::string ImagePdf(const std::vector<std::uint8_t>& samples, const std::string& colourSpace,
                     const std::vector<std::string>& extraObjects = {}, const std::string& catalogExtra = "") {
    const std::string content = "q 16 0 0 16 0 0 cm /Im0 Do Q";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 16 16] /Resources << /XObject << /Im0 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /XObject /Subtype /Image /Width 16 /Height 16 /BitsPerComponent 8 /ColorSpace " + colourSpace +
            " /Length " + std::to_string(samples.size()) + " >>\nstream\n" +
            std::string(samples.begin(), samples.end()) + "\nendstream",
    };
    objects.insert(objects.end(), extraObjects.begin(), extraObjects.end());
    return AssemblePdf(objects);
}

std::string ProfileStream(const std::vector<std::uint8_t>& profile, const std::string& extra = "") {
    return "<< /N 3 " + extra + "/Length " + std::to_string(profile.size()) + " >>\nstream\n" +
           std::string(profile.begin(), profile.end()) + "\nendstream";
}

std::vector<std::uint8_t> Rendered(const std::string& pdf) {
    ScratchDirectory directory;
    const std::string path = directory.File("page.pdf");
    WriteFile(path, pdf);
    PageOptions options;
    options.renderDpi = 72;
    auto page = OpenDocument(path)->OpenPage(0, options);
    return ReadAllRows(*page);
}

// Debian's poppler (built with Little CMS) converts an image in an
// ICCBased colour space to sRGB by its profile; an output intent's profile
// changes nothing on screen or here: DeviceRGB stays sRGB's numbers.
TEST(PdfColour, IccBasedImagesAreConvertedOutputIntentsAreNot) {
    const std::vector<std::uint8_t> srgb = ColourPatches(kSide, kSide);
    const std::vector<std::uint8_t> adobe = EncodeFromSrgb(TestSpace::AdobeRgb, srgb);
    const std::vector<std::uint8_t> adobeProfile = RgbProfile(TestSpace::AdobeRgb);
    // The same colours as DeviceRGB: what poppler's own rendering makes of them.
    const std::vector<std::uint8_t> reference = Rendered(ImagePdf(srgb, "/DeviceRGB"));
    const std::string intent = "/OutputIntents [<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier "
                               "(test) /DestOutputProfile 6 0 R >>]";
    const double iccBased =
        MeanDifference(Rendered(ImagePdf(adobe, "[/ICCBased 6 0 R]", {ProfileStream(adobeProfile)})), reference);
    const double device = MeanDifference(Rendered(ImagePdf(adobe, "/DeviceRGB")), reference);
    const double underIntent =
        MeanDifference(Rendered(ImagePdf(adobe, "/DeviceRGB", {ProfileStream(adobeProfile)}, intent)), reference);
    // Measured: 2.2 levels (poppler's ICC path rounds on its own; patch
    // interiors come back exact) against 16.6 for the profile ignored.
    EXPECT_LE(iccBased, 3.0);
    EXPECT_GE(device, 5 * iccBased);
    EXPECT_EQ(underIntent, device);
}

}  // namespace
}  // namespace inkband::host::testing
