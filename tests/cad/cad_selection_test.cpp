// Selections: every entity with the runs' filters, crossing windows, the layout test, the
// on-screen pick and bounding boxes.

#include "server_fixture.h"
