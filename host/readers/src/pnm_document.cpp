/*
 * Decodes the PNM kinds P1 to P6 into rows of 8-bit grey or RGB, going forward through the file
 * once. Constructing the decoder parses the header, which fixes the size, the format and the
 * largest sample value before any pixel is read. Each row then takes one of three paths: raw
 * bitmaps are unpacked from bits, raw samples with a maxval of 255 are copied through, and the
 * rest are gathered as integers and scaled. Header and pixels share one buffer and position, so
 * each read must start exactly where the last one stopped.
 */
#include "pnm_document.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "inkband/readers/size_limits.h"
#include "input_file.h"
#include "single_image_document.h"

namespace inkband::host {
namespace {

// Read through a buffer of our own: plain files are parsed a byte at a time.
constexpr std::size_t kBufferBytes = std::size_t{1} << 16;
// A header number this long declares an absurd size; among the samples, a
// damaged sample.
constexpr unsigned long kLargestNumber = 10000000;

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

class PnmDecoder {
public:
    // setvbuf must come before the first read of the stream, so it precedes ReadHeader.
    explicit PnmDecoder(const std::string& path) : path_(path), file_(OpenInputFile(path)) {
        // The buffer below is the only one: stdio's would copy every byte twice.
        std::setvbuf(file_.get(), nullptr, _IONBF, 0);
        ReadHeader();
    }

    const PageInfo& Info() const { return info_; }

    // The file buffer and the row's samples and raw bytes, allocated on the
    // first read; nothing grows after it.
    std::uint64_t WorkingBytes() const {
        const auto samples = static_cast<std::uint64_t>(info_.width) * static_cast<std::uint64_t>(Channels());
        std::uint64_t rows = 0;
        // Packed rows take whole bytes: a width of 10 needs 2.
        if (kind_ == 4) {
            rows = (static_cast<std::uint64_t>(info_.width) + 7) / 8;
        } else if (!ReadsStraight()) {
            // Plain kinds need only the integers, raw ones their undecoded bytes too. With 4-byte
            // unsigned, 100 pixels of P6 at maxval 65535 are 300 samples: 1200 + 600 bytes.
            rows = samples * sizeof(unsigned) + (kind_ >= 4 ? samples * BytesPerSample() : 0);
        }
        return kBufferBytes + rows;
    }

    // Rows come in file order and are not counted here, so the caller must ask for no more than
    // the image's height in total.
    void ReadRows(int count, std::uint8_t* out) {
        const std::size_t rowBytes = static_cast<std::size_t>(info_.width) * static_cast<std::size_t>(Channels());
        for (int i = 0; i < count; ++i, out += rowBytes) ReadRow(out);
    }

private:
    int Channels() const { return info_.format == PixelFormat::Rgb ? 3 : 1; }
    std::size_t BytesPerSample() const { return maxValue_ > 255 ? 2 : 1; }
    // Raw 8-bit samples are the output bytes themselves.
    bool ReadsStraight() const { return (kind_ == 5 || kind_ == 6) && maxValue_ == 255; }

    void ReadRow(std::uint8_t* out) {
        const std::size_t samples = static_cast<std::size_t>(info_.width) * static_cast<std::size_t>(Channels());
        if (kind_ == 4) return ReadRawBitmapRow(out);
        if (ReadsStraight()) return ReadBytes(out, samples);
        samples_.resize(samples);
        // Kind 4 has already returned, so this means 5 or 6.
        if (kind_ >= 4) {
            ReadRawSamples(samples);
        } else {
            // Samples are counted, not lines: line breaks in a plain file need not match the
            // image's rows.
            for (unsigned& sample : samples_) sample = kind_ == 1 ? ReadBit() : ReadPlainNumber();
        }
        for (std::size_t i = 0; i < samples; ++i) {
            const unsigned sample = samples_[i];
            // Checked before scaling, since a larger sample would give more than 255 and wrap in
            // the cast.
            if (sample > maxValue_) Fail("sample above maxval");
            // Bitmaps: 1 is black.
            out[i] = static_cast<std::uint8_t>(bitmap_ ? (sample != 0 ? 0 : 255)
                                                       : (sample * 255 + maxValue_ / 2) / maxValue_);
        }
    }

    [[noreturn]] void Fail(ReadError::Kind kind, const std::string& why) const {
        throw ReadError(kind, path_, "PNM image: " + why);
    }
    [[noreturn]] void Fail(const std::string& why) const { Fail(ReadError::Kind::Corrupt, why); }
    [[noreturn]] void Truncated(const char* what) const { Fail(ReadError::Kind::Truncated, what); }

    void ReadHeader() {
        const int p = Next();
        const int digit = Next();
        // An empty file also ends here, as Next gives -1, and so counts as not supported rather
        // than truncated.
        if (p != 'P' || digit < '1' || digit > '6') Fail(ReadError::Kind::NotSupported, "not a PNM image");
        kind_ = digit - '0';
        const unsigned width = ReadHeaderNumber();
        const unsigned height = ReadHeaderNumber();
        bitmap_ = kind_ == 1 || kind_ == 4;
        maxValue_ = bitmap_ ? 1 : ReadHeaderNumber();
        CheckImageSize(path_, width, height);
        // Header numbers stop at kLargestNumber, so both casts fit an int.
        info_.width = static_cast<int>(width);
        info_.height = static_cast<int>(height);
        info_.format = kind_ == 3 || kind_ == 6 ? PixelFormat::Rgb : PixelFormat::Grey;
        // Zero must be refused here because ReadRow divides by maxval.
        if (maxValue_ == 0 || maxValue_ > 65535) Fail("maxval must be 1 to 65535");
        // Exactly one whitespace byte before raw samples.
        if (kind_ >= 4 && !IsSpace(Next())) Fail("no whitespace after the header");
    }

