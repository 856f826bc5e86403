#pragma once

#include "platform/sheet/SheetExport.h"

#include <vector>

namespace stumpex {

class GridColumnsModel;

// Every row of a grid's columns model, in the model's order, with the given columns in the given
// order: the typed values (money and numbers as numbers, dates as dates) and the texts the grid
// shows. Needs no widget, so the command line exports exactly what the window does.
Sheet GridSheet(const GridColumnsModel& model, const std::vector<int>& columns);

} // namespace stumpex
