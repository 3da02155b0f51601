#pragma once
// The window-control runtime: forms and their controls, toolkit-neutral.
//
// Settings live in the controls, and assigning a control runs its handler (the cascade rule):
// - a check box assigned a value different from its current one runs Click before the
//   assignment returns; the same value runs nothing;
// - an option button switched on while off runs Click; switching one off, or on again, runs
//   nothing; the other options of its container go off without handlers;
// - assigning a combo box's list index runs Click, assigning its text runs only Change;
// - assigning a folder list box's path runs Change;
// - nested handlers run to their end before the outer one goes on.
//
// Touching any member of a control loads its form first (the form's Load handler runs then).

#include "ui/buttons.h"
#include "ui/common_dialog.h"
#include "ui/control.h"
#include "ui/drawn_controls.h"
#include "ui/file_lists.h"
#include "ui/lists.h"
#include "ui/menu_item.h"
#include "ui/progress_slider.h"
#include "ui/text_controls.h"
#include "ui/timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
