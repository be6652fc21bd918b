// Reads a fuzzer's bytes as a stream of small decisions; past the end every
// read gives zero, so any input is a complete script.
#pragma once

#include <cstddef>
#include <cstdint>

namespace inkband::fuzzing {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return position_ >= size_; }

    std::uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }

    std::uint16_t Word() {
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | (Byte() << 8));
    }

    std::int16_t Int16() { return static_cast<std::int16_t>(Word()); }

    std::int32_t Int32() {
        const std::uint32_t low = Word();
        return static_cast<std::int32_t>(low | (static_cast<std::uint32_t>(Word()) << 16));
    }

    // A value in [0, bound).
    std::uint32_t Below(std::uint32_t bound) { return bound == 0 ? 0 : Word() % bound; }

    // One of the values listed.
    template <typename T, std::size_t N>
    T OneOf(const T (&values)[N]) {
        return values[Byte() % N];
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace inkband::fuzzing
