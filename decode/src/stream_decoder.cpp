/*
 * Walks a command stream once from front to back, collecting pages and statistics until the first
 * fault. Each step takes a form feed or reads one envelope, checks that the command may come at
 * this point, and hands it to the method for its letter. Those methods share the current page, the
 * plane list in force and the position within the band's group of raster blocks, which together
 * decide what may come next. Raster payloads go to the payload decoder, and the rows it returns
 * are filed under plane letter and absolute row number.
 */
#include "inkband/decode/stream_decoder.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "inkband/decode/raster_payload_decoder.h"

namespace inkband::decode {

namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kOpenParenthesis = 0x28;
constexpr std::uint8_t kFormFeed = 0x0C;
constexpr std::size_t kEnvelopeSize = 5;  // ESC ( letter length-lo length-hi

constexpr std::uint8_t kPageStart = 'I';
constexpr std::uint8_t kRowsPerBand = 'J';
constexpr std::uint8_t kPlaneList = 'L';
constexpr std::uint8_t kSkip = 'e';
constexpr std::uint8_t kRasterBlock = 'F';

constexpr std::uint16_t kLongestSkip = 0x7FFF;

// The parameters are a view into the stream, not a copy, so the stream's bytes must outlive the
// command.
struct Command {
    std::size_t offset = 0;
    std::uint8_t letter = 0;
    std::span<const std::uint8_t> parameters;
    std::size_t end = 0;  // offset just past the parameters
};

// Prints the low 8 bits only, as two digits.
std::string Hex(unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text += kDigits[(value >> 4) & 0xF];
    text += kDigits[value & 0xF];
    return text;
}

std::string LetterText(std::uint8_t letter) {
    // Space and control bytes fall outside this range and appear as hex, which keeps them visible
    // in messages.
    if (letter >= 0x21 && letter <= 0x7E) return std::string(1, static_cast<char>(letter));
    return Hex(letter);
}

bool IsKnownCommand(std::uint8_t letter) {
    return letter == kPageStart || letter == kRowsPerBand || letter == kPlaneList ||
           letter == kSkip || letter == kRasterBlock;
}

// Empty when the length suits the command, else why it does not.
std::string CheckEnvelopeLength(std::uint8_t letter, std::size_t length) {
    switch (letter) {
        case kPageStart:
        case kRowsPerBand:
            return length == 1 ? "" : "needs 1 parameter byte";
        case kSkip:
            return length == 2 ? "" : "needs 2 parameter bytes";
        case kPlaneList:
            return length >= 1 ? "" : "names no plane";
        // A raster block may have any length, 0 included, which stands for a plane without ink in
        // this band.
        default:
            return "";
    }
}

// Serves for a single parse, because Run moves the result out at the end.
class StreamParser {
public:
    explicit StreamParser(std::span<const std::uint8_t> stream) : stream_(stream) {
        result_.stats.streamBytes = stream.size();
    }

