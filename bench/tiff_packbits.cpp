/*
 * Encodes one plane as a PackBits TIFF through libtiff's client callbacks, with a stream that
 * keeps counters instead of data. The constructor opens the image and sets its tags, WriteRow
 * passes lines on, and Finish closes the image and returns the count. The writer owns both the
 * stream and the TIFF handle, and the stream must outlive the handle because closing still writes
 * to it.
 */
#include "tiff_packbits.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace inkband::bench {

// size is the furthest offset written, while received adds up every write. Writing 100 bytes,
// seeking to 4 and writing 4 more leaves offset 8, size 100 and received 104.
struct CountingStream {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t received = 0;
};

namespace {

tmsize_t ReadNothing(thandle_t, void*, tmsize_t) { return 0; }

// Reports the full size as written, since libtiff takes a smaller number as a failed write.
tmsize_t Count(thandle_t handle, void*, tmsize_t size) {
    auto* stream = static_cast<CountingStream*>(handle);
    stream->offset += static_cast<std::uint64_t>(size);
    stream->size = std::max(stream->size, stream->offset);
    stream->received += static_cast<std::uint64_t>(size);
    return size;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    auto* stream = static_cast<CountingStream*>(handle);
    switch (whence) {
        case SEEK_SET: stream->offset = offset; break;
        case SEEK_CUR: stream->offset += offset; break;
        case SEEK_END: stream->offset = stream->size + offset; break;
        default: return static_cast<toff_t>(-1);
    }
    return stream->offset;
}

// The stream is left alone here because Finish reads its counter after TIFFClose.
int CloseNothing(thandle_t) { return 0; }

toff_t SizeOf(thandle_t handle) {
    return static_cast<CountingStream*>(handle)->size;
}

// Returning 0 tells libtiff that the stream cannot be mapped into memory.
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

TIFF* AsTiff(void* tiff) { return static_cast<TIFF*>(tiff); }

}  // namespace

TiffPackBitsWriter::TiffPackBitsWriter(std::int32_t lineBytes, std::int32_t rows, std::int32_t rowsPerStrip)
    : stream_(new CountingStream) {
    // The handler is global to libtiff, so this silences its warnings for the whole process.
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFClientOpen("plane", "w", stream_, ReadNothing, Count, Seek, CloseNothing,
                                SizeOf, MapNothing, UnmapNothing);
    // The destructor does not run when a constructor throws, so the stream is freed here.
    if (tiff == nullptr) {
        delete stream_;
        throw std::runtime_error("libtiff: cannot open the in-memory stream");
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(lineBytes) * 8);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(rows));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(rowsPerStrip));
    tiff_ = tiff;
}

TiffPackBitsWriter::~TiffPackBitsWriter() {
    // Only a writer that never reached Finish, such as after a failed row, still has an image to
    // close.
    if (tiff_ != nullptr) TIFFClose(AsTiff(tiff_));
    delete stream_;
}

// Valid only before Finish, which gives up the TIFF handle.
void TiffPackBitsWriter::WriteRow(std::uint8_t* bytes, std::int32_t row) {
    if (TIFFWriteScanline(AsTiff(tiff_), bytes, static_cast<std::uint32_t>(row), 0) != 1) {
        throw std::runtime_error("libtiff: TIFFWriteScanline failed");
    }
}

std::uint64_t TiffPackBitsWriter::Finish() {
    // Closing writes out what libtiff still holds, the last strip and the directory, so the
    // counter is read only afterwards.
    TIFFClose(AsTiff(tiff_));
    tiff_ = nullptr;
    return stream_->received;
}

}  // namespace inkband::bench
