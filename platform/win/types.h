// Basic types of the window system stand-in. Handles are 32-bit ids so that
// packed records holding them keep the sizes the suite's files expect.
#pragma once
#include <cstdint>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using HANDLE32 = uint32_t;
using HWND = uint32_t;
using HDC = uint32_t;
using HFONT = uint32_t;
using HBRUSH = uint32_t;
using HPEN = uint32_t;
using HCURSOR = uint32_t;
using HGLOBAL = uint32_t;
using HINSTANCE = uint32_t;
using COLORREF = uint32_t;
// Message parameters may carry pointers on a 64-bit build.
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// Geometry shared by windows and drawing, in the platform's layout.
struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
static_assert(sizeof(RECT) == 16);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
