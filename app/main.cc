// 4070, the main program. Its frame, form and function-key bar come with
// the main-frame work; until then the program only reports what it is.
#include <cstdio>

int main() {
  std::puts("4070: R77140 main program (frame not built yet)");
  return 0;
}
