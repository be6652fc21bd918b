#include "image/pnm_reader.h"

#include "inkband/host_error.h"

namespace inkband::host {
namespace {

class PnmParser {
public:
    PnmParser(const std::vector<std::uint8_t>& file, const std::string& name) : file_(file), name_(name) {}

    RgbImage Parse() {
        if (!HasPnmSignature(file_.data(), file_.size())) Fail(kExitUnsupported, "not a PNM image");
        const int kind = file_[1] - '0';
        position_ = 2;
        const unsigned width = ReadHeaderNumber();
        const unsigned height = ReadHeaderNumber();
        const bool bitmap = kind == 1 || kind == 4;
        const unsigned maxValue = bitmap ? 1 : ReadHeaderNumber();
        if (width == 0 || height == 0) Fail(kExitEmpty, "no pixels (" + SizeText(width, height) + ")");
        if (!IsSupportedImageSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) {
            Fail(kExitTooLarge, "unsupported size " + SizeText(width, height) + ": at most 2^28 pixels are read");
        }
        if (maxValue == 0 || maxValue > 65535) Fail("maxval must be 1 to 65535");
        const bool raw = kind >= 4;
        if (raw) {
            if (position_ >= file_.size() || !IsSpace(file_[position_])) Fail("no whitespace after the header");
            ++position_;  // exactly one whitespace byte before raw samples
        }
        const int channels = (kind == 3 || kind == 6) ? 3 : 1;

        RgbImage image(static_cast<int>(width), static_cast<int>(height));
        for (int y = 0; y < image.height; ++y) {
            std::uint8_t* out = image.Row(y);
            if (kind == 4) ReadRawBitmapRow(image.width, out);
            for (int x = 0; x < image.width && kind != 4; ++x) {
                for (int c = 0; c < channels; ++c) {
                    unsigned sample;
                    if (!raw) {
                        sample = kind == 1 ? ReadBit() : ReadPlainNumber();
                    } else {
                        sample = ReadRawSample(maxValue);
                    }
                    if (sample > maxValue) Fail("sample above maxval");
                    // Bitmaps: 1 is black.
                    const unsigned value = bitmap ? (sample != 0 ? 0 : 255) : (sample * 255 + maxValue / 2) / maxValue;
                    for (int k = (channels == 1 ? 0 : c); k < (channels == 1 ? 3 : c + 1); ++k) {
                        out[x * 3 + k] = static_cast<std::uint8_t>(value);
                    }
                }
            }
        }
        return image;
    }

private:
    [[noreturn]] void Fail(ExitCode code, const std::string& why) const {
        throw HostError(code, "cannot read PNM image '" + name_ + "': " + why);
    }
    [[noreturn]] void Fail(const std::string& why) const { Fail(kExitBadImage, why); }
    [[noreturn]] void Truncated(const char* what) const { Fail(kExitTruncated, what); }

    static std::string SizeText(unsigned width, unsigned height) {
        return std::to_string(width) + " x " + std::to_string(height);
    }

    static bool IsSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    void SkipSpaceAndComments() {
        while (position_ < file_.size()) {
            if (file_[position_] == '#') {
                while (position_ < file_.size() && file_[position_] != '\n') ++position_;
            } else if (IsSpace(file_[position_])) {
                ++position_;
            } else {
                return;
            }
        }
    }

    unsigned ReadHeaderNumber() {
        SkipSpaceAndComments();
        return ReadDigits("truncated header", kExitTooLarge);
    }

    unsigned ReadPlainNumber() {
        SkipSpaceAndComments();
        return ReadDigits("truncated pixel data", kExitBadImage);
    }

    // A number in the header past the limit declares an absurd size; one
    // among the samples is a damaged sample.
    unsigned ReadDigits(const char* whenMissing, ExitCode whenTooLarge) {
        if (position_ >= file_.size()) Truncated(whenMissing);
        if (file_[position_] < '0' || file_[position_] > '9') Fail("unexpected byte where a number belongs");
        unsigned long value = 0;
        while (position_ < file_.size() && file_[position_] >= '0' && file_[position_] <= '9') {
            value = value * 10 + (file_[position_] - '0');
            if (value > 10000000) Fail(whenTooLarge, "number too large");
            ++position_;
        }
        return static_cast<unsigned>(value);
    }

    // Plain bitmaps may run their digits together.
    unsigned ReadBit() {
        SkipSpaceAndComments();
        if (position_ >= file_.size()) Truncated("truncated pixel data");
        const std::uint8_t c = file_[position_++];
        if (c != '0' && c != '1') Fail("bitmap pixel that is not 0 or 1");
        return c - '0';
    }

    unsigned ReadRawSample(unsigned maxValue) {
        const std::size_t bytes = maxValue > 255 ? 2 : 1;
        if (file_.size() - position_ < bytes) Truncated("truncated pixel data");
        unsigned value = file_[position_];
        if (bytes == 2) value = (value << 8) | file_[position_ + 1];
        position_ += bytes;
        return value;
    }

    void ReadRawBitmapRow(int width, std::uint8_t* out) {
        const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
        if (file_.size() - position_ < rowBytes) Truncated("truncated pixel data");
        for (int x = 0; x < width; ++x) {
            const bool black = ((file_[position_ + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) != 0;
            out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = black ? 0 : 255;
        }
        position_ += rowBytes;
    }

    const std::vector<std::uint8_t>& file_;
    const std::string& name_;
    std::size_t position_ = 0;
};

}  // namespace

bool HasPnmSignature(const std::uint8_t* head, std::size_t size) {
    return size >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6';
}

RgbImage DecodePnm(const std::vector<std::uint8_t>& file, const std::string& name) {
    return PnmParser(file, name).Parse();
}

}  // namespace inkband::host
