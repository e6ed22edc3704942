// The drawing layer in one include: device contexts over cairo, drawing
// objects behind 32-bit handles, text in Shift-JIS, printers, metafiles
// and window surfaces.
#pragma once
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/printer.h"
#include "platform/gdi/text.h"
#include "platform/gdi/types.h"
#include "platform/gdi/window_surface.h"