    StreamDecodeResult Run() {
        std::size_t position = 0;
        // A recorded fault ends the loop, so the position a failing step returns no longer
        // matters.
        while (position < stream_.size() && !result_.fault) {
            position = Step(position);
        }
        // A stream may end without a form feed, but not between the two header commands or in the
        // middle of a band's group.
        if (!result_.fault) CheckNothingOpen(stream_.size(), "the end of the stream");
        return std::move(result_);
    }

private:
    // Handles the command or byte at `position`; returns where the next starts.
    std::size_t Step(std::size_t position) {
        const std::uint8_t byte = stream_[position];
        if (byte == kFormFeed) {
            if (!CheckNothingOpen(position, "a form feed")) return position;
            ++result_.stats.formFeeds;
            // A form feed with no page open is counted and otherwise ignored.
            if (HasPage()) {
                CurrentPage().endedByFormFeed = true;
                ClosePage();
            }
            return position + 1;
        }
        if (byte != kEscape) {
            Fail(position, FaultKind::UnknownByte, "byte " + Hex(byte) + " between commands");
            return position;
        }
        const std::optional<Command> command = ReadCommand(position);
        if (!command) return position;
        // Tested before the group check and the dispatch, so the handlers for the other letters
        // can rely on the page's rows per band having been set.
        if (awaitingRowsPerBand_ && command->letter != kRowsPerBand) {
            Fail(position, FaultKind::BadPageHeader,
                 "ESC ( I is followed by ESC ( " + LetterText(command->letter) +
                     " instead of ESC ( J");
            return position;
        }
        // Only another raster block may follow while a group is open. The handlers for the other
        // commands can therefore assume that groupPosition_ is 0.
        if (command->letter != kRasterBlock && GroupOpen()) {
            FailIncompleteGroup(position, "ESC ( " + LetterText(command->letter));
            return position;
        }
        switch (command->letter) {
            case kPageStart: StartPage(*command); break;
            case kRowsPerBand: SetRowsPerBand(*command); break;
            case kPlaneList: TakePlaneList(*command); break;
            case kSkip: TakeSkip(*command); break;
            case kRasterBlock: TakeRasterBlock(*command); break;
            default: break;
        }
        return command->end;
    }

    std::optional<Command> ReadCommand(std::size_t position) {
        const std::size_t remaining = stream_.size() - position;
        // The bytes present are judged before the envelope's size, so a wrong byte near the end is
        // reported as an unknown command rather than a truncated one. The three bytes 1B 28 58
        // give UnknownCommand, while 1B 28 46 gives TruncatedCommand.
        if (remaining >= 2 && stream_[position + 1] != kOpenParenthesis) {
            Fail(position, FaultKind::UnknownCommand,
                 "ESC followed by " + Hex(stream_[position + 1]) + " instead of (");
            return std::nullopt;
        }
        if (remaining >= 3 && !IsKnownCommand(stream_[position + 2])) {
            Fail(position, FaultKind::UnknownCommand,
                 "unknown command ESC ( " + LetterText(stream_[position + 2]));
            return std::nullopt;
        }
        if (remaining < kEnvelopeSize) {
            Fail(position, FaultKind::TruncatedCommand,
                 "the stream ends inside a command envelope");
            return std::nullopt;
        }
        Command command;
        command.offset = position;
        command.letter = stream_[position + 2];
        // The length is sent low byte first: 2C 01 is 300.
        const std::size_t length =
            std::size_t{stream_[position + 3]} | (std::size_t{stream_[position + 4]} << 8);
        const std::string lengthProblem = CheckEnvelopeLength(command.letter, length);
        if (!lengthProblem.empty()) {
            Fail(position, FaultKind::BadEnvelopeLength,
                 "ESC ( " + LetterText(command.letter) + " with length " +
                     std::to_string(length) + ": " + lengthProblem);
            return std::nullopt;
        }
        // The envelope check above guarantees at least 5 bytes remaining, so this subtraction
        // cannot wrap.
        if (remaining - kEnvelopeSize < length) {
            Fail(position, FaultKind::TruncatedCommand,
                 "ESC ( " + LetterText(command.letter) + " announces " + std::to_string(length) +
                     " bytes, " + std::to_string(remaining - kEnvelopeSize) + " remain");
            return std::nullopt;
        }
        command.parameters = stream_.subspan(position + kEnvelopeSize, length);
        command.end = position + kEnvelopeSize + length;
        return command;
    }

    void StartPage(const Command& command) {
        // Checked before a page is added, so a bad parameter leaves the pages as they were.
        if (command.parameters[0] != 0x01) {
            Fail(command.offset, FaultKind::BadParameter,
                 "ESC ( I with parameter " + Hex(command.parameters[0]) + " instead of 01");
            return;
        }
        DecodedPage page;
        page.headerOffset = command.offset;
        // No form feed is needed before a new page; the earlier page then simply keeps
        // endedByFormFeed false.
        result_.pages.push_back(std::move(page));
        pageOpen_ = true;
        awaitingRowsPerBand_ = true;
        // A plane list does not carry over, so the new page must send its own before its first
        // raster block.
        planeList_.clear();
        groupPosition_ = 0;
        ++result_.stats.pages;
    }

