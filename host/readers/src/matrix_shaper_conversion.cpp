/*
 * Converts 8-bit RGB pixels to sRGB with tables worked out once per source profile. For builds the
 * conversion: it reads both profiles' colorants, joins them into one matrix and fills a decoding
 * table per channel and one shared encoding table, or returns null when a profile doesn't suit.
 * Convert then picks the three or four byte version of Run, which only reads those tables and
 * keeps its scratch arrays on the stack.
 */
#include "matrix_shaper_conversion.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>

namespace inkband::host {

namespace {

// sRGB's encoding of linear light, for the fast path's table.
double EncodeSrgb(double linear) {
    // The two pieces meet at the threshold, and linear 1 gives 1.055 - 0.055 = 1, so input in 0 to
    // 1 never encodes past byte 255.
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// The columns of a matrix-shaper profile's matrix: its colorants in XYZ (D50).
bool Colorants(void* profile, double matrix[9]) {
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
        if (xyz == nullptr) return false;
        // The matrix is stored row by row, so a colorant fills a column: red goes to elements 0, 3
        // and 6.
        matrix[c] = xyz->X;
        matrix[3 + c] = xyz->Y;
        matrix[6 + c] = xyz->Z;
    }
    return true;
}

// Cofactors over the determinant; `out` is left untouched when the matrix is refused.
bool Invert(const double m[9], double out[9]) {
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    // Negated so that a NaN determinant fails as well as one near zero.
    if (!(std::abs(det) > 1e-9)) return false;
    out[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    out[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    out[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    out[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    return true;
}

}  // namespace

// Only the colorants of `srgb` are read. The output curve comes from EncodeSrgb, so a profile with
// another curve would be encoded wrongly.
std::unique_ptr<MatrixShaperConversion> MatrixShaperConversion::For(void* source, void* srgb, unsigned lcmsIntent) {
    // Absolute colorimetry scales by the white points: lcms's business.
    if (lcmsIntent == INTENT_ABSOLUTE_COLORIMETRIC || !cmsIsMatrixShaper(source) ||
        cmsIsCLUT(source, lcmsIntent, LCMS_USED_AS_INPUT)) {
        return nullptr;
    }
    double from[9], to[9], inverse[9];
    if (!Colorants(source, from) || !Colorants(srgb, to) || !Invert(to, inverse)) return nullptr;
    auto path = std::make_unique<MatrixShaperConversion>();
    const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int c = 0; c < 3; ++c) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(source, curves[c]));
        if (curve == nullptr) return nullptr;
        for (int v = 0; v < 256; ++v) {
            const float light = cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(v / 255.0));
            path->linear_[c][v] = light > 0 ? std::min(light, 1.0f) : 0.0f;  // NaN too: to 0
        }
    }
    for (int row = 0; row < 3; ++row) {
        // Bounds what Run can compute from this row: with light in 0 to 1, a weight under 16 keeps
        // the scaled value within 16 * 16384 = 262144 either way, so it is finite when clamped and
        // cast.
        double weight = 0;
        for (int column = 0; column < 3; ++column) {
            double sum = 0;
            // Source RGB to XYZ, then XYZ to linear sRGB, folded into one product.
            for (int k = 0; k < 3; ++k) sum += inverse[3 * row + k] * from[3 * k + column];
            weight += std::abs(sum);
            path->matrix_[3 * row + column] = static_cast<float>(sum);
        }
        // NaN and wild profiles take lcms's path (even ProPhoto's
        // matrix to sRGB weighs under 3 a row).
        if (!(weight < 16)) return nullptr;
    }
    // Inclusive, as full light has index 16384 itself. The curve is steepest at the dark end,
    // about 12.92 * 255 / 16384 = 0.2 levels a step, so no output level is skipped.
    for (int i = 0; i <= kEncodeSteps; ++i) {
        path->encode_[i] = static_cast<std::uint8_t>(std::lround(EncodeSrgb(double(i) / kEncodeSteps) * 255));
    }
    return path;
}

void MatrixShaperConversion::Convert(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels, bool alpha) const {
    if (alpha) {
        Run<4>(in, out, pixels);
    } else {
        Run<3>(in, out, pixels);
    }
}

template <std::size_t step>
void MatrixShaperConversion::Run(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const {
    constexpr bool alpha = step == 4;
    float light[3][kBlock];
    std::int32_t index[3][kBlock];
    for (std::size_t first = 0; first < pixels; first += kBlock) {
        const std::size_t count = std::min(kBlock, pixels - first);
        const std::uint8_t* from = in + first * step;
        for (std::size_t i = 0; i < count; ++i) {
            light[0][i] = linear_[0][from[i * step]];
            light[1][i] = linear_[1][from[i * step + 1]];
            light[2][i] = linear_[2][from[i * step + 2]];
        }
        for (int c = 0; c < 3; ++c) {
            // Scaling the weights here makes each sum a position in encode_ directly.
            const float mr = matrix_[3 * c] * kEncodeSteps, mg = matrix_[3 * c + 1] * kEncodeSteps,
                        mb = matrix_[3 * c + 2] * kEncodeSteps;
            for (std::size_t i = 0; i < count; ++i) {
                // The added half turns the cast's truncation into rounding: linear 0.5 gives
                // 8192.5, index 8192, byte 188.
                const float value = mr * light[0][i] + mg * light[1][i] + mb * light[2][i] + 0.5f;
                // Colours outside sRGB come out below 0 or above 1; clamping keeps them inside the
                // table.
                index[c][i] = static_cast<std::int32_t>(std::clamp(value, 0.0f, float{kEncodeSteps}));
            }
        }
        std::uint8_t* to = out + first * step;
        for (std::size_t i = 0; i < count; ++i) {
            // The colours are read above: `out` may be `in`, alpha stays in place then.
            if constexpr (alpha) to[i * step + 3] = from[i * step + 3];
            to[i * step] = encode_[index[0][i]];
            to[i * step + 1] = encode_[index[1][i]];
            to[i * step + 2] = encode_[index[2][i]];
        }
    }
}

}  // namespace inkband::host
