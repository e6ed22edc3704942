/*
 * Turns BMP, PNG and TIFF files into top-down RGB arrays, rotates such arrays and writes them as
 * TIFF. read_image chooses a reader from the first four bytes, and the reader then opens the path
 * again for itself. BMP is decoded by hand, TIFF by libtiff, and PNG through a bitmap of the
 * drawing layer read pixel by pixel. Each reader passes the claimed size through size_allowed
 * before it allocates the RGB array, and gives nullopt for a file it refuses.
 */
#include "platform/image/rgb_image.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace platform::image {

namespace {

// Little-endian. The top byte is cast before the shift because a byte of 0x80 or more, promoted to
// int, would be shifted into the sign bit.
uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t be32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The size a PNG's header claims, checked before anything is decoded.
bool png_size_allowed(const std::string& path) {
  uint8_t head[24] = {};
  std::ifstream f(path, std::ios::binary);
  // The 24 bytes are the 8-byte signature, the first chunk's length and type (at 12), then width
  // (at 16) and height (at 20), big-endian. A shorter file is refused.
  if (!f.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  if (std::memcmp(head + 12, "IHDR", 4) != 0) return false;
  return size_allowed(be32(head + 16), be32(head + 20));
}

std::optional<RgbImage> read_png(const std::string& path) {
  namespace g = platform::gdi;
  if (!png_size_allowed(path)) return std::nullopt;
  HBITMAP bmp = g::load_png_bitmap(path);
  if (!bmp) return std::nullopt;
  SIZE s = g::bitmap_size(bmp);
  RgbImage img{s.cx, s.cy, std::vector<uint8_t>(static_cast<size_t>(s.cx) * s.cy * 3)};
  HDC dc = g::create_compatible_dc(0);
  // get_pixel reads through a DC, so the bitmap is selected into a temporary one.
  HGDIOBJ old = g::select_object(dc, bmp);
  for (int y = 0; y < s.cy; ++y)
    for (int x = 0; x < s.cx; ++x) {
      COLORREF c = g::get_pixel(dc, x, y);
      uint8_t* p = img.at(x, y);
      // A COLORREF has red in its low byte: 0x00332211 is stored as 11 22 33.
      p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF;
    }
  // The bitmap is deselected before it is deleted, as the platform's rules for selected objects
  // ask.
  g::select_object(dc, old);
  g::delete_dc(dc);
  g::delete_object(bmp);
  return img;
}

// libtiff reports to stderr by default; a refused file is an answer here.
void quiet(const char*, const char*, va_list) {}

}  // namespace

// The sides are limited before they are multiplied, so the product cannot overflow 64 bits. The
// pixel limit is inclusive: 8000 x 6000 passes, 8000 x 6001 does not.
bool size_allowed(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= 65535 && height <= 65535 && width * height <= kMaxPixels;
}

// Pixel (x, y) moves to (height - 1 - y, x). In a 3 x 2 picture the top left (0, 0) lands at (1,
// 0), the top right of the 2 x 3 result.
RgbImage rotate_clockwise(const RgbImage& in) {
  RgbImage out{in.height, in.width, std::vector<uint8_t>(in.rgb.size())};
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) std::memcpy(out.at(in.height - 1 - y, x), in.at(x, y), 3);
  return out;
}

