/*
 * inkband: the output module of an inkjet printer driver.
 *
 * A host loads the module and drives one print job through the ten functions
 * below. The host hands in raster rows split into colour planes; the module
 * hands back lists of (address, length) segments of the printer's command
 * stream, which the host sends in order before it calls OutputComplete.
 *
 * Calling order of an ordinary job:
 *
 *   OutputOpen(&h)                       -> OUTPUT_OPEN_OK (262)
 *   OutputInitTwo(&h, setup, 390)        once per job
 *   per page:
 *     OutputInitPart(&h, setup)
 *     per row:  OutputProduceTwo(&h, &line, &list); send list; OutputComplete(&h)
 *     OutputFlush(&h, &list); send list; OutputComplete(&h)
 *   OutputClose(&h)
 *
 * Every function but OutputInit takes the address of the host's handle
 * variable. Every function but OutputOpen and OutputClose returns one of the
 * OUTPUT_* result codes. A refused or failed call changes nothing the host can
 * see: the list-out variable keeps its value and every segment handed out
 * before stays valid until the next OutputComplete.
 *
 * This header compiles as C and as C++.
 */
#ifndef INKBAND_OUTPUT_API_H
#define INKBAND_OUTPUT_API_H

#include <stdint.h>

#if defined(_WIN32)
#define INKBAND_API
#elif defined(__GNUC__)
#define INKBAND_API __attribute__((visibility("default")))
#else
#define INKBAND_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of the int16 exports. */
enum {
    OUTPUT_OK = 0,                /* success */
    OUTPUT_REFUSED = -1,          /* refused: job already set up, or a call the call order never allows */
    OUTPUT_NO_MEMORY = -108,      /* an allocation failed; nothing the host can see changed */
    OUTPUT_BAD_ARGUMENT = -128,   /* no context, a null argument, a bad setup block, a mode without
                                     layout, or a row the module or the printer format cannot carry */
    OUTPUT_OUT_OF_ORDER = -256    /* the call is out of order in the present call-order state */
};

/* Results of OutputOpen (int32). */
enum {
    OUTPUT_OPEN_OK = 262,
    OUTPUT_OPEN_FAILED = -32506
};

/*
 * The setup block: OUTPUT_SETUP_SIZE bytes filled by the host. The module
 * reads only the little-endian int16 fields at these offsets.
 */
enum {
    OUTPUT_SETUP_SIZE = 390,
    OUTPUT_SETUP_MEDIA_CODE = 0x02,
    OUTPUT_SETUP_INK_MODE_A = 0x10,
    OUTPUT_SETUP_RESOLUTION = 0x12,   /* 300: 8 rows per band, 600: 16, otherwise 1 */
    OUTPUT_SETUP_VARIANT_FLAG = 0x1A, /* 1: variant call order, 8 rows per band */
    OUTPUT_SETUP_QUALITY_CODE = 0x5E,
    OUTPUT_SETUP_INK_MODE_B = 0x6A,
    OUTPUT_SETUP_INK_MODE_C = 0x6C,
    OUTPUT_SETUP_LINE_WIDTH = 0x80    /* pixels per raster row */
};

enum { OUTPUT_MAX_PLANES = 16 };

/* The job context; opaque to the host. */
typedef struct OutputContext OutputContext;

/*
 * One plane's line of a raster row. Pixels are packed most significant bits
 * first. Pixels left <= p < right - trim may carry ink. A null data pointer
 * or left == right marks a blank line. The module may rewrite the row in place
 * during OutputProduceTwo, so it must be writable.
 */
typedef struct PlaneLine {
    uint8_t* data;
    int16_t right;   /* one past the last pixel of the range */
    int16_t left;    /* first pixel of the range */
    int16_t trim;    /* pixels cut off the right end of the range */
    int16_t reserved;
} PlaneLine;

