/*
 * Finds code lengths for symbol frequencies and numbers codes from lengths. huffman_lengths builds
 * a plain tree and, while it is too deep, builds again from flatter frequencies. canonical_codes
 * needs only the lengths, so a reader that knows them can work out the same codes.
 */
#include "platform/archive/huffman_lengths.h"

#include <algorithm>
#include <queue>

namespace platform::archive {
namespace {

// Plain Huffman depths; parents of the merged nodes give each leaf's depth.
std::vector<uint8_t> plain_lengths(const std::vector<uint32_t>& freq, int& deepest) {
  struct Node {
    uint64_t weight;
    int index;
  };
  auto heavier = [](const Node& a, const Node& b) {
    // Equal weights go by index, so the same frequencies give the same lengths each time.
    return a.weight != b.weight ? a.weight > b.weight : a.index > b.index;
  };
  std::priority_queue<Node, std::vector<Node>, decltype(heavier)> heap(heavier);
  size_t n = freq.size();
  // Leaves take 0 to n-1 and merged nodes follow from n; n leaves need at most n-1 merges, so 2n
  // places are enough.
  std::vector<int> parent(2 * n, -1);
  for (size_t i = 0; i < n; ++i)
    if (freq[i]) heap.push({freq[i], static_cast<int>(i)});
  int next = static_cast<int>(n);
  while (heap.size() > 1) {
    Node a = heap.top();
    heap.pop();
    Node b = heap.top();
    heap.pop();
    parent[a.index] = parent[b.index] = next;
    heap.push({a.weight + b.weight, next++});
  }
  std::vector<uint8_t> len(n, 0);
  deepest = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!freq[i]) continue;
    int d = 0;
    for (int p = parent[i]; p != -1; p = parent[p]) ++d;
    len[i] = static_cast<uint8_t>(std::min(d, 255));
    deepest = std::max(deepest, d);
  }
  return len;
}

}  // namespace

std::vector<uint8_t> huffman_lengths(const std::vector<uint32_t>& freq, int max_bits) {
  size_t used = std::count_if(freq.begin(), freq.end(), [](uint32_t f) { return f != 0; });
  if (used < 2) return std::vector<uint8_t>(freq.size(), 0);
  std::vector<uint32_t> f = freq;
  for (;;) {
    int deepest = 0;
    auto len = plain_lengths(f, deepest);
    // Halving rounds up, so a used symbol never falls to 0. With a limit of 3, frequencies 1 1 2 4
    // 8 give depth 4, then 1 1 1 2 4 give depth 3. max_bits must have room for all used symbols,
    // or the loop never ends.
    if (deepest <= max_bits) return len;
    // Too deep: flatten the frequencies and build again.
    for (auto& x : f)
      if (x) x = (x + 1) / 2;
  }
}

std::vector<uint16_t> canonical_codes(const std::vector<uint8_t>& lengths) {
  std::vector<uint16_t> codes(lengths.size(), 0);
  uint32_t code = 0;
  for (int l = 1; l <= 16; ++l) {
    // Lengths 1, 2, 2 give the codes 0, 10 and 11.
    for (size_t s = 0; s < lengths.size(); ++s)
      if (lengths[s] == l) codes[s] = static_cast<uint16_t>(code++);
    code <<= 1;
  }
  return codes;
}

}  // namespace platform::archive
