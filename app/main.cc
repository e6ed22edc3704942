// 4070, the main program. It reads no command line.
#include "app/app.h"

int main() { return app4070::run_4070(); }
