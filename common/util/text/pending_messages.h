// Lets the calling thread's pending window messages through between steps of
// longer text work, so that the caller's windows stay alive.
#pragma once

namespace yorb::text {

// Empties the thread's message queue once (MessageQueue with no window).
void let_messages_through();

}  // namespace yorb::text
