// An Xvfb server of the test's own on a free display (the server picks
// it), ready for clients once made and stopped with the object; and small
// helpers of the display tests.
#pragma once
#include <string>

namespace testsupport {

class Xvfb {
 public:
  // `screen` as Xvfb takes it: "1280x1024x24". display() is empty when
  // the server could not start.
  explicit Xvfb(const std::string& screen = "1280x1024x24");
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& display() const { return m_display; }

 private:
  int m_pid = -1;
  std::string m_display;
};

// A shell command's standard output.
std::string shell_output(const std::string& command);
// The monotonic clock in milliseconds.
long monotonic_ms();

}  // namespace testsupport
