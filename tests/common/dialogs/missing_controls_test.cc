// The dialogs made of form controls while the control module is not
// registered: each tells the user what is missing instead of answering
// silently.
#include "common/dialogs/calendar_dialog.h"
#include "common/dialogs/field_dialogs.h"
#include "common/dialogs/spool_dialog.h"
#include "controls/module_exports.h"
#include "olec_fixture.h"

namespace olectest {
namespace {

using win::InputScript;

struct MissingCase {
  const char* name;
  std::function<int()> open;  // the answer (Calendar has none: 0)
  const char* caption;        // of the note
};

TEST_F(OlecTest, WithoutTheControlModuleTheDialogsSayWhatIsMissing) {
  char a[21] = "abc", b[21] = "xyz";
  DWORD range = 5u << 16;
  COLORREF colors[21] = {};
  const MissingCase cases[] = {
      {"PassWord", [&] { return PassWord("R7714070", a, 0); }, "R7714070"},
      {"Login", [&] { return Login("R7714070", a, b, 0); }, "R7714070"},
      {"IdIn", [&] { return IdIn("R7714070", "ID", a, 0); }, "R7714070"},
      {"Spool", [&] { return Spool(m_frame, colors, &range); }, "スプール制御"},
      {"Calendar",
       [&] {
         Calendar(m_frame, "R7714070", nullptr);
         return 0;
       },
       "R7714070"},
  };
  ASSERT_EQ(DllUnregisterServer(), com::S_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    win::ScriptedInput input(InputScript().answer(win::IDOK));
    EXPECT_EQ(c.open(), 0);
    auto boxes = input.boxes_shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_NE(boxes[0].text.find("YORBOLEC が登録されていません"), std::string::npos) << boxes[0].text;
  }
  EXPECT_STREQ(a, "abc");
  EXPECT_EQ(range, 5u << 16);
}

}  // namespace
}  // namespace olectest
