// Delivery of the mail service's messages by the system's mail submission
// program: the setting MapiSendmail names it with its arguments (for
// example "/usr/sbin/sendmail -t -i"); it is started without a shell, the
// whole message on its standard input, and its exit status decides.
#pragma once
#include <string>

namespace platform::mapi {

// True when MapiSendmail names a program.
bool submission_configured();

// Hands one message (with its To, Cc and Bcc headers) to the program;
// false with `report` (the program and its exit status, or why it did not
// start or end) when it did not take it. A program that has not ended
// after 60 s is killed. The thread's messages are dispatched meanwhile
// (a quit message is left for the caller's loop).
bool submit(const std::string& message, std::string* report);

// Tests: the longest wait in ms (0: the standard 60 s).
void set_longest_wait(int ms);

}  // namespace platform::mapi
