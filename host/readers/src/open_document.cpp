/*
 * Opens a document by what its first bytes say, not by its file name. OpenDocument reads the head
 * of the file, has SniffFormat recognise it and passes the path to that format's opener, which
 * starts from the path and not from the bytes read here. FormatName and MediaType map the same
 * enumeration to text.
 */
#include <string>

#include "inkband/readers/document.h"
#include "inkband/readers/format_sniffing.h"
#include "input_file.h"
#include "jpeg_document.h"
#include "pdf_document.h"
#include "png_document.h"
#include "pnm_document.h"
#include "tiff_document.h"

namespace inkband::host {

const char* FormatName(DocumentFormat format) {
    switch (format) {
        case DocumentFormat::Pdf: return "PDF";
        case DocumentFormat::Jpeg: return "JPEG";
        case DocumentFormat::Png: return "PNG";
        case DocumentFormat::Tiff: return "TIFF";
        case DocumentFormat::Pnm: return "PNM";
    }
    // Reached only by a value outside the enumerators; a new format needs a case here, in
    // MediaType and in OpenDocument.
    return "unknown";
}

const char* MediaType(DocumentFormat format) {
    switch (format) {
        case DocumentFormat::Pdf: return "application/pdf";
        case DocumentFormat::Jpeg: return "image/jpeg";
        case DocumentFormat::Png: return "image/png";
        case DocumentFormat::Tiff: return "image/tiff";
        case DocumentFormat::Pnm: return "image/x-portable-anymap";
    }
    return "application/octet-stream";
}

std::unique_ptr<Document> OpenDocument(const std::string& path) {
    const std::vector<std::uint8_t> head = ReadFileHead(path, kSniffBytes);
    // Checked before sniffing, so that an empty file is reported as empty and not as an
    // unsupported format.
    if (head.empty()) throw ReadError(ReadError::Kind::Empty, path, "the file is empty");
    const std::optional<DocumentFormat> format = SniffFormat(head.data(), head.size());
    if (!format) {
        throw ReadError(ReadError::Kind::NotSupported, path,
                        "unsupported format: not a PDF, JPEG, PNG, TIFF or PNM file");
    }
    switch (*format) {
        case DocumentFormat::Pdf: return OpenPdfDocument(path);
        case DocumentFormat::Jpeg: return OpenJpegDocument(path);
        case DocumentFormat::Png: return OpenPngDocument(path);
        case DocumentFormat::Tiff: return OpenTiffDocument(path);
        case DocumentFormat::Pnm: return OpenPnmDocument(path);
    }
    throw ReadError(ReadError::Kind::NotSupported, path, "unsupported format");
}

}  // namespace inkband::host
