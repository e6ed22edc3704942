// A message box shows the icon its style names beside its text: the error
// box 4070 shows when its input controls are not registered has the red
// disc of an error; a box without an icon style has none. The pictures
// are kept for a person to look at.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/display/x11_paint.h"
#include "platform/win/geometry.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/reset.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "tests/support/window_picture.h"

namespace {

namespace win = platform::win;

// Pictures each box as it is shown, then answers it.
class Pictured : public win::AnswerSource {
 public:
  int answer(const win::MessageBoxRequest&) override { return win::kAnswerWithInput; }
  void box_shown(HWND box, const win::MessageBoxRequest&) override {
    // Once the box's loop runs (its controls shown).
    win::set_timer(box, 1, 1, [this](HWND wnd, UINT, UINT_PTR id, DWORD) {
      win::kill_timer(wnd, id);
      picture = testsupport::window_picture(wnd);
      win::post_message(wnd, win::WM_COMMAND, win::IDOK, 0);
    });
  }
  cairo_surface_t* picture = nullptr;
};

// Pixels a person calls red.
int red_pixels(cairo_surface_t* s) {
  int n = 0, stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < cairo_image_surface_get_height(s); ++y)
    for (int x = 0; x < cairo_image_surface_get_width(s); ++x) {
      uint32_t p = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
      int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      n += r > 180 && g < 70 && b < 70;
    }
  return n;
}

TEST(BoxIcons, TheErrorBoxShowsTheErrorIconAndAPlainBoxNone) {
  // Kept beside the other pictures of these tests, for a person to look at.
  const std::string folder = "display_out/box_icons";
  std::filesystem::create_directories(folder);
  struct Case {
    const char* name;
    UINT style;
    bool red;
  };
  const Case cases[] = {{"error", win::MB_OK | win::MB_ICONERROR, true}, {"plain", win::MB_OK, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = std::make_shared<Pictured>();
    auto old = win::set_answer_source(source);
    win::message_box(0, "「グリモ32」を開けません。\n入力コントロール YORBOLEC が登録されていません。\nインストールを行なって下さい。",
                     "R7714070", c.style);
    win::set_answer_source(old);
    ASSERT_NE(source->picture, nullptr);
    const std::string png = folder + "/" + c.name + ".png";
    cairo_surface_write_to_png(source->picture, png.c_str());
    if (c.red)
      EXPECT_GT(red_pixels(source->picture), 100) << png;
    else
      EXPECT_EQ(red_pixels(source->picture), 0) << png;
    cairo_surface_destroy(source->picture);
    win::reset_window_system();
  }
}

}  // namespace
