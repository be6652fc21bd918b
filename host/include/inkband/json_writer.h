// Writes JSON text for scripts, indented two spaces a level. Strings are
// escaped as JSON requires; bytes that are not UTF-8 (a file name in another
// encoding) become U+FFFD, so that the text stays valid JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace inkband::host {

class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The next member's name; the value follows with one of the calls below
    // or with BeginObject / BeginArray.
    void Key(std::string_view name);

    void String(std::string_view text);
    void Integer(long long value);
    void Number(double value);  // null when not finite
    void Bool(bool value);
    void Null();

    // A member: Key(name), then the value.
    void StringMember(std::string_view name, std::string_view text);
    void IntegerMember(std::string_view name, long long value);
    void NumberMember(std::string_view name, double value);
    void BoolMember(std::string_view name, bool value);

    // The text, with a final newline, once every object and array is closed.
    std::string Text() const { return out_ + "\n"; }

private:
    void BeforeValue();
    void Close(char bracket);
    void NewLine();

    std::string out_;
    std::vector<bool> empty_;  // per open object or array: nothing in it yet
    bool afterKey_ = false;
};

// `text` as a JSON string, quotes included.
std::string JsonQuoted(std::string_view text);

}  // namespace inkband::host
