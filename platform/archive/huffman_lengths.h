// Code lengths and canonical codes for the LHA Huffman trees.
#pragma once
#include <cstdint>
#include <vector>

namespace platform::archive {

// Lengths (at most `max_bits`) of a complete prefix code for the symbols
// with a non-zero frequency; symbols never used get 0. With fewer than two
// symbols used every length is 0 (the caller sends such a tree as "one
// symbol").
std::vector<uint8_t> huffman_lengths(const std::vector<uint32_t>& freq, int max_bits);

// Canonical codes: shorter lengths first, equal lengths by symbol.
std::vector<uint16_t> canonical_codes(const std::vector<uint8_t>& lengths);

}  // namespace platform::archive
