// Settings, scripted message boxes and a Simple MAPI message record for the
// mail tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail_servers.h"
#include "platform/mapi/mapi.h"
#include "platform/win/messages.h"
#include "platform/settings/settings.h"
#include "tests/support/scripted_boxes.h"

namespace mailtest {

namespace pm = platform::mapi;

// The owner window of the messages.
inline constexpr HWND kOwner = 0x100;

inline std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class MailTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::settings::clear_overrides(); }
  void set(const char* name, const std::string& value) { platform::settings::set_override(name, value); }

  // The captions and texts of the boxes shown, "caption|text".
  std::vector<std::string> shown() const {
    std::vector<std::string> v;
    for (const auto& r : boxes.shown()) v.push_back(r.caption + "|" + r.text);
    return v;
  }

  // Every box is answered with OK.
  testsupport::ScriptedBoxes boxes{std::deque<int>(20, platform::win::IDOK)};
};

// A message record as the suite's programs fill it for SendMail03.
struct SmtpMessage {
  std::string subject, note, from_name, from_address, to_name, to_address;
  pm::MapiRecipDesc from{}, to{};
  pm::MapiMessage message{};

  pm::MapiMessage* get() {
    from = {0, 0, from_name.data(), from_address.data(), 0, nullptr};
    to = {0, 1, to_name.data(), to_address.data(), 0, nullptr};
    message = {};
    message.lpszSubject = subject.data();
    message.lpszNoteText = note.data();
    message.lpOriginator = &from;
    message.nRecipCount = 1;
    message.lpRecips = &to;
    return &message;
  }
};

}  // namespace mailtest
