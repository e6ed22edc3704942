// yorbolec_register: registers the form controls of YORBOLEC in the
// registration store (the setting RegistryFile, else the first fixed
// drive's R77140\REGISTRY.DAT), as the suite's installation does, so that
// the programs' dialogs can create them. `--remove` unregisters them.
#include <cstdio>
#include <cstring>

#include "controls/module_exports.h"

int main(int argc, char** argv) {
  bool remove = argc > 1 && std::strcmp(argv[1], "--remove") == 0;
  auto hr = remove ? DllUnregisterServer() : DllRegisterServer();
  if (hr != 0) {
    std::fprintf(stderr, "yorbolec_register: %s failed (0x%08X)\n", remove ? "unregistering" : "registering",
                 static_cast<unsigned>(hr));
    return 1;
  }
  std::printf("yorbolec_register: YORBOLEC %s\n", remove ? "unregistered" : "registered");
  return 0;
}
