// A memory DC on a white bitmap, with the drawing layer reset before and
// checked for leaks after each test, and pixel helpers.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gdi/gdi.h"

namespace gditest {

namespace g = platform::gdi;

class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g::reset_gdi();
    g::set_fixed_metrics(true);
  }
  void TearDown() override {
    g::set_fixed_metrics(false);
    g::reset_gdi();
  }

  // A memory DC drawing on a fresh white bitmap of w x h pixels.
  HDC canvas(int w, int h) {
    HDC dc = g::create_compatible_dc(0);
    HBITMAP bm = g::create_bitmap(w, h);
    g::select_object(dc, bm);
    g::pat_blt(dc, 0, 0, w, h, g::WHITENESS);
    return dc;
  }

  // Pixels in [x0, x1) x [y0, y1) (device pixels, MM_TEXT) matching `pred`.
  template <typename Pred>
  int count(HDC dc, int x0, int y0, int x1, int y1, Pred pred) {
    int mode = g::get_map_mode(dc);
    g::set_map_mode(dc, g::MM_TEXT);
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += pred(g::get_pixel(dc, x, y)) ? 1 : 0;
    }
    g::set_map_mode(dc, mode);
    return n;
  }
  int count_color(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
    return count(dc, x0, y0, x1, y1, [c](COLORREF p) { return p == c; });
  }
  int count_dark(HDC dc, int x0, int y0, int x1, int y1) {
    return count(dc, x0, y0, x1, y1,
                 [](COLORREF p) { return g::red_of(p) + g::green_of(p) + g::blue_of(p) < 3 * 128; });
  }

  // Where test pictures are left for a person to look at.
  static std::string out(const std::string& name) {
    std::filesystem::create_directories("gdi_out");
    return "gdi_out/" + name;
  }
};

}  // namespace gditest
