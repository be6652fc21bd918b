// Documents the printer cannot print are refused when they arrive, with
// client-error-document-format-not-supported, instead of being accepted and
// aborted.
//
// PAPPL 1.3.1 means to refuse them: its check of a Print-Job's,
// Send-Document's or Validate-Job's document attributes ends with a test of
// the format against document-format-supported, but it looks for that
// attribute among the printer's own attributes, where it never is (it is one
// of the driver's), so every format passes: a text file is spooled, then
// aborted with "Unable to process job with format". The app completes that
// check. libpappl calls the check through the dynamic linker, which binds it
// to the program's definition first; that definition runs PAPPL's own check
// (the next definition) and then the test of the format. Clients act on the
// status: a CUPS queue converts the document to another format and sends it
// again.
#include <cstring>
#include <dlfcn.h>

#include <pappl/pappl.h>

extern "C" bool _papplJobValidateDocumentAttributes(pappl_client_t* client);

namespace {

using DocumentCheck = bool (*)(pappl_client_t*);

// What the document is: the type PAPPL's auto-typing gave a document sent as
// application/octet-stream (none when neither PAPPL nor the app's sniffer,
// document_filter.cpp, knew its content), or else the type the client
// declared (PAPPL adds the printer's default when it declared none).
const char* FormatOfDocument(ipp_t* request, bool* untyped) {
    const char* declared = ippGetString(ippFindAttribute(request, "document-format", IPP_TAG_MIMETYPE), 0, nullptr);
    const char* detected =
        ippGetString(ippFindAttribute(request, "document-format-detected", IPP_TAG_MIMETYPE), 0, nullptr);
    const ipp_op_t op = ippGetOperation(request);
    // PAPPL types the content of Print-Job and Send-Document; a Validate-Job
    // carries no document, so its application/octet-stream stays as it is.
    *untyped = detected == nullptr && declared != nullptr && std::strcmp(declared, "application/octet-stream") == 0 &&
               (op == IPP_OP_PRINT_JOB || op == IPP_OP_SEND_DOCUMENT);
    return detected != nullptr ? detected : declared;
}

bool PrinterPrints(pappl_printer_t* printer, const char* format) {
    ipp_t* attrs = papplPrinterGetDriverAttributes(printer);
    ipp_attribute_t* supported = ippFindAttribute(attrs, "document-format-supported", IPP_TAG_MIMETYPE);
    bool listed = false;
    // Media types are compared without regard to case.
    for (int i = 0; !listed && i < ippGetCount(supported); ++i) {
        const char* value = ippGetString(supported, i, nullptr);
        listed = value != nullptr && strcasecmp(value, format) == 0;
    }
    ippDelete(attrs);
    return listed;
}

}  // namespace

extern "C" bool _papplJobValidateDocumentAttributes(pappl_client_t* client) {
    static const auto pappl_check =
        reinterpret_cast<DocumentCheck>(dlsym(RTLD_NEXT, "_papplJobValidateDocumentAttributes"));
    if (pappl_check == nullptr) {
        papplClientRespondIPP(client, IPP_STATUS_ERROR_INTERNAL, "The document check is missing.");
        return false;
    }
    if (!pappl_check(client)) return false;  // PAPPL has answered
    const ipp_op_t op = papplClientGetOperation(client);
    if (op != IPP_OP_PRINT_JOB && op != IPP_OP_SEND_DOCUMENT && op != IPP_OP_VALIDATE_JOB) return true;

    ipp_t* request = papplClientGetRequest(client);
    bool untyped = false;
    const char* format = FormatOfDocument(request, &untyped);
    if (format == nullptr) return true;  // PAPPL always has one; nothing to test
    if (!untyped && PrinterPrints(papplClientGetPrinter(client), format)) return true;

    ipp_t* response = untyped ? papplClientRespondIPP(client, IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED,
                                                      "The document is not a PDF, JPEG, PNG, TIFF, PNM, PWG or "
                                                      "Apple raster file.")
                              : papplClientRespondIPP(client, IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED,
                                                      "Unsupported document-format \"%s\".", format);
    if (ipp_attribute_t* declared = ippFindAttribute(request, "document-format", IPP_TAG_MIMETYPE)) {
        ipp_attribute_t* unsupported = ippCopyAttribute(response, declared, 0);
        ippSetGroupTag(response, &unsupported, IPP_TAG_UNSUPPORTED_GROUP);
    }
    return false;
}
