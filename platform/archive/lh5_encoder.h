// The -lh5- compressor: LZSS over an 8 KiB window, each block of up to
// 65,535 codes sent with three canonical Huffman trees (characters and
// match lengths, the tree that codes their lengths, match positions) in
// the layout LHA readers expect.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace platform::archive {

// The source gives up to `size` bytes of input into `buf` (0 at its end,
// -1 when it cannot read); the sink takes compressed bytes (false: stop).
using Lh5Source = std::function<long(char* buf, size_t size)>;
using Lh5Sink = std::function<bool(const char* data, size_t size)>;

// Compresses all the source gives, holding no more than a window of it;
// false when the source or the sink failed.
bool lh5_compress(const Lh5Source& source, const Lh5Sink& sink);

// The compressed form of `data` (empty for empty data).
std::string lh5_compress(std::string_view data);

}  // namespace platform::archive
