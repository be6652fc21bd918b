// The print preview on a printer's Previews page: a document sent with its
// form goes through the pipeline in the printer's defaults (document_proof.h)
// and comes back as pictures and ink bars in the reply; nothing is printed
// or stored.
#pragma once

#include <string>

#include <pappl/pappl.h>

#include "inkband/print_settings.h"
#include "previews/document_proof.h"

namespace inkband::printer_app {

struct PrintPreview {
    std::string status;  // why there is nothing (or not everything) to show
    host::PrintSettings settings;
    DocumentProof proof;
};

// Reads the form (a POST), so it comes before any of the response.
PrintPreview RunPrintPreview(pappl_client_t* client, pappl_printer_t* printer);
void ShowPrintPreview(pappl_client_t* client, const PrintPreview& preview);
// The form that asks for a document.
void PrintPreviewForm(pappl_client_t* client, pappl_printer_t* printer);

}  // namespace inkband::printer_app
