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

// The largest picture the readers take, in pixels (as a 8,000 x 6,000
// photograph): a header may claim any size, and a picture is held three
// times over (the decoded raster, the RGB copy and its turned copy).
inline constexpr uint64_t kMaxPixels = 48'000'000;
bool size_allowed(uint64_t width, uint64_t height);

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
