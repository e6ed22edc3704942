// The pump belongs to the message-pumping functions of YORB32; the text
// functions reach it through a weak reference, so they also link (and simply
// pump nothing) in a build that leaves the pump out, such as the fuzz test.
#include "common/util/text/pending_messages.h"

#include "platform/win/types.h"

extern "C" __attribute__((weak)) BOOL MessageQueue(HWND owner);

namespace yorb::text {

void let_messages_through() {
  if (MessageQueue) MessageQueue(0);
}

}  // namespace yorb::text
