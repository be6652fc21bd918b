/*
 * Builds a PDF in memory as text, in two stages. MakePdf turns pages into numbered object bodies,
 * and AssemblePdf wraps each body as an object, records its byte offset and appends the
 * cross-reference table and trailer. References are written before their targets exist, so the
 * numbering has to match the order in which objects are pushed.
 */
#include "write_pdf.h"

#include <sstream>

namespace inkband::host::testing {

std::string MakePdf(const std::vector<PdfPage>& pages, bool locked) {
    std::vector<std::string> objects;  // object i + 1
    std::string kids;
    // Page i is object 3 + 2i and its content 4 + 2i, after the catalog and the page tree: two
    // pages are objects 3 and 5, with contents 4 and 6.
    for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const PdfPage& page = pages[i];
        std::ostringstream dictionary;
        dictionary << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << page.width << ' ' << page.height
                   << "] /Rotate " << page.rotate << " /Contents " << 4 + 2 * i << " 0 R >>";
        objects.push_back(dictionary.str());
        objects.push_back("<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n" + page.content +
                          "\nendstream");
    }
    std::string trailerExtra;
    if (locked) {
        objects.push_back("<< /Filter /Standard /V 1 /R 2 /P -4 /O <" + std::string(64, 'A') + "> /U <" +
                          std::string(64, '5') + "> >>");
        // The encryption dictionary was pushed last, so the object count is its number: 7 for two
        // pages.
        trailerExtra = " /Encrypt " + std::to_string(objects.size()) + " 0 R /ID [<0123456789ABCDEF> <0123456789ABCDEF>]";
    }
    return AssemblePdf(objects, trailerExtra);
}

std::string AssemblePdf(const std::vector<std::string>& objects, const std::string& trailerExtra) {
    std::string file = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number; the first is
        // 9, the length of the header line.
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = file.size();
    file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        std::string number = std::to_string(offset);
        // Each entry must be exactly 20 bytes, hence the zero padding and the space before the
        // newline: offset 9 gives 0000000009 00000 n.
        file += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" + trailerExtra +
            " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return file;
}

}  // namespace inkband::host::testing
