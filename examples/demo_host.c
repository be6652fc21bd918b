/* A small host: opens a job, sets up one page, sends a few rows and prints
 * every segment it gets back as hex. */
#include <stdio.h>
#include <string.h>

#include "output_api.h"

/* Takes one job through the output interface from open to close. main packs the setup values into
   a byte block with put16, gives the block to OutputInitTwo and then OutputInitPart, and produces
   three rows. Each returned list is printed before OutputComplete is called, and the list from
   OutputFlush is handled the same way. */
static void put16(unsigned char* block, int offset, int value) {
    block[offset] = (unsigned char)(value & 0xFF);
    block[offset + 1] = (unsigned char)((value >> 8) & 0xFF);
}

static void print_list(const char* call, const OutputList* list) {
    int i;
    printf("%s: %d segment(s)\n", call, list->count);
    for (i = 0; i < list->count; ++i) {
        const OutputSegment* segment = &list->entries[i];
        unsigned j;
        printf("  [%d] %3u bytes:", i, (unsigned)segment->length);
        for (j = 0; j < segment->length; ++j) printf(" %02X", segment->data[j]);
        printf("\n");
    }
}

/* Returns 1 on failure, so calls joined with || stop at the first that fails and a loop can break
   on it. */
static int check(const char* call, int result) {
    if (result != OUTPUT_OK) {
        fprintf(stderr, "%s failed with %d\n", call, result);
        return 1;
    }
    return 0;
}

int main(void) {
    OutputContext* job = NULL;
    OutputList* list = NULL;
    unsigned char setup[OUTPUT_SETUP_SIZE];
    unsigned char black[8] = {0, 0, 0xFF, 0xFF, 0xFF, 0x81, 0, 0};
    unsigned char cyan[16];
    RasterLine line;
    /* Counting bands of 8 from row 0, rows 2 and 3 share the first band and row 9 lies in the
       second. */
    int rows[3] = {2, 3, 9};
    int r;

    memset(setup, 0, sizeof setup);
    put16(setup, OUTPUT_SETUP_QUALITY_CODE, 15); /* four 1-bit planes: C, M, Y, K */
    put16(setup, OUTPUT_SETUP_RESOLUTION, 300);  /* 8 rows per band */
    put16(setup, OUTPUT_SETUP_LINE_WIDTH, 64);

    if (OutputOpen(&job) != OUTPUT_OPEN_OK) {
        fprintf(stderr, "OutputOpen failed\n");
        return 1;
    }
    if (check("OutputInitTwo", OutputInitTwo(&job, setup, sizeof setup)) ||
        check("OutputInitPart", OutputInitPart(&job, setup))) {
        OutputClose(&job);
        return 1;
    }
    for (r = 0; r < 3; ++r) {
        char name[40];
        /* Zeroing the line leaves each plane without data, so only the plane set below carries
           pixels: 64 one-bit pixels, 8 bytes. */
        memset(&line, 0, sizeof line);
        memset(cyan, 0, sizeof cyan);
        line.row = rows[r];
        if (r < 2) {
            line.planeLines[3].data = black;
            line.planeLines[3].right = 64;
        } else {
            cyan[1] = 0xF0;
            line.planeLines[0].data = cyan;
            line.planeLines[0].right = 64;
        }
        snprintf(name, sizeof name, "OutputProduceTwo row %d", rows[r]);
        if (check(name, OutputProduceTwo(&job, &line, &list))) break;
        print_list(name, list);
        if (check("OutputComplete", OutputComplete(&job))) break;
    }
    /* Reached after an early break too; the list is read only if the flush succeeds. */
    if (!check("OutputFlush", OutputFlush(&job, &list))) {
        print_list("OutputFlush", list);
        check("OutputComplete", OutputComplete(&job));
    }
    OutputClose(&job);
    return 0;
}
