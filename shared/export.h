// The one export macro: modules build with hidden visibility and export
// plain C functions with fixed argument lists.
#pragma once

#define YORB_EXPORT extern "C" __attribute__((visibility("default")))
