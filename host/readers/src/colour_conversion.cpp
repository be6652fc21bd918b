/*
 * Turns embedded ICC profiles into lcms transforms from a page's samples to 8-bit sRGB, or into a
 * warning when a profile cannot be used. Converter looks for a kept entry first and calls Build on
 * a miss; Build opens and checks the profile, makes a grey or RGB target and creates the
 * transform. The result, a refusal included, is kept for later pages under the mutex, while
 * Convert takes no lock. ProfileFromGammaAndPrimaries works the other way, making ICC bytes that
 * Converter can take like an embedded profile.
 */
#include "colour_conversion.h"

#include <lcms2.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <string_view>

#include "matrix_shaper_conversion.h"

namespace inkband::host {

namespace {

// Transforms kept per document: a document rarely carries more than one or
// two profiles, and each transform takes up to a few hundred kilobytes.
constexpr std::size_t kKeptTransforms = 8;
// Longest profile description reported; descriptions are the file's text.
constexpr std::size_t kDescriptionChars = 120;

// sRGB's tone curve (IEC 61966-2-1) as lcms's parametric curve of type 4.
constexpr cmsFloat64Number kSrgbCurve[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};

// An lcms context whose errors land in `message` instead of stderr, so that
// a damaged profile's reason reaches the warning. Each converter owns its
// own: contexts keep no global state, and several jobs may run at once.
struct Context {
    std::string message;
    cmsContext handle = nullptr;

