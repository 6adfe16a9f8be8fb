// ChangeSummary: what one batch of a window model's changes means for a
// view, so that each control is repainted once per refresh however often it
// changed: the controls whose state changed, and for each list view what
// happened to its rows.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "platform/window/window_model.h"

namespace tarvik {

struct ListChanges {
  bool rowsAdded = false;
  bool cleared = false;       // emptied (and perhaps refilled) since the last look
  int32_t firstChanged = -1;  // cells changed in rows [firstChanged, lastChanged]; -1: none
  int32_t lastChanged = -1;
  int32_t showRow = -1;     // the last row asked to be shown; -1: none
  bool showNewest = false;  // it was the newest row when asked: rows appended
                            // since do not make it a row away from the bottom
};

struct ChangeSummary {
  std::set<int32_t> states;              // controls whose text, tick or state changed
  std::map<int32_t, ListChanges> lists;  // list views whose rows changed
};

// Sums up |batch| for a view of |controlCount| controls; a change to a
// control the view does not have is dropped.
ChangeSummary SummariseChanges(const ChangeBatch& batch, int32_t controlCount);

}  // namespace tarvik
