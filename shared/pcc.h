// The work area under its short name.
#pragma once
#include "shared/work_area.h"