/* A raster row: the host fills planeLines[0 .. input planes of the layout - 1]. */
typedef struct RasterLine {
    int32_t row;      /* row number on the page, counted from 0, strictly increasing */
    int32_t reserved;
    PlaneLine planeLines[OUTPUT_MAX_PLANES];
} RasterLine;

/* One piece of the command stream to send: length bytes starting at data. */
typedef struct OutputSegment {
    const uint8_t* data;
    uint16_t length;
    uint8_t reserved[6];
} OutputSegment;

/* The list every producing call hands back; send entries[0 .. count - 1] in order. */
typedef struct OutputList {
    int16_t count;
    uint8_t reserved[6];
    OutputSegment* entries;
    OutputSegment* entryBlock;
} OutputList;

/* Creates a job context and stores it in *handle. OUTPUT_OPEN_OK or OUTPUT_OPEN_FAILED. */
INKBAND_API int32_t OutputOpen(OutputContext** handle);

/* Not supported; always OUTPUT_BAD_ARGUMENT. */
INKBAND_API int16_t OutputInit(void);

/* Takes the job's setup block once; size must be OUTPUT_SETUP_SIZE. */
INKBAND_API int16_t OutputInitTwo(OutputContext** handle, const void* setup, uint16_t size);

/* Sets a page up from the page's setup block. */
INKBAND_API int16_t OutputInitPart(OutputContext** handle, const void* setup);

/* Moves the call order as a row would, without a row; follow it with OutputComplete. */
INKBAND_API int16_t OutputProduce(OutputContext** handle);

/* Takes one raster row and hands back the segments it produced in *listOut. */
INKBAND_API int16_t OutputProduceTwo(OutputContext** handle, RasterLine* line, OutputList** listOut);

/* The host has sent the last list; the module may recycle its buffers. */
INKBAND_API int16_t OutputComplete(OutputContext** handle);

/* Ends the page and hands back its remaining segments in *listOut. */
INKBAND_API int16_t OutputFlush(OutputContext** handle, OutputList** listOut);

/* Variant-mode form feed; refused in every state an ordinary or variant job reaches. */
INKBAND_API int16_t OutputFormFeed(OutputContext** handle, OutputList** listOut, int32_t feedTo);

/* Releases the job and sets *handle to null. Safe on a null handle variable. */
INKBAND_API void OutputClose(OutputContext** handle);

#ifdef __cplusplus
} /* extern "C" */
#endif

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(PlaneLine) == 16, "PlaneLine is 16 bytes");
static_assert(offsetof(PlaneLine, data) == 0 && offsetof(PlaneLine, right) == 8 &&
                  offsetof(PlaneLine, left) == 10 && offsetof(PlaneLine, trim) == 12,
              "PlaneLine field offsets");
static_assert(offsetof(RasterLine, row) == 0 && offsetof(RasterLine, planeLines) == 8,
              "RasterLine: row at 0, plane line i at 8 + 16 * i");
static_assert(sizeof(RasterLine) == 8 + 16 * OUTPUT_MAX_PLANES, "RasterLine size");
static_assert(sizeof(OutputSegment) == 16 && offsetof(OutputSegment, data) == 0 &&
                  offsetof(OutputSegment, length) == 8,
              "OutputSegment layout");
static_assert(sizeof(OutputList) == 24 && offsetof(OutputList, count) == 0 &&
                  offsetof(OutputList, entries) == 8 && offsetof(OutputList, entryBlock) == 16,
              "OutputList layout");
#else
#include <stddef.h>
_Static_assert(sizeof(PlaneLine) == 16, "PlaneLine is 16 bytes");
_Static_assert(offsetof(RasterLine, planeLines) == 8, "RasterLine: plane lines at 8");
_Static_assert(sizeof(OutputSegment) == 16, "OutputSegment is 16 bytes");
_Static_assert(sizeof(OutputList) == 24, "OutputList is 24 bytes");
#endif

#endif /* INKBAND_OUTPUT_API_H */