std::optional<RgbImage> read_bmp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // 54 bytes are the 14-byte file header and the 40-byte info header, so the field reads below
  // stay inside the data. A file that cannot be opened reads as empty and ends here too.
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return std::nullopt;
  uint32_t offset = u32(&d[10]);
  int32_t w = static_cast<int32_t>(u32(&d[18])), h = static_cast<int32_t>(u32(&d[22]));
  uint16_t bits = u16(&d[28]);
  // A negative height means top row first. Its lower bound is tested before the sign is changed
  // below, since negating the smallest int32 would overflow.
  if (u32(&d[30]) != 0 || (bits != 24 && bits != 32) || w <= 0 || h == 0 || h < -65535) return std::nullopt;
  bool bottom_up = h > 0;
  int rows = bottom_up ? h : -h;
  if (!size_allowed(static_cast<uint64_t>(w), static_cast<uint64_t>(rows))) return std::nullopt;
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes, stored as 16.
  size_t stride = (static_cast<size_t>(w) * bits / 8 + 3) & ~size_t{3};
  // The offset is tested first so that the subtraction cannot wrap; dividing by the stride then
  // counts the whole rows present. The last row must have its padding as well.
  if (offset > d.size() || (d.size() - offset) / stride < static_cast<size_t>(rows)) return std::nullopt;
  RgbImage img{w, rows, std::vector<uint8_t>(static_cast<size_t>(w) * rows * 3)};
  for (int y = 0; y < rows; ++y) {
    // With 10 rows stored bottom-up, y = 0 reads stored row 9.
    const uint8_t* row = &d[offset + stride * static_cast<size_t>(bottom_up ? rows - 1 - y : y)];
    for (int x = 0; x < w; ++x) {
      const uint8_t* s = row + static_cast<size_t>(x) * bits / 8;
      uint8_t* p = img.at(x, y);
      // The file stores blue, green, red; the fourth byte of a 32-bit pixel is ignored.
      p[0] = s[2], p[1] = s[1], p[2] = s[0];
    }
  }
  return img;
}

std::optional<RgbImage> read_tiff(const std::string& path) {
  // libtiff keeps these handlers for the whole process, so its messages stay silenced after the
  // return.
  TIFFSetErrorHandler(quiet);
  TIFFSetWarningHandler(quiet);
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return std::nullopt;
  // A missing size tag leaves its zero, which size_allowed refuses.
  uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  std::optional<RgbImage> out;
  if (size_allowed(w, h)) {
    std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
    // The orientation is asked for explicitly because libtiff's plain RGBA read puts the bottom
    // row first. The final 0 tells it not to stop at a read error.
    if (TIFFReadRGBAImageOriented(t, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
      RgbImage img{static_cast<int>(w), static_cast<int>(h), std::vector<uint8_t>(raster.size() * 3)};
      for (size_t i = 0; i < raster.size(); ++i) {
        img.rgb[i * 3] = TIFFGetR(raster[i]);
        img.rgb[i * 3 + 1] = TIFFGetG(raster[i]);
        img.rgb[i * 3 + 2] = TIFFGetB(raster[i]);
      }
      out = std::move(img);
    }
  }
  TIFFClose(t);
  return out;
}

std::optional<RgbImage> read_image(const std::string& path) {
  char magic[4] = {};
  std::ifstream f(path, std::ios::binary);
  if (!f.read(magic, 4)) return std::nullopt;
  if (magic[0] == 'B' && magic[1] == 'M') return read_bmp(path);
  if (std::memcmp(magic, "\x89PNG", 4) == 0) return read_png(path);
  // "II" marks little-endian and "MM" big-endian files, so the number 42 (the '*') follows in
  // either byte order.
  if (std::memcmp(magic, "II*\0", 4) == 0 || std::memcmp(magic, "MM\0*", 4) == 0) return read_tiff(path);
  return std::nullopt;
}

// `rgb` must hold width * height * 3 bytes, as the rows are handed to libtiff straight from it.
bool write_tiff(const RgbImage& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0) return false;
  TIFFSetErrorHandler(quiet);
  TIFFSetWarningHandler(quiet);
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8);
  bool ok = true;
  // Stops at the first row that fails; the file is closed either way, and what was written stays
  // on disk.
  for (int y = 0; ok && y < image.height; ++y)
    ok = TIFFWriteScanline(t, const_cast<uint8_t*>(image.at(0, y)), static_cast<uint32_t>(y), 0) == 1;
  TIFFClose(t);
  return ok;
}

}  // namespace platform::image
