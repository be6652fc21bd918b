/* Compiled as C to prove the public headers are valid C. */
#include "output_api.h"
#include "inkband/version.h"

int inkband_header_compiles_as_c(void) {
    RasterLine line = {0};
    OutputList* list = 0;
    (void)list;
    return (int)sizeof line + OUTPUT_SETUP_SIZE + INKBAND_VERSION_MAJOR;
}
