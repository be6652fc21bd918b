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
 * Fixed by the host interface, and so never to change: the ten names and
 * their ordinals (1 to 10 in alphabetical order), their argument and result
 * types, the values of every OUTPUT_* constant below (262, -32506, 390, the
 * setup offsets, the result codes) and the layout of every record.
 *
 * Conventions that hold for every function:
 * - Every function but OutputInit takes the address of the host's handle
 *   variable, never the context itself. OutputOpen fills it in, OutputClose
 *   sets it back to null.
 * - Every function but OutputOpen and OutputClose returns one of the OUTPUT_*
 *   result codes. A refused or failed call changes nothing the host can see:
 *   the list-out variable keeps its value, every segment handed out before
 *   stays valid until the next OutputComplete, and the call order stays
 *   where it was, so the call may be tried again.
 * - Calls out of order are refused with OUTPUT_OUT_OF_ORDER (or
 *   OUTPUT_REFUSED where noted) before anything is done.
 * - No function throws, blocks, logs, reads files or the environment, or
 *   starts a thread. One job is used by one thread at a time; separate jobs
 *   share nothing writable and may run on separate threads.
 *
 * The segment list: every producing call (OutputProduceTwo, OutputFlush)
 * hands back the job's one OutputList. The host sends entries[0 .. count - 1]
 * in order, each `length` bytes from `data`, then calls OutputComplete. The
 * list and every byte it points at belong to the module, stay unchanged until
 * that OutputComplete (or OutputClose), and must not be written by the host.
 * A list may be empty (count 0); a call hands back at most 108 segments.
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

/*
 * Creates a job and stores its handle in *handle.
 * Returns OUTPUT_OPEN_OK (262), or OUTPUT_OPEN_FAILED (-32506) when handle is
 * null or memory ran out; *handle (when handle is not null) is then null and
 * nothing stays allocated. The job waits for OutputInitTwo.
 */
INKBAND_API int32_t OutputOpen(OutputContext** handle);

/* Not supported by this module: always OUTPUT_BAD_ARGUMENT. */
INKBAND_API int16_t OutputInit(void);

/*
 * Takes the job's setup block, once per job. `setup` points at `size` bytes;
 * the module reads the quality code, media code, line width, variant flag and
 * ink modes (OUTPUT_SETUP_* offsets) and keeps copies of the first four.
 * Returns:
 *   OUTPUT_OK            the job is set up and waits for its first page.
 *   OUTPUT_REFUSED       the job is already set up (or a variant setup failed).
 *   OUTPUT_BAD_ARGUMENT  no job, setup null, size not OUTPUT_SETUP_SIZE, or a
 *                        print mode that has no ink layout. The call may be
 *                        repeated with a good block, except after a variant
 *                        flag of 1: that job can then only be closed.
 */
INKBAND_API int16_t OutputInitTwo(OutputContext** handle, const void* setup, uint16_t size);

/*
 * Sets a page up from the page's setup block (OUTPUT_SETUP_SIZE bytes; ink
 * modes, resolution and variant flag are read from it): chooses the layout,
 * the depth of every plane and the rows per band, and allocates the page's
 * buffers. Returns:
 *   OUTPUT_OK            the page takes rows. In a variant job the page is
 *                        not set up and the call order does not move.
 *   OUTPUT_OUT_OF_ORDER  not between pages (or before the job setup).
 *   OUTPUT_NO_MEMORY     a buffer could not be allocated; a later call starts
 *                        the page afresh.
 *   OUTPUT_BAD_ARGUMENT  no job, setup null, or a plane depth the module
 *                        cannot carry.
 */
INKBAND_API int16_t OutputInitPart(OutputContext** handle, const void* setup);

/*
 * Moves the call order as a row would, without a row and without output;
 * follow it with OutputComplete, which then recycles nothing.
 * Returns OUTPUT_OK, OUTPUT_OUT_OF_ORDER, or OUTPUT_BAD_ARGUMENT for no job.
 */
INKBAND_API int16_t OutputProduce(OutputContext** handle);

/*
 * Takes one raster row and stores the job's segment list in *listOut. The
 * module reads the row's plane lines (planeLines[0 .. input planes of the
 * layout - 1]) during the call only, and may rewrite their bytes in place.
 * Returns:
 *   OUTPUT_OK            *listOut holds what to send now (possibly nothing);
 *                        call OutputComplete once it is sent.
 *   OUTPUT_OUT_OF_ORDER  no page set up, or the last list not completed.
 *   OUTPUT_NO_MEMORY     a command buffer could not be allocated.
 *   OUTPUT_BAD_ARGUMENT  no job, line or listOut null, or a row the module or
 *                        the printer format cannot carry: a row number not
 *                        above the page's last row; a non-blank plane line
 *                        with left < 0, right < left, trim < 0 or right - trim
 *                        past the line width; a band whose raster payload
 *                        would pass 65535 bytes; or a row whose segments do
 *                        not fit one list (this call's, or that of the call
 *                        that sends the row's band with the skip before it).
 *                        The page is unchanged and can go on or be flushed.
 */
INKBAND_API int16_t OutputProduceTwo(OutputContext** handle, RasterLine* line, OutputList** listOut);

/*
 * The host has sent the last list: the module may reuse the buffers behind
 * it, and the segments of that list are no longer valid. After a page end the
 * page's buffers are released.
 * Returns OUTPUT_OK, OUTPUT_OUT_OF_ORDER when no list is outstanding, or
 * OUTPUT_BAD_ARGUMENT for no job.
 */
INKBAND_API int16_t OutputComplete(OutputContext** handle);

/*
 * Ends the page and stores the list of its remaining segments in *listOut
 * (the page header if no row was sent, and the last band with ink; blank
 * bands at the end of a page are never sent). Returns:
 *   OUTPUT_OK            send the list, then call OutputComplete; the job then
 *                        waits for the next page. A variant job's flush sends
 *                        a page header and a form feed and ends the job; where
 *                        the page block asked for the variant behaviour the
 *                        list is empty and the call order does not move.
 *   OUTPUT_OUT_OF_ORDER  no page to end, or the last list not completed.
 *   OUTPUT_NO_MEMORY     a command buffer could not be allocated.
 *   OUTPUT_BAD_ARGUMENT  no job or listOut null.
 */
INKBAND_API int16_t OutputFlush(OutputContext** handle, OutputList** listOut);

/*
 * The variant form feed. No job ever reaches a state that lets it run:
 * OUTPUT_REFUSED in an ordinary job, OUTPUT_OUT_OF_ORDER in a variant one,
 * OUTPUT_BAD_ARGUMENT for no job or listOut null.
 */
INKBAND_API int16_t OutputFormFeed(OutputContext** handle, OutputList** listOut, int32_t feedTo);

/*
 * Releases the job, whatever call it is in, and sets *handle to null; every
 * segment handed out becomes invalid. Does nothing when handle or *handle is
 * null, so a second close is harmless.
 */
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
