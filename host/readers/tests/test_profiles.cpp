/*
 * Builds ICC profiles in memory with Little CMS, encodes pixels through them, and works out
 * separately which colours the CMYK profile should give. ModelRgb is the common root of the CMYK
 * side: InkCmykProfile samples it into a lookup table through SampleModel, while InkModelRgb
 * evaluates it directly, so a change to the ink model reaches both. Both kinds of profile end in
 * Saved, which turns an open handle into bytes and closes it. EncodeFromSrgb opens such bytes
 * again as the target of a transform. The remaining functions supply a test picture and a measure
 * of how far two results lie apart.
 */
#include "test_profiles.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace inkband::host::testing {

namespace {

// In the order lcms expects for parametric type 4: exponent, scale, offset, slope of the linear
// part, and the encoded value where the two parts meet. It decodes to linear light, the reverse of
// Encode below.
constexpr cmsFloat64Number kSrgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
constexpr cmsCIExyY kD65{0.3127, 0.3290, 1.0};
constexpr int kCmykGridPoints = 17;
constexpr double kInkStrength = 0.9;

// Takes over the profile handle and closes it, so callers must not use it afterwards. The
// description can be freed at once because lcms stores its own copy of a tag.
std::vector<std::uint8_t> Saved(cmsHPROFILE profile, const char* description) {
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    cmsUInt32Number size = 0;
    // With no buffer, lcms only reports the size needed; the second call fills a buffer of exactly
    // that size.
    if (!cmsSaveProfileToMem(profile, nullptr, &size)) throw std::runtime_error("lcms cannot save the profile");
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// Takes over the curve. The three channels share one curve object, so it is freed once, after the
// profile has its own copies.
cmsHPROFILE MatrixShaper(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&kD65, &primaries, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

double Encode(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// sRGB (0..1) of the ink model.
void ModelRgb(double c, double m, double y, double k, double rgb[3]) {
    // Black dims the light that the other inks leave, so it multiplies all three channels. Full
    // cyan leaves 0.1 of linear red, encoded as about 0.349 or level 89; with full black on top,
    // 0.01 is left.
    const double black = 1 - kInkStrength * k;
    const double inks[3] = {c, m, y};
    for (int i = 0; i < 3; ++i) rgb[i] = Encode((1 - kInkStrength * inks[i]) * black);
}

// Called by lcms for each grid point, with ink amounts from 0 to 65535. The cargo is the sRGB to
// Lab transform made in InkCmykProfile. Returning TRUE lets the sampling go on.
int SampleModel(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    double rgb[3];
    ModelRgb(in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0, in[3] / 65535.0, rgb);
    cmsCIELab lab;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

}  // namespace

std::vector<std::uint8_t> RgbProfile(TestSpace space) {
    switch (space) {
        case TestSpace::Srgb: return Saved(cmsCreate_sRGBProfile(), "test sRGB");
        case TestSpace::AdobeRgb:
            return Saved(MatrixShaper({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
                                      cmsBuildGamma(nullptr, 563.0 / 256.0)),
                         "test Adobe RGB (1998)");
        case TestSpace::DisplayP3:
            return Saved(MatrixShaper({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}},
                                      cmsBuildParametricToneCurve(nullptr, 4, kSrgbCurve)),
                         "test Display P3");
    }
    return {};
}

std::vector<std::uint8_t> EncodeFromSrgb(TestSpace space, const std::vector<std::uint8_t>& srgb, int bits) {
    const std::vector<std::uint8_t> bytes = RgbProfile(space);
    cmsHPROFILE source = cmsCreate_sRGBProfile();
    cmsHPROFILE target = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGB_8, target, bits == 16 ? TYPE_RGB_16 : TYPE_RGB_8,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCloseProfile(source);
    cmsCloseProfile(target);
    // Counts whole pixels, so stray bytes at the end are ignored. Two pixels at 16 bits give 2 * 3
    // * 2 = 12 bytes.
    const std::size_t pixels = srgb.size() / 3;
    std::vector<std::uint8_t> out(pixels * 3 * (bits == 16 ? 2 : 1));
    cmsDoTransform(transform, srgb.data(), out.data(), static_cast<cmsUInt32Number>(pixels));
    cmsDeleteTransform(transform);
    return out;
}

std::vector<std::uint8_t> InkCmykProfile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    // Set before the tags are written, because lcms picks a tag's stored form by the profile
    // version.
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, const_cast<cmsCIEXYZ*>(cmsD50_XYZ()));
    cmsPipeline* table = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* grid = cmsStageAllocCLut16bit(nullptr, kCmykGridPoints, 4, 3, nullptr);
    // Fills the 17^4 = 83521 grid points. toLab is in use during this call and may only be deleted
    // after it.
    cmsStageSampleCLut16bit(grid, SampleModel, toLab, 0);
    // lutAtoBType's shape: curves, the table, curves (identities here).
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(table, cmsAT_END, grid);
    cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    // The same table serves the perceptual and the relative colorimetric intent, so both give the
    // model's colours. The pipeline owns the inserted stages, and freeing it frees them as well.
    cmsWriteTag(profile, cmsSigAToB0Tag, table);
    cmsWriteTag(profile, cmsSigAToB1Tag, table);
    cmsPipelineFree(table);
    cmsDeleteTransform(toLab);
    return Saved(profile, "test ink CMYK");
}

std::vector<std::uint8_t> InkModelRgb(const std::vector<std::uint8_t>& cmyk) {
    std::vector<std::uint8_t> rgb;
    // A trailing group of fewer than four bytes is skipped, and empty input gives empty output.
    // Full cyan, 255 0 0 0, becomes 89 255 255.
    for (std::size_t i = 0; i + 3 < cmyk.size(); i += 4) {
        double out[3];
        ModelRgb(cmyk[i] / 255.0, cmyk[i + 1] / 255.0, cmyk[i + 2] / 255.0, cmyk[i + 3] / 255.0, out);
        for (double value : out) rgb.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255)));
    }
    return rgb;
}

std::vector<std::uint8_t> ColourPatches(int width, int height) {
    static constexpr std::uint8_t kPatches[][3] = {
        {0, 160, 60},   {40, 200, 40},  {0, 255, 0},   {255, 0, 0},    {0, 0, 255},   {255, 200, 0},
        {0, 180, 200},  {200, 60, 160}, {120, 90, 60}, {230, 200, 170}, {128, 128, 128}, {30, 30, 30},
        {170, 220, 130}, {90, 40, 120}, {250, 120, 80}, {20, 90, 40},
    };
    constexpr int kAcross = 4, kDown = 4;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The parentheses matter: the row of patches must be a whole number before it is
            // multiplied. In an 8 x 8 picture, x = 5 and y = 2 give 1 * 4 + 2 = patch 6.
            const int patch = (y * kDown / height) * kAcross + x * kAcross / width;
            pixels.insert(pixels.end(), kPatches[patch], kPatches[patch] + 3);
        }
    }
    return pixels;
}

double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Empty arrays are refused too, as the mean would divide by zero.
    if (a.size() != b.size() || a.empty()) throw std::invalid_argument("arrays of different sizes");
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
    return sum / static_cast<double>(a.size());
}

}  // namespace inkband::host::testing
