// A step of the lower folder that reaches a window of the upper one.
#include "low/sheet.h"
#include "high/window.h"
