/*
 * Builds a GoldenVector from the text of a vector file, one line at a time. ReadGoldenVector
 * numbers the lines and feeds them to a Reader, which cuts each into tokens and picks a handler by
 * the first one. Setup blocks must come before the first call; after that current_ is the call
 * that result, plane, segment, more and state lines fill in. A call is checked as a whole only
 * when the next call starts or Finish runs. The first error ends the reading and comes back as
 * text with the file name and line number.
 */
#include "support/golden_vector_file.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

#include "support/hex_bytes.h"

namespace inkband::testing {

namespace {

struct SetupField {
    const char* name;
    int offset;
};

// Names usable in a setup line and the offset at which each 16-bit value is written. A field the
// line leaves out stays zero, because a SetupBlock starts zeroed.
constexpr SetupField kSetupFields[] = {
    {"quality", OUTPUT_SETUP_QUALITY_CODE}, {"media", OUTPUT_SETUP_MEDIA_CODE},
    {"inkA", OUTPUT_SETUP_INK_MODE_A},      {"inkB", OUTPUT_SETUP_INK_MODE_B},
    {"inkC", OUTPUT_SETUP_INK_MODE_C},      {"resolution", OUTPUT_SETUP_RESOLUTION},
    {"lineWidth", OUTPUT_SETUP_LINE_WIDTH}, {"variant", OUTPUT_SETUP_VARIANT_FLAG},
};

struct CallName {
    const char* name;
    VectorCallKind kind;
};

// A line whose first token equals one of these names, case included, opens a new call.
constexpr CallName kCallNames[] = {
    {"OutputInitTwo", VectorCallKind::InitTwo},     {"OutputInitPart", VectorCallKind::InitPart},
    {"OutputProduce", VectorCallKind::Produce},     {"OutputProduceTwo", VectorCallKind::ProduceTwo},
    {"OutputComplete", VectorCallKind::Complete},   {"OutputFlush", VectorCallKind::Flush},
    {"OutputFormFeed", VectorCallKind::FormFeed},
};

// Where the next `more` line appends: the data of a plane or a segment of the
// call being read.
struct HexTarget {
    enum class Kind { None, PlaneData, Segment } kind = Kind::None;
    // An index into the planes or segments of the current call, depending on kind. Unlike a
    // pointer it stays good when that vector grows.
    std::size_t index = 0;
};

// Everything from the first '#' on is dropped, even right after a token: "1B#note" gives "1B".
// Without a '#', find returns npos and substr keeps the whole line. Blank and comment lines give
// no tokens.
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream stream(line.substr(0, line.find('#')));
    std::string token;
    while (stream >> token) tokens.push_back(token);
    return tokens;
}

// Accepts two hex digits, alone or followed by '*' and a decimal count: "80" and "00*12" pass,
// "8", "00*" and "00*012" do not. HexBytes aborts the program on a bad token, so tokens are
// screened here first to turn a typo into a reported error.
bool IsHexToken(const std::string& token) {
    if (token.size() < 2 || !std::isxdigit(static_cast<unsigned char>(token[0])) ||
        !std::isxdigit(static_cast<unsigned char>(token[1]))) {
        return false;
    }
    if (token.size() == 2) return true;
    // Refusing a leading zero also rules out a count of 0, on which HexBytes would abort.
    if (token[2] != '*' || token.size() == 3 || token[3] == '0') return false;
    for (std::size_t i = 3; i < token.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(token[i]))) return false;
    }
    return true;
}

// Holds the state carried from line to line: the vector built so far, the open call and the place
// where more bytes go. A method that returns false has put its message in error_, and the reading
// stops there.
class Reader {
public:
    explicit Reader(std::string fileName) : fileName_(std::move(fileName)) {}

    // Setup and call names are tried first because they are the only lines allowed while no call
    // is open. The handlers below the current_ test can therefore use current_ without checking
    // it.
    bool ReadLine(int number, const std::string& text) {
        lineNumber_ = number;
        const std::vector<std::string> tokens = Tokens(text);
        if (tokens.empty()) return true;
        const std::string& keyword = tokens[0];
        if (keyword == "setup") return ReadSetup(tokens);
        for (const CallName& call : kCallNames) {
            if (keyword == call.name) return StartCall(call.kind, tokens);
        }
        if (current_ == nullptr) return Fail("\"" + keyword + "\" before the first call");
        if (keyword == "plane") return ReadPlane(tokens);
        if (keyword == "result") return ReadResult(tokens);
        if (keyword == "segment") return ReadSegment(tokens);
        if (keyword == "more") return ReadMore(tokens);
        if (keyword == "state") return ReadState(tokens);
        return Fail("unknown keyword \"" + keyword + "\"");
    }

