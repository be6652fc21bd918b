// Embedded colour profiles to sRGB, the pipeline's working space, through
// Little CMS 2: a profile is checked (size, damage, colour space) and a
// transform built for the samples' layout and the intent; the readers then
// convert each row before handing it out, 16-bit samples at 16 bits, so
// that nothing is reduced to 8 bits before it is converted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "inkband/readers/page_colour.h"

namespace inkband::host {

enum class SampleColours { Grey, Rgb, Cmyk };

// How a row's samples lie.
struct SampleLayout {
    SampleColours colours = SampleColours::Rgb;
    int bits = 8;             // 8 or 16 (16-bit samples in the machine's order unless bigEndian)
    bool alpha = false;       // an alpha sample follows the colours; copied to the output unchanged in meaning
    bool bigEndian = false;   // 16-bit samples stored most significant byte first (PNG)
    bool inverted = false;    // CMYK stored 0 = full ink (JPEGs with an Adobe marker)
    friend bool operator==(const SampleLayout&, const SampleLayout&) = default;
};

// A transform from one profile's samples to 8-bit sRGB (grey samples to
// grey with sRGB's tone curve), alpha copied. Safe to use from several
// threads at once.
class RowColourConverter {
public:
    struct Handles;
    explicit RowColourConverter(std::unique_ptr<Handles> handles, SampleLayout layout);
    ~RowColourConverter();
    RowColourConverter(const RowColourConverter&) = delete;
    RowColourConverter& operator=(const RowColourConverter&) = delete;

    // `pixels` pixels of the layout from `in` to `out`: 1 (grey) or 3 (RGB,
    // CMYK) bytes a pixel, and an alpha byte after them when the layout has one.
    void Convert(const void* in, std::uint8_t* out, std::size_t pixels) const;

    // Whether 8-bit RGB of a matrix-shaper profile takes the quick path of
    // its own rather than lcms's transform.
    bool MatrixShaperPath() const;

private:
    std::unique_ptr<Handles> handles_;
    SampleLayout layout_;
};

// The transforms a document's pages share: built once for each profile,
// sample layout and intent, and kept while the document or a page reader
// holds them.
class ColourConversions {
public:
    // The converter for samples in `layout` carrying `profile` (the bytes
    // of an ICC profile as embedded). Never throws for a bad profile:
    // returns none and adds the reason to `colour.warnings` (the page then
    // prints as sRGB); on success sets `colour.profile` and `colour.intent`.
    // A profile larger than kMaxProfileBytes is refused unparsed.
    std::shared_ptr<const RowColourConverter> Converter(std::span<const std::uint8_t> profile,
                                                        const SampleLayout& layout, RenderingIntent intent,
                                                        PageColour& colour);

private:
    struct Entry {
        std::size_t profileHash = 0;  // of the bytes: the profiles themselves are not kept
        std::size_t profileBytes = 0;
        SampleLayout layout;
        RenderingIntent intent;
        std::shared_ptr<const RowColourConverter> converter;  // none: refused
        std::string description;  // or the reason it was refused
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;  // the few most recent
};

// A warning about a profile that is too large, as the readers word it.
std::string OversizedProfileWarning(std::uint64_t bytes);

// sRGB's white point and red, green and blue primaries, as CIE x, y pairs.
inline constexpr double kSrgbWhiteAndPrimaries[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};

// An RGB profile built from PNG's gAMA (the file's encoding exponent, e.g.
// 0.45455) and cHRM (white, red, green, blue as CIE x, y pairs: 8 values;
// null: sRGB's), as ICC bytes for ColourConversions; `description` names
// it. Empty when lcms cannot build one (nonsense chromaticities).
std::vector<std::uint8_t> ProfileFromGammaAndPrimaries(double gamma, const double* whiteRedGreenBlue,
                                                       const std::string& description);

}  // namespace inkband::host
