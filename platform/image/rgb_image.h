// Pictures as plain pixel arrays, and the file formats the suite converts
// between: BMP (24- and 32-bit, uncompressed), PNG and TIFF (libtiff).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::image {

// Top row first; each pixel red, green, blue.
struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint8_t* at(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// A quarter turn clockwise.
RgbImage rotate_clockwise(const RgbImage& in);

// Reads a BMP, PNG or TIFF file by its content; none when it is neither or
// broken.
std::optional<RgbImage> read_image(const std::string& path);
std::optional<RgbImage> read_bmp(const std::string& path);
std::optional<RgbImage> read_tiff(const std::string& path);
// 24-bit RGB, LZW-compressed, one strip per 8 rows. False when the file
// cannot be written.
bool write_tiff(const RgbImage& image, const std::string& path);

}  // namespace platform::image
