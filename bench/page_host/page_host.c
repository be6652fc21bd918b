/* Times whole A4 pages at 600 dpi through the ten exports, as a host would
 * drive them, on Linux against libinkband.so and on Windows against
 * inkband.dll: the same program, the same pages, so the two libraries can be
 * compared in one run (scripts/windows-bench.sh). Plain C with no library
 * beyond the module, so the mingw build needs nothing else.
 *
 * The pages are generated here in integer arithmetic only (no libm), so that
 * both builds see the same bytes; each page's stream is hashed once, untimed,
 * and the hash printed, so the two libraries' streams can be compared too.
 *
 *   inkband_page_host [REPETITIONS [LAYOUT/PAGE ...]]   e.g. 15 L3/photo L10/photo
 *
 * One line per page:
 *   page L3/photo ms 11.62 min 11.40 repetitions 15 sent 16151234 stream 0123456789abcdef
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

#include "output_api.h"

enum { kWidth = 4960, kRows = 7016, kResolution = 600, kPhotoMargin = 150, kMaxPlanes = 5 };

typedef struct Plane {
    int pixelShift; /* 1, 2, 3: 4, 2, 1 bits per pixel */
    int levels;     /* the levels a host dithers it to */
} Plane;

/* The modes of the module's page benchmark (bench/bench_layouts.cpp), with
 * the input planes the module asks for in each. */
typedef struct Layout {
    const char* name;
    int quality, media, inkModeA;
    int planeCount, blackPlane;
    Plane planes[kMaxPlanes];
} Layout;

static const Layout kLayouts[] = {
    {"L3", 10, 0, 0, 4, 3, {{2, 3}, {2, 3}, {3, 2}, {3, 2}}},
    {"L8", 10, 15, 0, 5, 3, {{1, 16}, {1, 16}, {2, 4}, {2, 4}, {1, 16}}},
    {"L10", 10, 42, 1, 5, 3, {{1, 5}, {1, 5}, {1, 5}, {1, 5}, {1, 10}}},
};
static const char* const kPageKinds[] = {"photo", "noise"};

static int32_t LineBytes(const Plane* plane) { return ((kWidth - 1) >> plane->pixelShift) + 1; }

static double Now(void) {
#if defined(_WIN32)
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return (double)count.QuadPart / (double)frequency.QuadPart;
#else
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
#endif
}

/* sin(2 pi phase / 65536) in units of 1/4096, as a parabola per half period:
 * smooth enough for a picture, and the same on every platform. */
static int32_t Wave(uint32_t phase) {
    const int64_t x = phase & 0x7FFF;
    const int32_t half = (int32_t)((x * (32768 - x)) >> 16);
    return (phase & 0x8000) ? -half : half;
}

