/* A host outside the inkband tree, built against an installed inkband: it
 * prints one small page through all ten exports and writes the command stream
 * to the file named on its command line. Valid C and C++ (print_page.cpp
 * compiles it as C++). */
#include <inkband/output_api.h>
#include <inkband/version.h>

#include <stdio.h>
#include <string.h>

static void put16(unsigned char* block, int offset, int value) {
    block[offset] = (unsigned char)(value & 0xFF);
    block[offset + 1] = (unsigned char)((value >> 8) & 0xFF);
}

static int send_list(FILE* out, const OutputList* list) {
    int i;
    for (i = 0; i < list->count; ++i) {
        const OutputSegment* segment = &list->entries[i];
        if (fwrite(segment->data, 1, segment->length, out) != segment->length) return 1;
    }
    return 0;
}

static int expect(const char* call, int result, int wanted) {
    if (result == wanted) return 0;
    fprintf(stderr, "%s returned %d, expected %d\n", call, result, wanted);
    return 1;
}

static int print_page(OutputContext** job, FILE* out) {
    unsigned char setup[OUTPUT_SETUP_SIZE];
    unsigned char black[8] = {0, 0, 0xFF, 0xFF, 0xFF, 0x81, 0, 0};
    unsigned char cyan[8] = {0, 0xF0, 0, 0, 0, 0, 0, 0x0F};
    int rows[3] = {2, 3, 9};
    OutputList* list = NULL;
    RasterLine line;
    int r;

    memset(setup, 0, sizeof setup);
    put16(setup, OUTPUT_SETUP_QUALITY_CODE, 15); /* four 1-bit planes: C, M, Y, K */
    put16(setup, OUTPUT_SETUP_RESOLUTION, 300);  /* 8 rows per band */
    put16(setup, OUTPUT_SETUP_LINE_WIDTH, 64);

    if (expect("OutputInit", OutputInit(), OUTPUT_BAD_ARGUMENT) ||
        expect("OutputInitTwo", OutputInitTwo(job, setup, (uint16_t)sizeof setup), OUTPUT_OK) ||
        expect("OutputInitPart", OutputInitPart(job, setup), OUTPUT_OK))
        return 1;
    /* A row without data moves the call order only. */
    if (expect("OutputProduce", OutputProduce(job), OUTPUT_OK) ||
        expect("OutputComplete", OutputComplete(job), OUTPUT_OK))
        return 1;
    for (r = 0; r < 3; ++r) {
        memset(&line, 0, sizeof line);
        line.row = rows[r];
        line.planeLines[r < 2 ? 3 : 0].data = r < 2 ? black : cyan;
        line.planeLines[r < 2 ? 3 : 0].right = 64;
        if (expect("OutputProduceTwo", OutputProduceTwo(job, &line, &list), OUTPUT_OK) || send_list(out, list) ||
            expect("OutputComplete", OutputComplete(job), OUTPUT_OK))
            return 1;
    }
    if (expect("OutputFlush", OutputFlush(job, &list), OUTPUT_OK) || send_list(out, list) ||
        expect("OutputComplete", OutputComplete(job), OUTPUT_OK))
        return 1;
    /* Form feeds belong to the variant call order, which this job is not in. */
    return expect("OutputFormFeed", OutputFormFeed(job, &list, 0), OUTPUT_REFUSED);
}

int main(int argc, char** argv) {
    OutputContext* job = NULL;
    FILE* out;
    int failed;

    if (argc != 2) {
        fprintf(stderr, "usage: %s STREAM\n", argv[0]);
        return 2;
    }
    printf("inkband %s (%d.%d.%d)\n", INKBAND_VERSION_STRING, INKBAND_VERSION_MAJOR, INKBAND_VERSION_MINOR,
           INKBAND_VERSION_PATCH);
    out = fopen(argv[1], "wb");
    if (out == NULL) {
        perror(argv[1]);
        return 1;
    }
    if (OutputOpen(&job) != OUTPUT_OPEN_OK) {
        fprintf(stderr, "OutputOpen failed\n");
        fclose(out);
        return 1;
    }
    failed = print_page(&job, out);
    OutputClose(&job);
    if (fclose(out) != 0) failed = 1;
    return failed || job != NULL;
}