    void SetRowsPerBand(const Command& command) {
        // The flag is set only after a page has been pushed, so CurrentPage is valid below.
        if (!awaitingRowsPerBand_) {
            Fail(command.offset, FaultKind::BadPageHeader, "ESC ( J without ESC ( I before it");
            return;
        }
        CurrentPage().rowsPerBand = command.parameters[0];
        awaitingRowsPerBand_ = false;
    }

    void TakePlaneList(const Command& command) {
        if (!CheckInPage(command, "plane list")) return;
        planeList_.assign(command.parameters.begin(), command.parameters.end());
        groupPosition_ = 0;
        DecodedPage& page = CurrentPage();
        page.planeLists.push_back(PlaneListRecord{command.offset, page.nextBand, planeList_});
        ++result_.stats.planeLists;
        CountPlaneListUse(planeList_);
    }

    void CountPlaneListUse(const std::vector<std::uint8_t>& letters) {
        auto& uses = result_.stats.planeListsByLetters;
        // Lists are equal only with the same letters in the same order. The linear search over a
        // vector keeps the lists in order of first use.
        const auto found = std::find_if(uses.begin(), uses.end(), [&](const PlaneListUse& use) {
            return use.letters == letters;
        });
        if (found != uses.end()) {
            ++found->count;
        } else {
            uses.push_back(PlaneListUse{letters, 1});
        }
    }

    void TakeSkip(const Command& command) {
        if (!CheckInPage(command, "skip")) return;
        // Unlike the envelope's length, the count is sent high byte first: 01 2C is 300.
        const auto count = static_cast<std::uint16_t>((command.parameters[0] << 8) |
                                                      command.parameters[1]);
        if (count == 0 || count > kLongestSkip) {
            Fail(command.offset, FaultKind::SkipCountOutOfRange,
                 "skip of " + std::to_string(count) + " bands; 1 to 32767 allowed");
            return;
        }
        DecodedPage& page = CurrentPage();
        // Skipped bands store no rows; only the counter moves, which shifts the row numbers of the
        // bands after them.
        page.nextBand += count;
        page.skips.push_back(count);
        ++result_.stats.skipCommands;
        result_.stats.bandsSkipped += count;
    }

    void TakeRasterBlock(const Command& command) {
        if (!CheckInPage(command, "raster block")) return;
        if (planeList_.empty()) {
            Fail(command.offset, FaultKind::BlockWithoutPlaneList,
                 "raster block before any plane list of the page");
            return;
        }
        DecodedPage& page = CurrentPage();
        const std::span<const std::uint8_t> payload = command.parameters;
        RasterPayloadResult decoded;
        // An empty payload bypasses the payload decoder, which would report too few line codes. It
        // leaves decoded.rows empty, so the block adds no rows or line codes below.
        if (!payload.empty()) {
            if (page.rowsPerBand == 0) {
                Fail(command.offset, FaultKind::ZeroRowsPerBand,
                     "raster data in a page with 0 rows per band");
                return;
            }
            decoded = DecodeRasterPayload(payload, page.rowsPerBand);
            if (decoded.fault) {
                Fault fault = std::move(*decoded.fault);
                // Turns a payload offset into a stream offset: a fault at payload byte 12 of a
                // block at 100 lies at 100 + 5 + 12 = 117.
                fault.offset += command.offset + kEnvelopeSize;
                fault.message = "raster block at " + std::to_string(command.offset) + ": " +
                                fault.message;
                // Returns before the page or the statistics are touched, so the result holds
                // nothing of the faulty block.
                result_.fault = std::move(fault);
                return;
            }
        }

        const std::uint8_t letter = planeList_[groupPosition_];
        // The first block of a group records the band once, on behalf of all its planes.
        if (groupPosition_ == 0) {
            page.bands.push_back(BandRecord{command.offset, page.nextBand, planeList_});
        }
        // Indexing creates the plane's entry even when the block has no ink, so the page's planes
        // show every letter that was sent.
        PlaneRows& rows = page.planes[letter];
        PlaneStats& letterStats = result_.stats.perLetter[letter];
        ++letterStats.blocks;
        if (payload.empty()) ++letterStats.emptyBlocks;
        letterStats.payloadBytes += payload.size();
        letterStats.lineCodes += decoded.rows.size();
        // The band counter stays put until the group's last block, so all planes of a band get the
        // same row numbers. With 128 rows per band, slot 5 of band 3 is row 3 * 128 + 5 = 389.
        const std::int64_t firstRow = page.nextBand * page.rowsPerBand;
        for (std::size_t slot = 0; slot < decoded.rows.size(); ++slot) {
            letterStats.decodedBytes += decoded.rows[slot].size();
            // Rows without ink are left out of the map; looking them up later gives an empty row.
            if (!decoded.rows[slot].empty()) {
                rows[firstRow + static_cast<std::int64_t>(slot)] = std::move(decoded.rows[slot]);
            }
        }
        ++result_.stats.rasterBlocks;
        result_.stats.payloadBytes += payload.size();
        result_.stats.lineCodes += decoded.rows.size();

        if (groupPosition_ == 0) groupStart_ = command.offset;
        // The group is complete once every letter has had its block, and only then does the band
        // counter advance. With a one-letter list each block completes a band, so no group is ever
        // left open.
        if (++groupPosition_ == planeList_.size()) {
            groupPosition_ = 0;
            ++page.nextBand;
            ++result_.stats.bandsWithData;
        }
    }

