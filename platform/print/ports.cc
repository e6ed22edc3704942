// Port names and the choice of road.
#include "platform/print/ports.h"

#include "platform/codepage/sjis.h"
#include "platform/fs/paths.h"
#include "platform/print/device_names.h"

namespace platform::print {

// The order of the tests decides the kind: the queue prefix first, then device names, then a
// leading slash taken as a native path unchanged, and last a path that to_native must translate.
// "cups:Office" gives the queue "Office", since only the prefix is compared without case.
std::optional<Port> parse_port(const std::string& port) {
  if (port.empty()) return std::nullopt;
  if (port.size() >= 5 && codepage::equal_ignore_case(port.substr(0, 5), "CUPS:")) {
    std::string queue = port.substr(5);
    if (queue.empty()) return std::nullopt;
    return Port{Port::Kind::Cups, queue, {}};
  }
  if (reserved_device(port)) return std::nullopt;
  if (port[0] == '/') return Port{Port::Kind::Folder, {}, std::filesystem::path(port)};
  auto native = fs::to_native(port);
  if (!native) return std::nullopt;
  return Port{Port::Kind::Folder, {}, *native};
}

bool reachable(const Port& port) {
  // With the error code passed, a folder that cannot be examined yields false instead of an
  // exception.
  std::error_code ec;
  return port.kind == Port::Kind::Cups || std::filesystem::is_directory(port.folder, ec);
}

bool deliver(const Port& port, const gdi::FinishedDocument& doc) {
  return port.kind == Port::Kind::Cups ? send_to_cups(port.queue, doc) : write_to_folder(port.folder, doc);
}

}  // namespace platform::print