    // Must run after the last line: no further call follows to trigger the check of the last one.
    bool Finish() { return FinishCall(); }

    GoldenVector& vector() { return vector_; }
    const std::string& error() const { return error_; }

private:
    // Returns false so that a handler can report and leave in one statement.
    bool Fail(const std::string& what) {
        error_ = fileName_ + ":" + std::to_string(lineNumber_) + ": " + what;
        return false;
    }

    // The whole text must be the number: from_chars skips no spaces and takes no '+', so "12x",
    // "+5" and an empty value all fail, as does a number too large for 64 bits. The value is
    // already written when the range test fails, so callers may use it only after true.
    bool ParseInteger(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& value) {
        const char* end = text.data() + text.size();
        const auto [stop, problem] = std::from_chars(text.data(), end, value);
        if (problem != std::errc() || stop != end) return Fail("\"" + text + "\" is not an integer");
        if (value < low || value > high) return Fail(text + " lies outside " + std::to_string(low) + " to " + std::to_string(high));
        return true;
    }

    // Splits "name=value" with an integer value.
    bool ParseField(const std::string& token, std::int64_t low, std::int64_t high, std::string& name,
                    std::int64_t& value) {
        const std::size_t equals = token.find('=');
        // An empty name is refused here. With two signs the first one splits: "a=b=1" leaves
        // "b=1", which then fails as an integer.
        if (equals == std::string::npos || equals == 0) return Fail("expected name=value, got \"" + token + "\"");
        name = token.substr(0, equals);
        return ParseInteger(token.substr(equals + 1), low, high, value);
    }

    // Appends to `out` rather than replacing it, which lets ReadMore extend earlier bytes. Tokens
    // are checked before anything is converted, so a bad one leaves `out` untouched. The tokens
    // "1B" and "00*3" are joined to "1B 00*3 " and add four bytes. No tokens add nothing, so
    // callers check for at least one.
    bool ParseHex(const std::vector<std::string>& tokens, std::size_t from, Bytes& out) {
        std::string text;
        for (std::size_t i = from; i < tokens.size(); ++i) {
            if (!IsHexToken(tokens[i])) return Fail("bad hex token \"" + tokens[i] + "\"");
            text += tokens[i] + " ";
        }
        const Bytes bytes = inkband::test::HexBytes(text);
        out.insert(out.end(), bytes.begin(), bytes.end());
        return true;
    }

    bool ReadSetup(const std::vector<std::string>& tokens) {
        if (current_ != nullptr) return Fail("setup blocks come before the first call");
        if (tokens.size() < 2) return Fail("setup needs a name");
        if (vector_.setups.count(tokens[1]) != 0) return Fail("setup \"" + tokens[1] + "\" named twice");
        SetupBlock setup;
        for (std::size_t i = 2; i < tokens.size(); ++i) {
            std::string name;
            std::int64_t value = 0;
            // The limits match the 16-bit fields of the block, so the cast below cannot change a
            // value: lineWidth=40000 is refused instead of turning into -25536.
            if (!ParseField(tokens[i], std::numeric_limits<std::int16_t>::min(),
                            std::numeric_limits<std::int16_t>::max(), name, value)) {
                return false;
            }
            const SetupField* field = nullptr;
            for (const SetupField& known : kSetupFields) {
                if (name == known.name) field = &known;
            }
            if (field == nullptr) return Fail("unknown setup field \"" + name + "\"");
            setup.Set(field->offset, static_cast<std::int16_t>(value));
        }
        // Stored only after every field has parsed, so a failed line leaves no half-filled block
        // behind.
        vector_.setups.emplace(tokens[1], setup);
        return true;
    }