    // The next byte, or -1 at the end of the file.
    int Next() {
        if (position_ == buffered_ && !Refill()) return -1;
        return buffer_[position_++];
    }

    int Peek() {
        if (position_ == buffered_ && !Refill()) return -1;
        return buffer_[position_];
    }

    // Overwrites the buffer, so it may be called only once every buffered byte is consumed.
    bool Refill() {
        if (buffer_.empty()) buffer_.resize(kBufferBytes);
        buffered_ = std::fread(buffer_.data(), 1, buffer_.size(), file_.get());
        position_ = 0;
        if (buffered_ == 0 && std::ferror(file_.get())) Fail(ReadError::Kind::CannotOpen, "read error");
        return buffered_ > 0;
    }

    // `count` bytes straight from the file, through what is buffered first.
    void ReadBytes(std::uint8_t* out, std::size_t count) {
        // The header's refill has usually read pixels as well, and these must go out first.
        // Whatever is missing comes directly from the stream, leaving the buffer used up, so a
        // later Next refills from the right place.
        const std::size_t buffered = std::min(count, buffered_ - position_);
        std::memcpy(out, buffer_.data() + position_, buffered);
        position_ += buffered;
        if (buffered < count && std::fread(out + buffered, 1, count - buffered, file_.get()) != count - buffered) {
            Truncated("truncated pixel data");
        }
    }

    void SkipSpaceAndComments() {
        for (int c = Peek(); c != -1; c = Peek()) {
            // Consumes the newline too; a comment cut off by the end of the file stops at -1.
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
        return ReadDigits("truncated header", ReadError::Kind::TooLarge);
    }

    unsigned ReadPlainNumber() {
        SkipSpaceAndComments();
        return ReadDigits("truncated pixel data", ReadError::Kind::Corrupt);
    }

    unsigned ReadDigits(const char* whenMissing, ReadError::Kind whenTooLarge) {
        // Peeking leaves the byte after the number for the next reader.
        int c = Peek();
        if (c == -1) Truncated(whenMissing);
        if (c < '0' || c > '9') Fail("unexpected byte where a number belongs");
        unsigned long value = 0;
        for (; c >= '0' && c <= '9'; c = Peek()) {
            value = value * 10 + static_cast<unsigned long>(c - '0');
            // Tested after each digit, so value never exceeds 100000009 and cannot overflow,
            // however long the run of digits.
            if (value > kLargestNumber) Fail(whenTooLarge, "number too large");
            Next();
        }
        return static_cast<unsigned>(value);
    }

    // Plain bitmaps may run their digits together.
    unsigned ReadBit() {
        // Skipping nothing is fine here, so "0110" reads as four pixels.
        SkipSpaceAndComments();
        const int c = Next();
        if (c == -1) Truncated("truncated pixel data");
        if (c != '0' && c != '1') Fail("bitmap pixel that is not 0 or 1");
        return static_cast<unsigned>(c - '0');
    }

    void ReadRawSamples(std::size_t samples) {
        const std::size_t bytesPerSample = BytesPerSample();
        bytes_.resize(samples * bytesPerSample);
        ReadBytes(bytes_.data(), bytes_.size());
        for (std::size_t i = 0; i < samples; ++i) {
            // Two-byte samples store the high byte first: 1, 2 is 258.
            samples_[i] = bytesPerSample == 2 ? (unsigned{bytes_[2 * i]} << 8 | bytes_[2 * i + 1]) : bytes_[i];
        }
    }

    void ReadRawBitmapRow(std::uint8_t* out) {
        bytes_.resize((static_cast<std::size_t>(info_.width) + 7) / 8);
        ReadBytes(bytes_.data(), bytes_.size());
        for (int x = 0; x < info_.width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. Padding bits at
            // the row's end are read but ignored.
            const bool black = ((bytes_[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) != 0;
            out[x] = black ? 0 : 255;
        }
    }

    std::string path_;
    FilePtr file_;
    PageInfo info_;
    std::vector<std::uint8_t> buffer_;  // of the file, kBufferBytes once read
    // Bytes from position_ up to buffered_ are still unread; both start at 0, which makes the
    // first Next refill.
    std::size_t buffered_ = 0;
    std::size_t position_ = 0;
    int kind_ = 0;  // the digit of the magic number
    bool bitmap_ = false;
    // 1 for bitmaps, otherwise 1 to 65535 once the header is accepted.
    unsigned maxValue_ = 0;
    std::vector<unsigned> samples_;    // of the row being read
    std::vector<std::uint8_t> bytes_;  // raw bytes of the row being read
};

}  // namespace

std::unique_ptr<Document> OpenPnmDocument(const std::string& path) {
    // The page options go unused: rows come out the same whatever they ask.
    return std::make_unique<SingleImageDocument>(DocumentFormat::Pnm, path, [](const std::string& file, const PageOptions&) {
        return std::make_unique<DecoderPageReader<PnmDecoder>>(std::make_unique<PnmDecoder>(file));
    });
}

}  // namespace inkband::host
