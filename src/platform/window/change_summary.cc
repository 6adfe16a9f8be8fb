/*
 * Folds a batch, oldest change first, into the controls to redraw and one ListChanges per list
 * touched. Flags stay set and cell ranges only widen, while a later show request replaces an
 * earlier one. The batch's everything flag is not read here, so the caller has to act on it.
 */
#include "platform/window/change_summary.h"

#include <algorithm>

namespace tarvik {

ChangeSummary SummariseChanges(const ChangeBatch& batch, int32_t controlCount) {
  ChangeSummary summary;
  for (const Change& change : batch.changes) {
    if (change.control < 0 || change.control >= controlCount) continue;
    switch (change.kind) {
      case ChangeKind::kState:
        summary.states.insert(change.control);
        break;
      case ChangeKind::kRowsAdded:
        summary.lists[change.control].rowsAdded = true;
        break;
      case ChangeKind::kRowsCleared:
        summary.lists[change.control].cleared = true;
        break;
      case ChangeKind::kCell: {
        ListChanges& list = summary.lists[change.control];
        // As -1 means none, a plain minimum would stick at -1; rows 7, 3 and 5 give 3 to 7.
        list.firstChanged =
            list.firstChanged < 0 ? change.row : std::min(list.firstChanged, change.row);
        list.lastChanged = std::max(list.lastChanged, change.row);
        break;
      }
      case ChangeKind::kShowRow:
      case ChangeKind::kShowNewestRow: {
        ListChanges& list = summary.lists[change.control];
        list.showRow = change.row;
        list.showNewest = change.kind == ChangeKind::kShowNewestRow;
        break;
      }
    }
  }
  return summary;
}

}  // namespace tarvik