    // Closes the call before it, then opens a new one and reads the arguments on the call's own
    // line.
    bool StartCall(VectorCallKind kind, const std::vector<std::string>& tokens) {
        // Has to come before the new call is added, since it checks the old one through current_
        // and hasResult_.
        if (!FinishCall()) return false;
        vector_.calls.emplace_back();
        // Adding a call may move the earlier ones in memory, so the pointer is taken anew each
        // time.
        current_ = &vector_.calls.back();
        current_->line = lineNumber_;
        current_->kind = kind;
        // Both belong to one call. Left as they were, the result line of the last call would count
        // for this one, and a more line could index planes or segments this call does not have.
        hasResult_ = false;
        target_ = HexTarget{};
        switch (kind) {
            case VectorCallKind::InitTwo:
            case VectorCallKind::InitPart: {
                if (tokens.size() < 2) return Fail(tokens[0] + " needs the name of a setup block");
                // Setup blocks cannot follow a call, so a name that is unknown here cannot be
                // defined later either.
                if (vector_.setups.count(tokens[1]) == 0) return Fail("no setup named \"" + tokens[1] + "\"");
                current_->setupName = tokens[1];
                for (std::size_t i = 2; i < tokens.size(); ++i) {
                    std::string name;
                    std::int64_t value = 0;
                    if (!ParseField(tokens[i], 0, 65535, name, value)) return false;
                    // Only OutputInitTwo takes an argument besides the setup name. Without size=N
                    // the call keeps OUTPUT_SETUP_SIZE.
                    if (kind != VectorCallKind::InitTwo || name != "size") return Fail("unknown argument \"" + name + "\"");
                    current_->size = static_cast<std::uint16_t>(value);
                }
                return true;
            }
            case VectorCallKind::ProduceTwo:
            case VectorCallKind::FormFeed: {
                // Both calls need exactly one number, "row=12" or "feedTo=40", and both keep it in
                // the row field.
                const std::string wanted = kind == VectorCallKind::ProduceTwo ? "row" : "feedTo";
                std::string name;
                std::int64_t value = 0;
                if (tokens.size() != 2) return Fail(tokens[0] + " takes " + wanted + "=N");
                if (!ParseField(tokens[1], std::numeric_limits<std::int32_t>::min(),
                                std::numeric_limits<std::int32_t>::max(), name, value)) {
                    return false;
                }
                if (name != wanted) return Fail(tokens[0] + " takes " + wanted + "=N");
                current_->row = static_cast<std::int32_t>(value);
                return true;
            }
            default:
                if (tokens.size() != 1) return Fail(tokens[0] + " takes no arguments");
                return true;
        }
    }

    // Holds the checks that need the complete call, since result and segment lines may come in
    // either order. With no call open there is nothing to check and it succeeds.
    bool FinishCall() {
        if (current_ == nullptr) return true;
        const int line = lineNumber_;
        lineNumber_ = current_->line;
        bool good = true;
        if (!hasResult_) {
            good = Fail("the call has no result line");
        } else if (!current_->segments.empty() && current_->result != OUTPUT_OK) {
            good = Fail("a refused call hands back no segments");
        }
        lineNumber_ = line;
        return good;
    }

    // Reads an index, optional fields in any order, then null or data with its bytes. "plane 3
    // right=64 data FF 00*6 0F" gives plane 3 a right edge of 64 and eight bytes.
    bool ReadPlane(const std::vector<std::string>& tokens) {
        if (current_->kind != VectorCallKind::ProduceTwo) return Fail("plane lines belong to OutputProduceTwo");
        if (tokens.size() < 3) return Fail("plane needs an index and null or data");
        std::int64_t index = 0;
        if (!ParseInteger(tokens[1], 0, OUTPUT_MAX_PLANES - 1, index)) return false;
        for (const VectorPlane& plane : current_->planes) {
            if (plane.index == index) return Fail("plane " + tokens[1] + " given twice");
        }
        VectorPlane plane;
        plane.index = static_cast<int>(index);
        std::size_t i = 2;
        // Stops at the first null or data; whatever follows data is read as hex, so fields must
        // stand before it.
        for (; i < tokens.size() && tokens[i] != "null" && tokens[i] != "data"; ++i) {
            std::string name;
            std::int64_t value = 0;
            if (!ParseField(tokens[i], std::numeric_limits<std::int16_t>::min(),
                            std::numeric_limits<std::int16_t>::max(), name, value)) {
                return false;
            }
            const auto field = static_cast<std::int16_t>(value);
            if (name == "right") {
                plane.right = field;
            } else if (name == "left") {
                plane.left = field;
            } else if (name == "trim") {
                plane.trim = field;
            } else {
                return Fail("unknown plane field \"" + name + "\"");
            }
        }
        if (i == tokens.size()) return Fail("plane needs null or data");
        if (tokens[i] == "null") {
            if (i + 1 != tokens.size()) return Fail("nothing may follow null");
            plane.null = true;
        } else {
            if (i + 1 == tokens.size()) return Fail("data needs at least one byte");
            if (!ParseHex(tokens, i + 1, plane.data)) return false;
        }
        // Read before the plane is moved into the call.
        const bool hasData = !plane.null;
        current_->planes.push_back(std::move(plane));
        // A null plane clears the target, so a more line after it is refused instead of extending
        // the plane before it.
        target_ = hasData ? HexTarget{HexTarget::Kind::PlaneData, current_->planes.size() - 1} : HexTarget{};
        return true;
    }