static uint32_t Hash(uint32_t x, uint32_t y, uint32_t p) {
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ (p + 1) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

/* The phase of `cycles` periods (in tenths) across `span`, at `at`. */
static uint32_t Phase(int32_t at, int32_t span, int32_t cyclesTenths, uint32_t offset) {
    return (uint32_t)((int64_t)at * 65536 * cyclesTenths / 10 / span) + offset;
}

/* Coverage of pixel (x, y) in units of 1/4096: broad shapes, diagonal
 * ripples, fine texture and grain; the black plane inks the dark tones only. */
static int32_t Tone(int32_t x, int32_t y, int plane, int black) {
    const uint32_t phase = (uint32_t)(13763 * plane);
    const int32_t broad = Wave(Phase(x, kWidth, 13, phase)) * Wave(Phase(y, kRows, 9, phase * 8 / 10 + 16384)) >> 12;
    const int32_t ripple = (Wave(Phase(x, kWidth, 70, phase * 14 / 10)) * Wave(Phase(y, kRows, 50, 16384)) +
                            Wave(Phase(x, kWidth, 70, phase * 14 / 10 + 16384)) * Wave(Phase(y, kRows, 50, 0))) >> 12;
    const int32_t fine = Wave(Phase(x, kWidth, 310, phase * 23 / 10)) * Wave(Phase(y, kRows, 230, 0)) >> 12;
    const int32_t grain = (int32_t)(Hash((uint32_t)x, (uint32_t)y, (uint32_t)plane) >> 20) - 2048;
    int32_t t = 1843 + (1638 * broad >> 12) + (492 * ripple >> 12) + (246 * fine >> 12) + (246 * grain >> 12);
    if (black) t = (t - 2253) * 2;
    return t < 0 ? 0 : t > 4096 ? 4096 : t;
}

static void PutLevel(uint8_t* line, const Plane* plane, int32_t x, int level) {
    const int bits = 8 >> plane->pixelShift;
    const int32_t mask = (1 << plane->pixelShift) - 1;
    line[x >> plane->pixelShift] |= (uint8_t)(level << (8 - bits * ((x & mask) + 1)));
}

/* Floyd-Steinberg error diffusion of the tone to the plane's levels. */
static void DitherPhoto(uint8_t* bytes, const Plane* plane, int index, int black) {
    const int top = plane->levels - 1;
    int32_t* error = calloc(kWidth + 2, sizeof *error);
    int32_t* next = calloc(kWidth + 2, sizeof *next);
    int32_t y, x;
    if (error == NULL || next == NULL) {
        fprintf(stderr, "out of memory\n");
        exit(1);
    }
    for (y = kPhotoMargin; y < kRows - kPhotoMargin; ++y) {
        uint8_t* line = bytes + (size_t)y * (size_t)LineBytes(plane);
        int32_t* swap;
        memset(next, 0, (kWidth + 2) * sizeof *next);
        for (x = kPhotoMargin; x < kWidth - kPhotoMargin; ++x) {
            const int32_t wanted = Tone(x, y, index, black) * top / 16 + error[x + 1];
            int32_t level = (wanted + 128) / 256;
            int32_t rest;
            level = level < 0 ? 0 : level > top ? top : level;
            rest = wanted - level * 256;
            error[x + 2] += rest * 7 / 16;
            next[x] += rest * 3 / 16;
            next[x + 1] += rest * 5 / 16;
            next[x + 2] += rest / 16;
            if (level != 0) PutLevel(line, plane, x, (int)level);
        }
        swap = error;
        error = next;
        next = swap;
    }
    free(error);
    free(next);
}

static uint64_t NextRandom(uint64_t* state) {
    *state ^= *state << 13;
    *state ^= *state >> 7;
    *state ^= *state << 17;
    return *state;
}

/* Random levels on every pixel of every row. */
static void WriteNoise(uint8_t* bytes, const Plane* plane, int index) {
    uint64_t state = 0x5EED0000u + (uint64_t)index;
    const int32_t lineBytes = LineBytes(plane);
    int32_t y, x;
    for (y = 0; y < kRows; ++y) {
        uint8_t* line = bytes + (size_t)y * (size_t)lineBytes;
        for (x = 0; x < kWidth; ++x) PutLevel(line, plane, x, (int)(NextRandom(&state) >> 33) % plane->levels);
    }
}

typedef struct Page {
    const Layout* layout;
    uint8_t* pristine[kMaxPlanes];
    uint8_t* working[kMaxPlanes]; /* the module rewrites some rows in place */
} Page;

static void MakePage(Page* page, const Layout* layout, const char* kind) {
    int p;
    page->layout = layout;
    for (p = 0; p < layout->planeCount; ++p) {
        const size_t size = (size_t)LineBytes(&layout->planes[p]) * kRows;
        page->pristine[p] = calloc(size, 1);
        page->working[p] = malloc(size);
        if (page->pristine[p] == NULL || page->working[p] == NULL) {
            fprintf(stderr, "out of memory\n");
            exit(1);
        }
        if (strcmp(kind, "photo") == 0) {
            DitherPhoto(page->pristine[p], &layout->planes[p], p, p == layout->blackPlane);
        } else {
            WriteNoise(page->pristine[p], &layout->planes[p], p);
        }
    }
}

static void RefreshPage(Page* page) {
    int p;
    for (p = 0; p < page->layout->planeCount; ++p) {
        memcpy(page->working[p], page->pristine[p], (size_t)LineBytes(&page->layout->planes[p]) * kRows);
    }
}

static void FreePage(Page* page) {
    int p;
    for (p = 0; p < page->layout->planeCount; ++p) {
        free(page->pristine[p]);
        free(page->working[p]);
    }
}

static void Put16(unsigned char* block, int offset, int value) {
    block[offset] = (unsigned char)(value & 0xFF);
    block[offset + 1] = (unsigned char)((value >> 8) & 0xFF);
}

static void Check(const char* call, int result) {
    if (result == OUTPUT_OK) return;
    fprintf(stderr, "%s returned %d\n", call, result);
    exit(1);
}

/* Sends a list: adds its lengths to *sent and, when hash is not null, its
 * bytes to the FNV-1a hash of the stream. */
static void Send(const OutputList* list, uint64_t* sent, uint64_t* hash) {
    int i;
    for (i = 0; i < list->count; ++i) {
        const OutputSegment* segment = &list->entries[i];
        *sent += segment->length;
        if (hash != NULL) {
            unsigned j;
            for (j = 0; j < segment->length; ++j) *hash = (*hash ^ segment->data[j]) * 0x100000001B3u;
        }
    }
}

/* One job of one page, every row at full width; the bytes sent. */
static uint64_t RunPage(Page* page, uint64_t* hash) {
    const Layout* layout = page->layout;
    unsigned char setup[OUTPUT_SETUP_SIZE];
    OutputContext* job = NULL;
    OutputList* list = NULL;
    RasterLine line;
    uint64_t sent = 0;
    int32_t row;
    int p;
    memset(setup, 0, sizeof setup);
    Put16(setup, OUTPUT_SETUP_QUALITY_CODE, layout->quality);
    Put16(setup, OUTPUT_SETUP_MEDIA_CODE, layout->media);
    Put16(setup, OUTPUT_SETUP_INK_MODE_A, layout->inkModeA);
    Put16(setup, OUTPUT_SETUP_RESOLUTION, kResolution);
    Put16(setup, OUTPUT_SETUP_LINE_WIDTH, kWidth);
    memset(&line, 0, sizeof line);
    if (OutputOpen(&job) != OUTPUT_OPEN_OK) Check("OutputOpen", -1);
    Check("OutputInitTwo", OutputInitTwo(&job, setup, OUTPUT_SETUP_SIZE));
    Check("OutputInitPart", OutputInitPart(&job, setup));
    for (row = 0; row < kRows; ++row) {
        line.row = row;
        for (p = 0; p < layout->planeCount; ++p) {
            PlaneLine* planeLine = &line.planeLines[p];
            planeLine->data = page->working[p] + (size_t)row * (size_t)LineBytes(&layout->planes[p]);
            planeLine->right = kWidth;
            planeLine->left = 0;
            planeLine->trim = 0;
        }
        Check("OutputProduceTwo", OutputProduceTwo(&job, &line, &list));
        Send(list, &sent, hash);
        Check("OutputComplete", OutputComplete(&job));
    }
    Check("OutputFlush", OutputFlush(&job, &list));
    Send(list, &sent, hash);
    Check("OutputComplete", OutputComplete(&job));
    OutputClose(&job);
    return sent;
}

static int CompareTimes(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static void TimePage(const Layout* layout, const char* kind, int repetitions) {
    Page page;
    double* times = malloc(sizeof(double) * (size_t)repetitions);
    uint64_t hash = 0xCBF29CE484222325u, sent, again;
    int r;
    if (times == NULL) exit(1);
    MakePage(&page, layout, kind);
    /* Untimed: the stream's hash, and a second page that warms the caches. */
    RefreshPage(&page);
    sent = RunPage(&page, &hash);
    for (r = 0; r < repetitions; ++r) {
        double start;
        RefreshPage(&page);
        start = Now();
        again = RunPage(&page, NULL);
        times[r] = Now() - start;
        if (again != sent) {
            fprintf(stderr, "%s/%s: a repetition sent %llu bytes, the first %llu\n", layout->name, kind,
                    (unsigned long long)again, (unsigned long long)sent);
            exit(1);
        }
    }
    qsort(times, (size_t)repetitions, sizeof *times, CompareTimes);
    printf("page %s/%s ms %.2f min %.2f repetitions %d sent %llu stream %016llx\n", layout->name, kind,
           1e3 * times[repetitions / 2], 1e3 * times[0], repetitions, (unsigned long long)sent,
           (unsigned long long)hash);
    fflush(stdout);
    FreePage(&page);
    free(times);
}

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? atoi(argv[1]) : 15;
    size_t l, k;
    int a, timed = 0;
    if (repetitions < 1 || repetitions > 1000) {
        fprintf(stderr, "usage: %s [REPETITIONS (1-1000) [LAYOUT/PAGE ...]]\n", argv[0]);
        return 2;
    }
    for (l = 0; l < sizeof kLayouts / sizeof kLayouts[0]; ++l) {
        for (k = 0; k < sizeof kPageKinds / sizeof kPageKinds[0]; ++k) {
            char name[32];
            int wanted = argc <= 2;
            snprintf(name, sizeof name, "%s/%s", kLayouts[l].name, kPageKinds[k]);
            for (a = 2; a < argc; ++a) wanted = wanted || strcmp(argv[a], name) == 0;
            if (!wanted) continue;
            TimePage(&kLayouts[l], kPageKinds[k], repetitions);
            ++timed;
        }
    }
    if (timed == 0) {
        fprintf(stderr, "no page matches; pages are L3, L8, L10 with photo or noise, e.g. L8/photo\n");
        return 2;
    }
    return 0;
}
