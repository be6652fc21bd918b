/*
 * Measures how much CPU time an embedded colour profile adds to printing a JPEG photo. The same
 * picture is written twice, once as it is and once converted to Adobe RGB with the profile
 * embedded, and both are printed in alternation. The result is true when the ratio of the median
 * CPU times stays within the limit.
 */
#include "profile_bench.h"

#include <lcms2.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "child_run.h"
#include "medians.h"
#include "picture_files.h"
#include "test_profiles.h"

namespace inkband::host::bench {
namespace {

// Profiled photos may take this much more CPU than the same photo in sRGB.
constexpr double kMostExtraCpu = 1.15;

}  // namespace

bool RunProfileBench(const std::string& inkband, const PhotoPicture& picture, const std::string& work,
                     int repetitions) {
    const std::string srgbPath = work + "/photo-srgb.jpg", adobePath = work + "/photo-adobe-rgb.jpg";
    const std::vector<std::uint8_t> adobe = testing::RgbProfile(testing::TestSpace::AdobeRgb);
    cmsHPROFILE source = cmsCreate_sRGBProfile();
    cmsHPROFILE target = cmsOpenProfileFromMem(adobe.data(), static_cast<cmsUInt32Number>(adobe.size()));
    // The picture's bytes are taken as sRGB and converted, so that both files show the same
    // colours and the second one's profile describes its pixels truly.
    cmsHTRANSFORM toAdobe = cmsCreateTransform(source, TYPE_RGB_8, target, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    // A finished transform no longer needs its profiles, so they can be closed before it is
    // checked, and no path leaks them.
    cmsCloseProfile(source);
    cmsCloseProfile(target);
    if (toAdobe == nullptr) throw std::runtime_error("lcms cannot make the Adobe RGB transform");
    std::fprintf(stderr, "writing the photo as JPEG in sRGB and in Adobe RGB with its profile\n");
    WriteJpeg(picture, srgbPath);
    // The transform works in place, which is possible because both sides use the same 8-bit RGB
    // layout. lcms counts pixels here, not bytes.
    WriteJpeg(picture, adobePath, adobe, [toAdobe](std::uint8_t* rgb, std::size_t pixels) {
        cmsDoTransform(toAdobe, rgb, rgb, static_cast<cmsUInt32Number>(pixels));
    });
    // The row callback above uses the transform, so it may go only after the second file is
    // written.
    cmsDeleteTransform(toAdobe);

    const auto print = [&](const std::string& input) {
        return std::vector<std::string>{inkband, "print", input, "-o", work + "/profile.prn", "--mode", "fine-h", "-q"};
    };
    // An untimed first run, so that the first measured one does not pay for a cold start.
    RunChild(print(adobePath));
    std::vector<double> srgbCpu, srgbWall, adobeCpu, adobeWall;
    for (int r = 0; r < repetitions; ++r) {
        const ChildCost plain = RunChild(print(srgbPath));
        const ChildCost profiled = RunChild(print(adobePath));
        srgbCpu.push_back(plain.cpuSeconds);
        srgbWall.push_back(plain.wallSeconds);
        adobeCpu.push_back(profiled.cpuSeconds);
        adobeWall.push_back(profiled.wallSeconds);
    }
    // At least one repetition is needed for the medians. With medians of 2.4 s and 2.0 s the ratio
    // is 1.20 and the target is missed; 2.2 s gives 1.10 and meets it. Wall times are printed but
    // not judged.
    const double ratio = Median(adobeCpu) / Median(srgbCpu);
    std::printf("\nEmbedded colour profiles: the A4 photo as JPEG, inkband print --mode fine-h, medians of %d runs\n\n",
                repetitions);
    std::printf("%-44s %8s %8s\n", "", "CPU s", "wall s");
    std::printf("%-44s %8.2f %8.2f\n", "sRGB, no profile", Median(srgbCpu), Median(srgbWall));
    std::printf("%-44s %8.2f %8.2f\n", "Adobe RGB (1998) with its profile", Median(adobeCpu), Median(adobeWall));
    const bool met = ratio <= kMostExtraCpu;
    std::printf("  profiled CPU <= %.2f x sRGB CPU          %5.2f x  %s\n", kMostExtraCpu, ratio, met ? "met" : "MISSED");
    return met;
}

}  // namespace inkband::host::bench