    Context() {
        // lcms holds this object's address as user data, through which Keep finds it again, so a
        // Context must stay where it was made: it can be neither copied nor moved.
        handle = cmsCreateContext(nullptr, this);
        if (handle != nullptr) cmsSetLogErrorHandlerTHR(handle, Keep);
    }
    ~Context() {
        if (handle != nullptr) cmsDeleteContext(handle);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    static void Keep(cmsContext context, cmsUInt32Number, const char* text) {
        auto* self = static_cast<Context*>(cmsGetContextUserData(context));
        // The first message wins, so a warning quotes the error lcms met first in this context,
        // even if others follow.
        if (self != nullptr && self->message.empty() && text != nullptr) self->message = text;
    }
};

struct ProfileCloser {
    void operator()(void* profile) const {
        if (profile != nullptr) cmsCloseProfile(profile);
    }
};
using ProfilePtr = std::unique_ptr<void, ProfileCloser>;

cmsUInt32Number LcmsFormat(const SampleLayout& layout) {
    const cmsUInt32Number bytes = layout.bits == 16 ? 2 : 1;
    // The alpha sample is declared as an extra channel: 8-bit RGB with alpha is three channels and
    // one extra of one byte each, 4 bytes a pixel.
    cmsUInt32Number format = BYTES_SH(bytes) | EXTRA_SH(layout.alpha ? 1 : 0);
    switch (layout.colours) {
        case SampleColours::Grey: format |= COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1); break;
        case SampleColours::Rgb: format |= COLORSPACE_SH(PT_RGB) | CHANNELS_SH(3); break;
        case SampleColours::Cmyk: format |= COLORSPACE_SH(PT_CMYK) | CHANNELS_SH(4); break;
    }
    // This flag makes lcms read 0 as full ink, so inverted CMYK needs no pass of its own before
    // conversion.
    if (layout.inverted) format |= FLAVOR_SH(1);
    // lcms's "swapped" 16-bit samples are the other order than the machine's.
    if (bytes == 2 && layout.bigEndian && std::endian::native == std::endian::little) format |= ENDIAN16_SH(1);
    return format;
}

cmsUInt32Number OutputFormat(const SampleLayout& layout) {
    // Declares the same extra channel as LcmsFormat, as copying alpha needs the count to match on
    // both sides. CMYK takes the RGB branch below, so its 4 bytes a pixel become 3.
    const cmsUInt32Number extra = EXTRA_SH(layout.alpha ? 1 : 0);
    return layout.colours == SampleColours::Grey ? (TYPE_GRAY_8 | extra) : (TYPE_RGB_8 | extra);
}

cmsColorSpaceSignature SpaceOf(SampleColours colours) {
    switch (colours) {
        case SampleColours::Grey: return cmsSigGrayData;
        case SampleColours::Rgb: return cmsSigRgbData;
        case SampleColours::Cmyk: return cmsSigCmykData;
    }
    return cmsSigRgbData;
}

const char* SpaceName(cmsColorSpaceSignature space) {
    switch (space) {
        case cmsSigGrayData: return "grey";
        case cmsSigRgbData: return "RGB";
        case cmsSigCmykData: return "CMYK";
        case cmsSigLabData: return "Lab";
        case cmsSigXYZData: return "XYZ";
        case cmsSigYCbCrData: return "YCbCr";
        default: return "another colour space's";
    }
}

cmsUInt32Number LcmsIntent(RenderingIntent intent) {
    switch (intent) {
        case RenderingIntent::Perceptual: return INTENT_PERCEPTUAL;
        case RenderingIntent::Relative:
        case RenderingIntent::RelativeBpc: return INTENT_RELATIVE_COLORIMETRIC;
        case RenderingIntent::Saturation: return INTENT_SATURATION;
        case RenderingIntent::Absolute: return INTENT_ABSOLUTE_COLORIMETRIC;
    }
    return INTENT_PERCEPTUAL;
}

// The file's text, made safe for a log line: control characters become
// spaces, and it is cut short.
std::string Printable(const char* text) {
    std::string out;
    for (const char* c = text; *c != '\0' && out.size() < kDescriptionChars; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        // Bytes from 0x80 up pass unchanged; compared as plain char they could be negative and be
        // taken for control characters.
        out += byte < 0x20 || byte == 0x7f ? ' ' : *c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string Description(void* profile) {
    // Zeroed, so that a call that writes nothing leaves an empty text and the fallback name is
    // used. The result must not be empty: PageColourText takes an empty name to mean that no
    // profile was converted.
    char text[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    std::string description = Printable(text);
    return description.empty() ? "unnamed profile" : description;
}

}  // namespace

struct RowColourConverter::Handles {
    // Declared first so that it is destroyed last: the destructor below deletes the transform
    // while the context it was created in still exists.
    Context context;
    cmsHTRANSFORM transform = nullptr;
    std::unique_ptr<MatrixShaperConversion> matrixShaper;  // 8-bit RGB's quick path, when the profile allows
    ~Handles() {
        if (transform != nullptr) cmsDeleteTransform(transform);
    }
};

RowColourConverter::RowColourConverter(std::unique_ptr<Handles> handles, SampleLayout layout)
    : handles_(std::move(handles)), layout_(layout) {}

// Defined here, where Handles is complete, because unique_ptr needs the full type to delete it.
RowColourConverter::~RowColourConverter() = default;

void RowColourConverter::Convert(const void* in, std::uint8_t* out, std::size_t pixels) const {
    // Build sets matrixShaper for 8-bit RGB alone, which is what lets `in` be read as single bytes
    // here.
    if (handles_->matrixShaper) {
        handles_->matrixShaper->Convert(static_cast<const std::uint8_t*>(in), out, pixels, layout_.alpha);
        return;
    }
    // lcms takes the pixel count as 32 bits; rows are far shorter.
    cmsDoTransform(handles_->transform, in, out, static_cast<cmsUInt32Number>(pixels));
}

bool RowColourConverter::MatrixShaperPath() const { return handles_->matrixShaper != nullptr; }

std::string OversizedProfileWarning(std::uint64_t bytes) {
    return "embedded colour profile of " + std::to_string(bytes) + " bytes is larger than the " +
           std::to_string(kMaxProfileBytes >> 20) + " MiB the printer takes: not read, the page prints as sRGB";
}

namespace {

// Builds the converter, or says why not.
std::shared_ptr<const RowColourConverter> Build(std::span<const std::uint8_t> bytes, const SampleLayout& layout,
                                                RenderingIntent intent, std::string& description) {
    auto handles = std::make_unique<RowColourConverter::Handles>();
    Context& context = handles->context;
    if (context.handle == nullptr) {
        description = "colour management could not start";
        return nullptr;
    }
    // Leaves the reason in `description`, with lcms's own message in brackets if one has arrived
    // by then, and returns null so that each check can end with `return fail(...)`.
    const auto fail = [&](const std::string& why) {
        description = "embedded colour profile ignored, the page prints as sRGB: " + why +
                      (context.message.empty() ? "" : " (" + Printable(context.message.c_str()) + ")");
        return nullptr;
    };
    // The size fits 32 bits because Converter has already refused anything above kMaxProfileBytes.
    // Both profiles are declared after `handles`, so on a failed return they close before their
    // context goes; on success the transform no longer needs them.
    ProfilePtr source(cmsOpenProfileFromMemTHR(context.handle, bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
    if (source == nullptr) return fail("it is damaged");
    const cmsProfileClassSignature kind = cmsGetDeviceClass(source.get());
    if (kind == cmsSigLinkClass || kind == cmsSigAbstractClass || kind == cmsSigNamedColorClass) {
        return fail("it does not describe an image's colours");
    }
    const cmsColorSpaceSignature space = cmsGetColorSpace(source.get());
    if (space != SpaceOf(layout.colours)) {
        return fail(std::string("a ") + SpaceName(space) + " profile does not fit " +
                    SpaceName(SpaceOf(layout.colours)) + " samples");
    }
    const std::string name = Description(source.get());
    ProfilePtr target;
    if (layout.colours == SampleColours::Grey) {
        // Grey pages stay one channel, so their target is a grey profile with sRGB's tone curve
        // rather than the three-channel sRGB profile. The profile keeps its own copy of the curve,
        // which is therefore freed here whether or not the profile was made.
        cmsToneCurve* curve = cmsBuildParametricToneCurve(context.handle, 4, kSrgbCurve);
        if (curve != nullptr) {
            target.reset(cmsCreateGrayProfileTHR(context.handle, cmsD50_xyY(), curve));
            cmsFreeToneCurve(curve);
        }
    } else {
        target.reset(cmsCreate_sRGBProfileTHR(context.handle));
    }
    if (target == nullptr) return fail("the working space could not be made");
    // No one-pixel cache: it would make the transform unsafe to share
    // between page readers on several threads.
    cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA;
    // This flag is all that tells RelativeBpc from Relative in the lcms transform, since
    // LcmsIntent gives both the same intent.
    if (intent == RenderingIntent::RelativeBpc) flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
    handles->transform = cmsCreateTransformTHR(context.handle, source.get(), LcmsFormat(layout), target.get(),
                                               OutputFormat(layout), LcmsIntent(intent), flags);
    if (handles->transform == nullptr) return fail("its tables cannot be used");
    if (layout.colours == SampleColours::Rgb && layout.bits == 8) {
        handles->matrixShaper = MatrixShaperConversion::For(source.get(), target.get(), LcmsIntent(intent));
    }
    description = name;
    return std::make_shared<RowColourConverter>(std::move(handles), layout);
}

}  // namespace

std::shared_ptr<const RowColourConverter> ColourConversions::Converter(std::span<const std::uint8_t> profile,
                                                                       const SampleLayout& layout,
                                                                       RenderingIntent intent, PageColour& colour) {
    if (profile.size() > kMaxProfileBytes) {
        colour.warnings.push_back(OversizedProfileWarning(profile.size()));
        return nullptr;
    }
    const std::size_t hash = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(profile.data()), profile.size()));
    // Held while Build runs, so that two pages asking for the same new profile build it once: the
    // second waits, then finds the entry.
    const std::lock_guard lock(mutex_);
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        // Layout and intent belong to the key because both are built into the transform; the same
        // profile with another intent gets its own entry.
        return entry.profileHash == hash && entry.profileBytes == profile.size() && entry.layout == layout &&
               entry.intent == intent;
    });
    if (found == entries_.end()) {
        Entry entry{hash, profile.size(), layout, intent, nullptr, {}};
        // A refusal is kept as well, with no converter and its reason as the description, so later
        // pages get the same warning without the profile being parsed again.
        entry.converter = Build(profile, layout, intent, entry.description);
        // Entries leave in the order they were added, whatever their use: a ninth pushes out the
        // first. Only this list's reference goes, so a reader still holding that converter can go
        // on using it.
        if (entries_.size() >= kKeptTransforms) entries_.erase(entries_.begin());
        entries_.push_back(std::move(entry));
        found = entries_.end() - 1;
    }
    if (found->converter == nullptr) {
        colour.warnings.push_back(found->description);
    } else {
        colour.profile = found->description;
        colour.intent = intent;
    }
    return found->converter;
}

std::vector<std::uint8_t> ProfileFromGammaAndPrimaries(double gamma, const double* whiteRedGreenBlue,
                                                       const std::string& description) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(gamma > 0.01 && gamma < 100)) return {};
    Context context;
    if (context.handle == nullptr) return {};
    // sRGB's white and primaries when the file gives none.
    const double* xy = whiteRedGreenBlue != nullptr ? whiteRedGreenBlue : kSrgbWhiteAndPrimaries;
    const cmsCIExyY white{xy[0], xy[1], 1.0};
    const cmsCIExyYTRIPLE primaries{{xy[2], xy[3], 1.0}, {xy[4], xy[5], 1.0}, {xy[6], xy[7], 1.0}};
    // gAMA is the exponent that encoded the samples; decoding raises to its inverse.
    cmsToneCurve* curve = cmsBuildGamma(context.handle, 1.0 / gamma);
    if (curve == nullptr) return {};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    ProfilePtr profile(cmsCreateRGBProfileTHR(context.handle, &white, &primaries, curves));
    cmsFreeToneCurve(curve);
    if (profile == nullptr) return {};
    cmsMLU* text = cmsMLUalloc(context.handle, 1);
    // The name is optional: if its text cannot be allocated, the profile is still returned.
    if (text != nullptr) {
        cmsMLUsetASCII(text, "en", "US", description.c_str());
        cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
    }
    cmsUInt32Number size = 0;
    // The first call, without a buffer, only reports the size; the second writes the bytes.
    if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0) return {};
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) return {};
    return bytes;
}

std::string PageColourText(const PageColour& colour, bool documentPage) {
    if (documentPage) return "the PDF's own colour spaces, converted to sRGB by poppler";
    if (!colour.profile.empty()) {
        return "profile \"" + colour.profile + "\", converted to sRGB " +
               (colour.intent ? IntentName(*colour.intent) : "perceptual");
    }
    return colour.warnings.empty() ? "no profile: taken as sRGB" : "profile ignored: taken as sRGB";
}

}  // namespace inkband::host
