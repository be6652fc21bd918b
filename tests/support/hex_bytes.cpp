/*
 * Converts hex-dump text into bytes for tests. HexBytes walks over the tokens between white space
 * and appends one byte or a run of equal bytes for each; a token it cannot read goes to Malformed,
 * which prints it and ends the program, so callers have no error to check.
 */
#include "support/hex_bytes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace inkband::test {

namespace {

[[noreturn]] void Malformed(std::string_view text, std::string_view token) {
    // A string_view need not end in a null character, so the lengths are passed along.
    std::fprintf(stderr, "HexBytes: bad token \"%.*s\" in \"%.*s\"\n",
                 static_cast<int>(token.size()), token.data(), static_cast<int>(text.size()),
                 text.data());
    std::abort();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::vector<std::uint8_t> HexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    while (position < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[position]))) {
            ++position;
            continue;
        }
        std::size_t end = position;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        const std::string_view token = text.substr(position, end - position);
        position = end;

        if (token.size() < 2) Malformed(text, token);
        const int high = HexDigit(token[0]);
        const int low = HexDigit(token[1]);
        if (high < 0 || low < 0) Malformed(text, token);
        std::size_t copies = 1;
        if (token.size() > 2) {
            if (token[2] != '*' || token.size() == 3) Malformed(text, token);
            // strtoul needs a terminated string, hence the copy.
            const std::string count(token.substr(3));
            char* parsed = nullptr;
            copies = std::strtoul(count.c_str(), &parsed, 10);
            if (*parsed != '\0' || copies == 0) Malformed(text, token);
        }
        // "80*3 1B" gives 80 80 80 1B; empty text gives no bytes.
        bytes.insert(bytes.end(), copies, static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

}  // namespace inkband::test
