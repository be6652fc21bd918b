/*
 * Loads inkband.dll the way a host does, at run time, and checks the export
 * table from the inside: every function resolves by name and by ordinal, the two
 * agree, and a one-row page driven through the exports produces the expected
 * printer stream. Run as: load_dll_test [path of inkband.dll]
 */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "output_api.h"

typedef int32_t (*OpenFn)(OutputContext**);
typedef int16_t (*InitFn)(void);
typedef int16_t (*InitTwoFn)(OutputContext**, const void*, uint16_t);
typedef int16_t (*InitPartFn)(OutputContext**, const void*);
typedef int16_t (*ProduceFn)(OutputContext**);
typedef int16_t (*ProduceTwoFn)(OutputContext**, RasterLine*, OutputList**);
typedef int16_t (*CompleteFn)(OutputContext**);
typedef int16_t (*FlushFn)(OutputContext**, OutputList**);
typedef int16_t (*FormFeedFn)(OutputContext**, OutputList**, int32_t);
typedef void (*CloseFn)(OutputContext**);

/* The export table: names in ordinal order, ordinal n at index n - 1. */
static const char* const exportNames[] = {
    "OutputClose",   "OutputComplete", "OutputFlush", "OutputFormFeed",
    "OutputInit",    "OutputInitPart", "OutputInitTwo", "OutputOpen",
    "OutputProduce", "OutputProduceTwo"};
enum { EXPORT_COUNT = sizeof exportNames / sizeof exportNames[0] };

static int failures = 0;
static int checks = 0;

static void Check(int ok, const char* what) {
    ++checks;
    if (!ok) {
        ++failures;
        printf("FAILED: %s\n", what);
    }
}

static void CheckResult(long actual, long expected, const char* call) {
    char what[128];
    snprintf(what, sizeof what, "%s returned %ld, expected %ld", call, actual, expected);
    Check(actual == expected, what);
}

/* GetProcAddress hands back a generic function pointer; going through
 * void (*)(void) converts it to the real signature without a cast warning. */
typedef void (*AnyFn)(void);
#define AS(type, proc) ((type)(AnyFn)(proc))

static FARPROC exportsByName[EXPORT_COUNT];

static int ResolveExports(HMODULE module) {
    for (int i = 0; i < EXPORT_COUNT; ++i) {
        char what[128];
        FARPROC byName = GetProcAddress(module, exportNames[i]);
        FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(i + 1));
        snprintf(what, sizeof what, "%s resolves by name", exportNames[i]);
        Check(byName != NULL, what);
        snprintf(what, sizeof what, "ordinal %d resolves", i + 1);
        Check(byOrdinal != NULL, what);
        snprintf(what, sizeof what, "ordinal %d is %s", i + 1, exportNames[i]);
        Check(byName == byOrdinal, what);
        exportsByName[i] = byName;
    }
    Check(GetProcAddress(module, MAKEINTRESOURCEA(EXPORT_COUNT + 1)) == NULL,
          "no export behind ordinal 11");
    for (int i = 0; i < EXPORT_COUNT; ++i) {
        if (exportsByName[i] == NULL) return 0;
    }
    return 1;
}

static FARPROC Export(const char* name) {
    for (int i = 0; i < EXPORT_COUNT; ++i) {
        if (strcmp(exportNames[i], name) == 0) return exportsByName[i];
    }
    return NULL;
}

static void PutInt16(uint8_t* block, int offset, int16_t value) {
    block[offset] = (uint8_t)(value & 0xFF);
    block[offset + 1] = (uint8_t)((value >> 8) & 0xFF);
}

/* Appends the bytes of every segment of the list to stream; returns the new length. */
static size_t Collect(const OutputList* list, uint8_t* stream, size_t length, size_t capacity) {
    for (int16_t i = 0; i < list->count; ++i) {
        const OutputSegment* segment = &list->entries[i];
        if (length + segment->length > capacity) return capacity + 1;
        memcpy(stream + length, segment->data, segment->length);
        length += segment->length;
    }
    return length;
}

/* One page of one row: quality 10 on media 0 at 300 dpi gives the four-plane
 * layout CMYK with 8 rows per band; only the K plane (plane 3, 1 bit) has ink. */
