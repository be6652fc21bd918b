// The bench's PDF rows: multi-page text documents printed onto A4 at 600 dpi
// next to poppler's own `pdftoppm -r 600` of the same pages, in the same
// interleaved rounds.
#pragma once

#include <string>

namespace inkband::host::bench {

// A deterministic text document of `pages` A4 pages: headings and
// paragraphs of words in the standard Helvetica and Times fonts, which
// poppler draws with the system's substitutes (fonts-dejavu-core).
void WriteTextPdf(const std::string& path, int pages);

// Times `inkband print` (default threads and --threads 1; the baseline
// program too when given) of the generated document, and of `extraPdf` when
// given, against pdftoppm, and prints the table, peak memories and the
// targets. Returns false when the streams of the two thread counts differ.
bool RunPdfBench(const std::string& inkband, const std::string& work, int repetitions, const std::string& baseline,
                 const std::string& extraPdf);

}  // namespace inkband::host::bench
