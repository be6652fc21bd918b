/*
 * Builds indented JSON text by appending to one string. A stack with one flag per open container
 * records whether it is still empty, which decides commas, line breaks and indentation; a second
 * flag marks that a key has just been written. Every value and key passes through the same
 * preparation step before adding its text, and strings are escaped and checked as UTF-8 on the
 * way. Begin and end calls have to be balanced by the caller.
 */
#include "inkband/json_writer.h"

#include <cmath>
#include <cstdio>

namespace inkband::host {
namespace {

// The length of the UTF-8 sequence at `text[i]`, 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned lead = byte(i);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 followed by less than A0 would encode a code point below U+0800, which fits in two
        // bytes; ED followed by more than 9F would reach the surrogates from U+D800.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first so that a sequence cut off by the end of the text is never read
    // past it.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

std::string JsonQuoted(std::string_view text) {
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8Length(text, i);
            // Only one byte is skipped, so a good character after a broken sequence survives: E2
            // 82 41 becomes two replacement characters and then A.
            if (length == 0) {
                quoted += "\\ufffd";
                ++i;
            } else {
                quoted.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (c) {
            case '"': quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            case '\t': quoted += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    quoted += escaped;
                } else {
                    quoted += static_cast<char>(c);
                }
        }
        ++i;
    }
    return quoted + "\"";
}

void JsonWriter::NewLine() {
    out_ += '\n';
    out_.append(empty_.size() * 2, ' ');
}

// Writes the separator due before a key or value. A value after its key stays on the key's line;
// at the top level nothing is added; otherwise a comma follows any earlier sibling and a new line
// begins.
void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (empty_.empty()) return;
    if (!empty_.back()) out_ += ',';
    empty_.back() = false;
    NewLine();
}

void JsonWriter::BeginObject() {
    BeforeValue();
    out_ += '{';
    empty_.push_back(true);
}

void JsonWriter::BeginArray() {
    BeforeValue();
    out_ += '[';
    empty_.push_back(true);
}

// The flag is popped before the new line, so the bracket lines up with the line that opened the
// container. An empty container stays on one line, as {} or [].
void JsonWriter::Close(char bracket) {
    const bool wasEmpty = empty_.back();
    empty_.pop_back();
    if (!wasEmpty) NewLine();
    out_ += bracket;
}

void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Key(std::string_view name) {
    BeforeValue();
    out_ += JsonQuoted(name) + ": ";
    afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
    BeforeValue();
    out_ += JsonQuoted(text);
}

void JsonWriter::Integer(long long value) {
    BeforeValue();
    out_ += std::to_string(value);
}

void JsonWriter::Number(double value) {
    BeforeValue();
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) {
        out_ += "null";
        return;
    }
    char text[32];
    // Keeps ten significant digits, so 0.1 + 0.2 is written as 0.3; digits beyond that are lost.
    std::snprintf(text, sizeof text, "%.10g", value);
    out_ += text;
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
}

void JsonWriter::StringMember(std::string_view name, std::string_view text) {
    Key(name);
    String(text);
}

void JsonWriter::IntegerMember(std::string_view name, long long value) {
    Key(name);
    Integer(value);
}

void JsonWriter::NumberMember(std::string_view name, double value) {
    Key(name);
    Number(value);
}

void JsonWriter::BoolMember(std::string_view name, bool value) {
    Key(name);
    Bool(value);
}

}  // namespace inkband::host
