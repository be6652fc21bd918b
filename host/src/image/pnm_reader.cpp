/*
 * Decodes text and binary Netpbm images into 8-bit RGB rows. Opening parses the header, which
 * fixes the variant, the size and the largest sample value that each row read then depends on.
 * Header, text samples and raw samples share one buffer and read position, so pixel data starts
 * exactly where header parsing stopped. There is no seeking: rows come in file order.
 */
#include "image/pnm_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "inkband/host_error.h"

namespace inkband::host {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class PnmRows final : public ImageRows {
public:
    explicit PnmRows(const std::string& path) : name_(path), file_(std::fopen(path.c_str(), "rb")) {
        if (!file_) throw HostError(kExitIo, "cannot open image '" + path + "': " + std::strerror(errno));
        ReadHeader();
    }

    int width() const override { return width_; }
    int height() const override { return height_; }

    void ReadRow(std::uint8_t* out) override {
        // Packed bitmaps have their own unpacking, and raw RGB with maxval 255 already is the
        // output format, so neither goes through samples_.
        if (kind_ == 4) return ReadRawBitmapRow(out);
        if (kind_ == 6 && maxValue_ == 255) return ReadBytes(out, static_cast<std::size_t>(width_) * 3);
        const int channels = (kind_ == 3 || kind_ == 6) ? 3 : 1;
        const std::size_t samples = static_cast<std::size_t>(width_) * static_cast<std::size_t>(channels);
        samples_.resize(samples);
        if (kind_ >= 4) {
            ReadRawSamples(samples);
        } else {
            for (unsigned& sample : samples_) sample = kind_ == 1 ? ReadBit() : ReadPlainNumber();
        }
        // Scales to 0 to 255, rounding to the nearest: with maxval 31, sample 20 gives (20 * 255 +
        // 15) / 31 = 165. The check against maxval comes first, as a larger sample would not fit
        // the byte.
        for (std::size_t i = 0; i < samples; ++i) {
            const unsigned sample = samples_[i];
            if (sample > maxValue_) Fail("sample above maxval");
            // Bitmaps: 1 is black.
            const auto value = static_cast<std::uint8_t>(bitmap_ ? (sample != 0 ? 0 : 255)
                                                                 : (sample * 255 + maxValue_ / 2) / maxValue_);
            if (channels == 3) {
                out[i] = value;
            } else {
                out[i * 3] = out[i * 3 + 1] = out[i * 3 + 2] = value;
            }
        }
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

    static bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    void ReadHeader() {
        std::uint8_t signature[2] = {};
        // At the end of the file Next gives -1, which is stored as 255, so a file under two bytes
        // long fails as not PNM rather than as truncated.
        for (std::uint8_t& byte : signature) byte = static_cast<std::uint8_t>(Next());
        if (!HasPnmSignature(signature, sizeof signature)) Fail(kExitUnsupported, "not a PNM image");
        kind_ = signature[1] - '0';
        const unsigned width = ReadHeaderNumber();
        const unsigned height = ReadHeaderNumber();
        bitmap_ = kind_ == 1 || kind_ == 4;
        // Bitmap headers carry no maxval; asking for one would consume pixel data.
        maxValue_ = bitmap_ ? 1 : ReadHeaderNumber();
        if (width == 0 || height == 0) Fail(kExitEmpty, "no pixels (" + SizeText(width, height) + ")");
        // ReadDigits stops at 10000000, so the product of the sides is at most 10^14 and fits 64
        // bits.
        if (!IsSupportedImageSize(width, height)) {
            Fail(kExitTooLarge, "unsupported size " + SizeText(width, height) + ": at most 2^28 pixels are read");
        }
        width_ = static_cast<int>(width);
        height_ = static_cast<int>(height);
        if (maxValue_ == 0 || maxValue_ > 65535) Fail("maxval must be 1 to 65535");
        // Exactly one whitespace byte before raw samples.
        if (kind_ >= 4 && !IsSpace(Next())) Fail("no whitespace after the header");
    }

    // The next byte, or -1 at the end of the file.
    int Next() {
        if (position_ == buffered_ && !Refill()) return -1;
        // The buffer holds unsigned bytes, so a byte of 255 stays distinct from -1.
        return buffer_[position_++];
    }

    // Leaves the byte unread, so a number can end at its delimiter without consuming it; the
    // single whitespace byte before raw samples depends on this.
    int Peek() {
        if (position_ == buffered_ && !Refill()) return -1;
        return buffer_[position_];
    }

    // Overwrites the buffer, so it may run only once every buffered byte is used. A read error
    // gives false just as the end of the file does.
    bool Refill() {
        buffered_ = std::fread(buffer_.data(), 1, buffer_.size(), file_.get());
        position_ = 0;
        return buffered_ > 0;
    }

    // `count` bytes straight from the file, through what is buffered first.
    void ReadBytes(std::uint8_t* out, std::size_t count) {
        // Parsing the header usually buffers some pixel data, which has to go out first. With
        // 65525 bytes left and a row of 100000, those are copied and the other 34475 are read
        // directly into `out`.
        const std::size_t buffered = std::min(count, buffered_ - position_);
        std::memcpy(out, buffer_.data() + position_, buffered);
        position_ += buffered;
        if (buffered < count && std::fread(out + buffered, 1, count - buffered, file_.get()) != count - buffered) {
            Truncated("truncated pixel data");
        }
    }

    void SkipSpaceAndComments() {
        for (int c = Peek(); c != -1; c = Peek()) {
            // The '#' is still unread, so the first Next below takes it; the last takes the
            // newline.
            if (c == '#') {
                while (c != -1 && c != '\n') c = Next();
            } else if (IsSpace(c)) {
                Next();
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
        int c = Peek();
        if (c == -1) Truncated(whenMissing);
        if (c < '0' || c > '9') Fail("unexpected byte where a number belongs");
        unsigned long value = 0;
        for (; c >= '0' && c <= '9'; c = Peek()) {
            value = value * 10 + static_cast<unsigned long>(c - '0');
            // Checked at each digit, so the value never gets past 100000009 and cannot overflow
            // even a 32-bit long.
            if (value > 10000000) Fail(whenTooLarge, "number too large");
            Next();
        }
        return static_cast<unsigned>(value);
    }

    // Plain bitmaps may run their digits together.
    unsigned ReadBit() {
        SkipSpaceAndComments();
        // Takes a single digit, so "0110" is four pixels, not one number.
        const int c = Next();
        if (c == -1) Truncated("truncated pixel data");
        if (c != '0' && c != '1') Fail("bitmap pixel that is not 0 or 1");
        return static_cast<unsigned>(c - '0');
    }

    void ReadRawSamples(std::size_t samples) {
        // Samples above one byte are stored high byte first: 1 then 44 is 300.
        const std::size_t bytesPerSample = maxValue_ > 255 ? 2 : 1;
        bytes_.resize(samples * bytesPerSample);
        ReadBytes(bytes_.data(), bytes_.size());
        for (std::size_t i = 0; i < samples; ++i) {
            samples_[i] = bytesPerSample == 2 ? (unsigned{bytes_[2 * i]} << 8 | bytes_[2 * i + 1]) : bytes_[i];
        }
    }

    void ReadRawBitmapRow(std::uint8_t* out) {
        // Rows are padded to whole bytes: 10 pixels take 2 bytes, and the last 6 bits are ignored.
        bytes_.resize((static_cast<std::size_t>(width_) + 7) / 8);
        ReadBytes(bytes_.data(), bytes_.size());
        for (int x = 0; x < width_; ++x) {
            // The leftmost pixel is the highest bit: pixel 9 is bit 6 of byte 1.
            const bool black = ((bytes_[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) != 0;
            out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = black ? 0 : 255;
        }
    }

    std::string name_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(1 << 16);
    std::size_t buffered_ = 0;
    // Bytes from position_ up to buffered_ are read but not yet used; position_ never passes
    // buffered_.
    std::size_t position_ = 0;
    // The digit of the signature: 1 to 3 are text, 4 to 6 raw.
    int kind_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool bitmap_ = false;
    unsigned maxValue_ = 0;
    std::vector<unsigned> samples_;      // of the row being read
    std::vector<std::uint8_t> bytes_;    // raw bytes of the row being read
};

}  // namespace

bool HasPnmSignature(const std::uint8_t* head, std::size_t size) {
    return size >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6';
}

std::unique_ptr<ImageRows> OpenPnmRows(const std::string& path) { return std::make_unique<PnmRows>(path); }

}  // namespace inkband::host
