// The -lh5- compressor: LZSS over an 8 KiB window, each block of up to
// 65,535 codes sent with three canonical Huffman trees (characters and
// match lengths, the tree that codes their lengths, match positions) in
// the layout LHA readers expect.
#pragma once
#include <string>
#include <string_view>

namespace platform::archive {

// The compressed form of `data` (empty for empty data).
std::string lh5_compress(std::string_view data);

}  // namespace platform::archive