static void DriveOnePage(void) {
    OpenFn openJob = AS(OpenFn, Export("OutputOpen"));
    InitFn init = AS(InitFn, Export("OutputInit"));
    InitTwoFn initTwo = AS(InitTwoFn, Export("OutputInitTwo"));
    InitPartFn initPart = AS(InitPartFn, Export("OutputInitPart"));
    ProduceTwoFn produceTwo = AS(ProduceTwoFn, Export("OutputProduceTwo"));
    CompleteFn complete = AS(CompleteFn, Export("OutputComplete"));
    FlushFn flush = AS(FlushFn, Export("OutputFlush"));
    CloseFn closeJob = AS(CloseFn, Export("OutputClose"));

    CheckResult(init(), OUTPUT_BAD_ARGUMENT, "OutputInit");

    OutputContext* handle = NULL;
    CheckResult(openJob(&handle), OUTPUT_OPEN_OK, "OutputOpen");
    Check(handle != NULL, "OutputOpen fills the handle variable");
    if (handle == NULL) return;

    uint8_t setup[OUTPUT_SETUP_SIZE];
    memset(setup, 0, sizeof setup);
    PutInt16(setup, OUTPUT_SETUP_QUALITY_CODE, 10);
    PutInt16(setup, OUTPUT_SETUP_MEDIA_CODE, 0);
    PutInt16(setup, OUTPUT_SETUP_RESOLUTION, 300);
    PutInt16(setup, OUTPUT_SETUP_LINE_WIDTH, 64);
    CheckResult(initTwo(&handle, setup, OUTPUT_SETUP_SIZE), OUTPUT_OK, "OutputInitTwo");
    CheckResult(initPart(&handle, setup), OUTPUT_OK, "OutputInitPart");

    uint8_t black[8] = {0, 0, 0xFF, 0, 0, 0, 0, 0};
    RasterLine line;
    memset(&line, 0, sizeof line);
    line.row = 0;
    line.planeLines[3].data = black;
    line.planeLines[3].left = 0;
    line.planeLines[3].right = 64;

    static const uint8_t pageHeader[] = {0x1B, 0x28, 0x49, 0x01, 0x00, 0x01,
                                         0x1B, 0x28, 0x4A, 0x01, 0x00, 0x08};
    OutputList* list = NULL;
    CheckResult(produceTwo(&handle, &line, &list), OUTPUT_OK, "OutputProduceTwo");
    Check(list != NULL && list->count >= 1, "the first row hands back a list");
    if (list != NULL && list->count >= 1) {
        const OutputSegment* first = &list->entries[0];
        Check(first->length == sizeof pageHeader &&
                  memcmp(first->data, pageHeader, sizeof pageHeader) == 0,
              "the first segment is the page header with 8 rows per band");
    }
    CheckResult(complete(&handle), OUTPUT_OK, "OutputComplete after the row");

    /* The band goes out at the page end: plane list "K", then the K block with
     * the row (two blank bytes, the inked byte) and seven empty rows. */
    static const uint8_t pageEnd[] = {0x1B, 0x28, 0x4C, 0x01, 0x00, 0x4B, 0x1B, 0x28, 0x46,
                                      0x0C, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x80, 0x80, 0x80,
                                      0x80, 0x80, 0x80, 0x80, 0x80};
    list = NULL;
    CheckResult(flush(&handle, &list), OUTPUT_OK, "OutputFlush");
    Check(list != NULL, "OutputFlush hands back a list");
    if (list != NULL) {
        uint8_t stream[256];
        size_t length = Collect(list, stream, 0, sizeof stream);
        Check(length == sizeof pageEnd && memcmp(stream, pageEnd, sizeof pageEnd) == 0,
              "OutputFlush sends the plane list K and the K raster block");
    }
    CheckResult(complete(&handle), OUTPUT_OK, "OutputComplete after the flush");

    closeJob(&handle);
    Check(handle == NULL, "OutputClose clears the handle variable");
}

int main(int argc, char** argv) {
    char path[MAX_PATH] = "inkband.dll";
    if (argc > 1) {
        /* The build passes a host path; Windows wants backslashes. */
        snprintf(path, sizeof path, "%s", argv[1]);
        for (char* c = path; *c != '\0'; ++c) {
            if (*c == '/') *c = '\\';
        }
    }
    HMODULE module = LoadLibraryA(path);
    if (module == NULL) {
        printf("FAILED: LoadLibrary(%s): error %lu\n", path, (unsigned long)GetLastError());
        return 1;
    }
    if (ResolveExports(module)) DriveOnePage();
    FreeLibrary(module);
    printf("load_dll_test: %d passed, %d failed\n", checks - failures, failures);
    return failures == 0 ? 0 : 1;
}