    // Before anything but a raster block: the page header and the band's
    // group of blocks must be complete.
    bool CheckNothingOpen(std::size_t position, const std::string& what) {
        // The unfinished header is reported first; no group can be open then, because starting a
        // page resets the group position.
        if (awaitingRowsPerBand_) {
            Fail(position, FaultKind::BadPageHeader,
                 "ESC ( I is followed by " + what + " instead of ESC ( J");
            return false;
        }
        if (GroupOpen()) {
            FailIncompleteGroup(position, what);
            return false;
        }
        return true;
    }

    bool CheckInPage(const Command& command, const char* what) {
        if (HasPage()) return true;
        Fail(command.offset, FaultKind::CommandOutsidePage,
             std::string(what) + " without a page header before it");
        return false;
    }

    void FailIncompleteGroup(std::size_t position, const std::string& what) {
        Fail(position, FaultKind::IncompleteGroup,
             std::to_string(groupPosition_) + " of " + std::to_string(planeList_.size()) +
                 " raster blocks of the band from " + std::to_string(groupStart_) +
                 " before " + what);
    }

    void Fail(std::size_t offset, FaultKind kind, std::string message) {
        // Callers must return at once after this, since a second call would overwrite the first
        // fault.
        result_.fault = Fault{offset, kind, std::move(message)};
    }

    bool HasPage() const { return pageOpen_; }
    bool GroupOpen() const { return groupPosition_ != 0; }
    // Requires at least one page; callers first make sure that a page is open.
    DecodedPage& CurrentPage() { return result_.pages.back(); }

    void ClosePage() {
        pageOpen_ = false;
        // The finished page stays in the result; only the parsing state is cleared.
        planeList_.clear();
        groupPosition_ = 0;
    }

    std::span<const std::uint8_t> stream_;
    StreamDecodeResult result_;
    bool pageOpen_ = false;
    bool awaitingRowsPerBand_ = false;
    std::vector<std::uint8_t> planeList_;  // empty: no plane list in force
    std::size_t groupPosition_ = 0;        // letter the next raster block is for
    // Offset of the open group's first block, used for the fault message; meaningful only while
    // groupPosition_ is not 0.
    std::size_t groupStart_ = 0;
};

}  // namespace

StreamDecodeResult DecodeStream(std::span<const std::uint8_t> stream) {
    return StreamParser(stream).Run();
}

}  // namespace inkband::decode