    bool ReadResult(const std::vector<std::string>& tokens) {
        // A separate flag is needed because the result field starts at 0, which a result line may
        // also give.
        if (hasResult_) return Fail("the call has two result lines");
        if (tokens.size() != 2) return Fail("result takes one code");
        std::int64_t code = 0;
        if (!ParseInteger(tokens[1], std::numeric_limits<std::int16_t>::min(),
                          std::numeric_limits<std::int16_t>::max(), code)) {
            return false;
        }
        current_->result = static_cast<std::int16_t>(code);
        hasResult_ = true;
        return true;
    }

    // Each segment line opens a new segment, so the borders between segments are part of what is
    // expected. "segment AA" and "more BB" make one segment of two bytes; two segment lines make
    // two segments.
    bool ReadSegment(const std::vector<std::string>& tokens) {
        if (!HandsBackSegments(current_->kind)) return Fail("this call hands back no segments");
        if (tokens.size() < 2) return Fail("a segment holds at least one byte");
        Bytes bytes;
        if (!ParseHex(tokens, 1, bytes)) return false;
        current_->segments.push_back(std::move(bytes));
        target_ = HexTarget{HexTarget::Kind::Segment, current_->segments.size() - 1};
        return true;
    }

    // The target is left in place, so several more lines may follow each other, also with a result
    // or state line in between.
    bool ReadMore(const std::vector<std::string>& tokens) {
        if (tokens.size() < 2) return Fail("more needs bytes");
        switch (target_.kind) {
            case HexTarget::Kind::PlaneData: return ParseHex(tokens, 1, current_->planes[target_.index].data);
            case HexTarget::Kind::Segment: return ParseHex(tokens, 1, current_->segments[target_.index]);
            default: return Fail("more must follow a plane's data or a segment");
        }
    }

    // Keeps the pairs in the order given, over as many state lines as the call has. The names are
    // not checked here.
    bool ReadState(const std::vector<std::string>& tokens) {
        if (tokens.size() < 2) return Fail("state needs name=value");
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            std::string name;
            std::int64_t value = 0;
            if (!ParseField(tokens[i], std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max(), name, value)) {
                return false;
            }
            current_->state.emplace_back(name, value);
        }
        return true;
    }

    std::string fileName_;
    int lineNumber_ = 0;
    GoldenVector vector_;
    VectorCall* current_ = nullptr;  // points into vector_.calls, which grows only in StartCall
    bool hasResult_ = false;
    HexTarget target_;
    std::string error_;
};

}  // namespace

bool HandsBackSegments(VectorCallKind kind) {
    return kind == VectorCallKind::ProduceTwo || kind == VectorCallKind::Flush || kind == VectorCallKind::FormFeed;
}

std::optional<GoldenVector> ReadGoldenVector(const std::filesystem::path& path, std::string& error) {
    // Binary mode delivers the bytes unchanged on every platform; the loop below removes the '\r'
    // of CRLF line ends itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path.string() + ": cannot be opened";
        return std::nullopt;
    }
    Reader reader(path.filename().string());
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();  // checked out with CRLF line ends
        if (!reader.ReadLine(number, line)) {
            error = reader.error();
            return std::nullopt;
        }
    }
    if (!reader.Finish()) {
        error = reader.error();
        return std::nullopt;
    }
    // A file with nothing but comments and setups is an error, so that it cannot pass for a vector
    // with nothing to compare.
    if (reader.vector().calls.empty()) {
        error = path.filename().string() + ": holds no call";
        return std::nullopt;
    }
    // vector() returns a reference to a member, which would be copied without the move. The reader
    // is not used again.
    return std::move(reader.vector());
}

}  // namespace inkband::testing
