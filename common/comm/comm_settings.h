// Settings of the mail and fax senders.
#pragma once
#include <string>

namespace yorb::comm {

// SmtpTimeout (seconds; 60 when not set) in milliseconds.
int smtp_timeout_ms();
// A whole-number setting, or `missing` when it is not set or not a number.
int int_setting(const char* name, int missing);

}  // namespace yorb::comm
