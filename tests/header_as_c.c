/* Compiled as C to prove the public header is valid C. */
#include "output_api.h"

int inkband_header_compiles_as_c(void) {
    RasterLine line = {0};
    OutputList* list = 0;
    (void)list;
    return (int)sizeof line + OUTPUT_SETUP_SIZE;
}
