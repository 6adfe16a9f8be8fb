/*
 * Keeps the window's controls, list rows, notices and callbacks behind one mutex, so that workers
 * can change them while a view polls. A change to what a control shows goes through Record, which
 * gives it the next id in a bounded log. A view passes the last id it saw to ChangesSince, then
 * reads the current values. Notices travel in a queue of their own, outside that log. Callbacks
 * are copied under the mutex and run after it is released, because they may call back into the
 * model.
 */
#include "platform/window/window_model.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "text/text.h"

namespace tarvik {

// Nothing is logged here, so a view that polls ChangesSince is not told about a new title or
// place.
void WindowModel::SetWindow(std::string title, Rect place) {
  std::lock_guard<std::mutex> lock(mutex_);
  title_ = std::move(title);
  place_ = place;
}

std::string WindowModel::Title() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return title_;
}

Rect WindowModel::Place() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return place_;
}

// Returns -1 for a name already in use, and the empty name counts as a name. The index is the
// control's position in controls_ and is also what log entries carry. Adding a control logs no
// change.
int32_t WindowModel::AddControl(ControlSpec spec) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (byName_.count(spec.name) != 0) return -1;
  auto index = static_cast<int32_t>(controls_.size());
  byName_.emplace(spec.name, index);
  // The first status bar added is the one SetStatusText and SetStatusMessage write to; they do not
  // reach a later one.
  if (spec.kind == ControlKind::kStatusBar && statusBar_ < 0) statusBar_ = index;
  ControlState control;
  control.index = index;
  control.spec = std::move(spec);
  controls_.push_back(std::move(control));
  return index;
}

int32_t WindowModel::ControlCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int32_t>(controls_.size());
}

int32_t WindowModel::IndexOf(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = byName_.find(name);
  return it == byName_.end() ? -1 : it->second;
}

// Hands out a copy, so the caller can read it without the lock while workers go on changing the
// control. A bad index gives a default spec, which is a label without a name.
ControlSpec WindowModel::Control(int32_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || index >= static_cast<int32_t>(controls_.size())) return {};
  return controls_[index].spec;
}

std::string WindowModel::GetText(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const ControlState* control = FindAny(name);
  return control ? control->spec.text : std::string();
}

std::string WindowModel::ClampedFrom(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const ControlState* control = FindAny(name);
  return control ? control->clampedFrom : std::string();
}

void WindowModel::SetText(std::string_view name, std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = FindAny(name);
  if (!control) return;
  // Declared outside the block because text is made to view it below and is still read after the
  // block ends.
  std::string clamped;
  // A range whose minimum is not below its maximum, such as the default 0 to 0, counts as no
  // range, and the text is then stored as given.
  if (control->spec.kind == ControlKind::kSpinEdit &&
      control->spec.spinMin < control->spec.spinMax) {
    // A spin box holds a number of its range whatever it is given, so the
    // box shows the number the program uses.
    clamped = ToDecimal(std::clamp(ToInt(text), control->spec.spinMin, control->spec.spinMax));
    // Remembers the text asked for when the box holds something else: with a range of 1 to 10,
    // "25" is stored as "10" and clampedFrom becomes "25". Text that already matches the result
    // clears it. This comes before the no-change return, so that a following "30" still replaces
    // "25" although the box stays at "10".
    control->clampedFrom = clamped == TrimText(text) ? std::string() : std::string(text);
    text = clamped;
  }
  // Writing back the same text is not logged, so it causes no repaint and pushes no older entry
  // out of the log. The other setters of control state make the same check.
  if (control->spec.text == text) return;
  control->spec.text.assign(text);
  Record(*control, ChangeKind::kState, -1);
}

void WindowModel::SetEnabled(std::string_view name, bool enabled) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = FindAny(name);
  if (!control || control->spec.enabled == enabled) return;
  control->spec.enabled = enabled;
  Record(*control, ChangeKind::kState, -1);
}

bool WindowModel::IsEnabled(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const ControlState* control = FindAny(name);
  return control && control->spec.enabled;
}

bool WindowModel::GetTicked(std::string_view checkBox) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const ControlState* control = Find(checkBox, ControlKind::kCheckBox);
  return control && control->spec.ticked;
}

void WindowModel::SetTicked(std::string_view checkBox, bool ticked) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = Find(checkBox, ControlKind::kCheckBox);
  if (!control || control->spec.ticked == ticked) return;
  control->spec.ticked = ticked;
  Record(*control, ChangeKind::kState, -1);
}

int32_t WindowModel::ListAppendRow(std::string_view list) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = Find(list, ControlKind::kList);
  if (!control) return -1;
  auto row = static_cast<int32_t>(control->rows.size());
  // The row starts with one empty cell per column of the spec. ListSetCell never adds cells, so a
  // column beyond these is ignored.
  control->rows.emplace_back(control->spec.columns.size());
  Record(*control, ChangeKind::kRowsAdded, row);
  return row;
}

void WindowModel::ListClear(std::string_view list) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = Find(list, ControlKind::kList);
  // Clearing an empty list logs nothing; otherwise the view would take it as a reset and forget
  // where the user had scrolled.
  if (!control || control->rows.empty()) return;
  control->rows.clear();
  Record(*control, ChangeKind::kRowsCleared, 0);
}

void WindowModel::ListSetCell(std::string_view list, int32_t row, int32_t column,
                              std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = Find(list, ControlKind::kList);
  if (!control || row < 0 || row >= static_cast<int32_t>(control->rows.size())) return;
  auto& cells = control->rows[row];
  if (column < 0 || column >= static_cast<int32_t>(cells.size())) return;
  if (cells[column] == text) return;
  cells[column].assign(text);
  Record(*control, ChangeKind::kCell, row);
}

// Changes no stored state: the request exists only as a log entry, and is logged again even when
// the same row is asked for twice.
void WindowModel::ListShowRow(std::string_view list, int32_t row) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = Find(list, ControlKind::kList);
  if (!control || row < 0 || row >= static_cast<int32_t>(control->rows.size())) return;
  // Decided now, because rows may be appended before the view looks. With 5 rows, row 4 is logged
  // as the newest and row 2 as a plain row; the view can then still go to the bottom if a sixth
  // row has arrived by then.
  const bool newest = row + 1 == static_cast<int32_t>(control->rows.size());
  Record(*control, newest ? ChangeKind::kShowNewestRow : ChangeKind::kShowRow, row);
}

int32_t WindowModel::ListRowCount(std::string_view list) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const ControlState* control = Find(list, ControlKind::kList);
  return control ? static_cast<int32_t>(control->rows.size()) : 0;
}

std::string WindowModel::ListCell(std::string_view list, int32_t row, int32_t column) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const ControlState* control = Find(list, ControlKind::kList);
  if (!control || row < 0 || row >= static_cast<int32_t>(control->rows.size())) return {};
  const auto& cells = control->rows[row];
  if (column < 0 || column >= static_cast<int32_t>(cells.size())) return {};
  return cells[column];
}

int32_t WindowModel::ListRowCount(int32_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || index >= static_cast<int32_t>(controls_.size())) return 0;
  return static_cast<int32_t>(controls_[index].rows.size());
}

// A view may ask for a row that a worker has cleared since the view last counted, so a position
// out of range gives empty text rather than an error.
std::string WindowModel::ListCell(int32_t index, int32_t row, int32_t column) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || index >= static_cast<int32_t>(controls_.size())) return {};
  const auto& rows = controls_[index].rows;
  if (row < 0 || row >= static_cast<int32_t>(rows.size())) return {};
  if (column < 0 || column >= static_cast<int32_t>(rows[row].size())) return {};
  return rows[row][column];
}

void WindowModel::SetStatusText(int32_t pane, std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Without a status bar the text is dropped, not kept for a bar added later.
  if (statusBar_ < 0) return;
  ControlState& bar = controls_[statusBar_];
  if (pane < 0 || pane >= static_cast<int32_t>(bar.spec.panes.size())) return;
  if (bar.spec.panes[pane].text == text) return;
  bar.spec.panes[pane].text.assign(text);
  Record(bar, ChangeKind::kState, -1);
}

std::string WindowModel::StatusText(int32_t pane) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (statusBar_ < 0) return {};
  const ControlState& bar = controls_[statusBar_];
  if (pane < 0 || pane >= static_cast<int32_t>(bar.spec.panes.size())) return {};
  return bar.spec.panes[pane].text;
}

void WindowModel::SetStatusMessage(std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (statusBar_ < 0) return;
  ControlState& bar = controls_[statusBar_];
  if (bar.spec.text == text) return;
  bar.spec.text.assign(text);
  Record(bar, ChangeKind::kState, -1);
}

std::string WindowModel::StatusMessage() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return statusBar_ < 0 ? std::string() : controls_[statusBar_].spec.text;
}

void WindowModel::PostNotice(Notice notice) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The queue is bounded: when it is full the oldest notice is lost and the new one gets in, so
  // posting never waits for a view to take notices.
  if (notices_.size() >= kMaxPendingAlerts) notices_.pop_front();
  notices_.push_back(std::move(notice));
  // Set while the lock is held, so the flag and the queue change together. It lets the take
  // methods return without locking when nothing waits, which is the usual case for a view polling
  // on a timer.
  hasNotices_.store(true, std::memory_order_release);
}

void WindowModel::PostAlert(std::string text) {
  PostNotice({.kind = NoticeKind::kAlert, .title = {}, .text = std::move(text), .ms = 0});
}

void WindowModel::PostStatusNotice(std::string text, int32_t ms) {
  PostNotice({.kind = NoticeKind::kStatus, .title = {}, .text = std::move(text), .ms = ms});
}

void WindowModel::PostDocument(std::string title, std::string html) {
  PostNotice(
      {.kind = NoticeKind::kDocument, .title = std::move(title), .text = std::move(html), .ms = 0});
}

void WindowModel::PostDesktopNotice(std::string title, std::string text) {
  PostNotice(
      {.kind = NoticeKind::kDesktop, .title = std::move(title), .text = std::move(text), .ms = 0});
}

// Takes the alerts and leaves the other kinds queued in their order. From alert, status notice,
// alert it returns two texts, and the status notice stays for TakeNotices.
std::vector<std::string> WindowModel::TakeAlerts() {
  if (!hasNotices_.load(std::memory_order_acquire)) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> taken;
  std::deque<Notice> kept;
  for (Notice& notice : notices_) {
    if (notice.kind == NoticeKind::kAlert) {
      taken.push_back(std::move(notice.text));
    } else {
      kept.push_back(std::move(notice));
    }
  }
  notices_.swap(kept);
  // Worked out from what is left: clearing the flag outright would hide the kept notices until the
  // next post.
  hasNotices_.store(!notices_.empty(), std::memory_order_release);
  return taken;
}

std::vector<Notice> WindowModel::TakeNotices() {
  if (!hasNotices_.load(std::memory_order_acquire)) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Notice> taken(std::make_move_iterator(notices_.begin()),
                            std::make_move_iterator(notices_.end()));
  notices_.clear();
  // Cleared under the same lock that emptied the queue, so a notice posted in between cannot end
  // up queued with the flag off.
  hasNotices_.store(false, std::memory_order_release);
  return taken;
}

void WindowModel::SetPageTitle(std::string_view tab, int32_t page, std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = Find(tab, ControlKind::kTab);
  if (!control || page < 0 || page >= static_cast<int32_t>(control->spec.pages.size())) return;
  std::string& title = control->spec.pages[static_cast<size_t>(page)];
  if (title == text) return;
  title.assign(text);
  Record(*control, ChangeKind::kState, -1);
}

std::string WindowModel::PageTitle(std::string_view tab, int32_t page) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const ControlState* control = Find(tab, ControlKind::kTab);
  if (!control || page < 0 || page >= static_cast<int32_t>(control->spec.pages.size())) return {};
  return control->spec.pages[static_cast<size_t>(page)];
}

void WindowModel::SetCurrentPage(std::string_view tab, int32_t page) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = Find(tab, ControlKind::kTab);
  if (!control || page < 0 || page >= static_cast<int32_t>(control->spec.pages.size())) return;
  if (control->spec.currentPage == page) return;
  control->spec.currentPage = page;
  Record(*control, ChangeKind::kState, -1);
}

int32_t WindowModel::CurrentPage(std::string_view tab) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const ControlState* control = Find(tab, ControlKind::kTab);
  return control ? control->spec.currentPage : 0;
}

// Unlike the current page, the number is not checked against the pages, and -1 gets through to
// remove the highlight.
void WindowModel::SetHighlightedPage(std::string_view tab, int32_t page) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = Find(tab, ControlKind::kTab);
  if (!control || control->spec.highlightedPage == page) return;
  control->spec.highlightedPage = page;
  Record(*control, ChangeKind::kState, -1);
}

std::vector<std::string> WindowModel::FindEditBoxes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> names;
  for (const auto& control : controls_) {
    if (control.spec.kind == ControlKind::kEdit || control.spec.kind == ControlKind::kSpinEdit) {
      names.push_back(control.spec.name);
    }
  }
  return names;
}

// Ignored for a name that is not a button. An empty handler takes the old one away, after which
// Click returns false.
void WindowModel::SetClickHandler(std::string_view name, std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = Find(name, ControlKind::kButton);
  if (control) control->onClick = std::move(handler);
}

bool WindowModel::Click(std::string_view name) {
  std::function<void()> handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ControlState* control = Find(name, ControlKind::kButton);
    if (!control || !control->spec.enabled || !control->onClick) return false;
    // Working on a copy lets the handler replace itself through SetClickHandler without destroying
    // the function that is running.
    handler = control->onClick;
  }
  // Run without the lock: the handler reads and changes controls itself.
  handler();
  return true;
}

void WindowModel::SetChangeHandler(std::string_view name, std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = FindAny(name);
  if (control) control->onChange = std::move(handler);
}

// To be called for a change the user made. SetText and SetTicked do not call the handler, so a
// handler may correct its own control with them without being entered again. True means that a
// handler ran, not that anything changed.
bool WindowModel::UserChanged(std::string_view name) {
  std::function<void()> handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ControlState* control = FindAny(name);
    if (!control || !control->onChange) return false;
    handler = control->onChange;
  }
  handler();
  return true;
}

void WindowModel::SetRowHandler(std::string_view list, RowHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = Find(list, ControlKind::kList);
  if (control) control->onRow = std::move(handler);
}

void WindowModel::SetRowActionFilter(std::string_view list, RowFilter filter) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = Find(list, ControlKind::kList);
  if (control) control->rowFilter = std::move(filter);
}

// The row is a model row, not a position on screen; a view that shows the newest row first has to
// convert it. A list without a row handler allows no action, and one without a filter allows each
// valid action on an existing row.
bool WindowModel::RowActionEnabled(std::string_view list, int32_t action, int32_t row) const {
  RowFilter filter;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const ControlState* control = Find(list, ControlKind::kList);
    if (!control || !control->onRow) return false;
    if (row < 0 || row >= static_cast<int32_t>(control->rows.size())) return false;
    // Activation is not a menu entry and skips the range check. Other actions are indexes into the
    // menu, so a menu of 3 captions accepts 0 to 2.
    if (action != kRowActivated &&
        (action < 0 || action >= static_cast<int32_t>(control->spec.menu.size()))) {
      return false;
    }
    filter = control->rowFilter;
  }
  // Outside the lock: the filter may read the model.
  return !filter || filter(action, row);
}

bool WindowModel::RowAction(std::string_view list, int32_t action, int32_t row) {
  // The check takes and releases the lock itself and may run the filter, so it cannot be made
  // while holding the lock below.
  if (!RowActionEnabled(list, action, row)) return false;
  RowHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ControlState* control = Find(list, ControlKind::kList);
    // Looked up again because the handler may have been removed while the lock was free.
    if (!control || !control->onRow) return false;
    handler = control->onRow;
  }
  handler(action, row);
  return true;
}

void WindowModel::SetRowPreview(std::string_view list,
                                std::function<std::string(int32_t row)> provider) {
  std::lock_guard<std::mutex> lock(mutex_);
  ControlState* control = Find(list, ControlKind::kList);
  if (control) control->preview = std::move(provider);
}

std::string WindowModel::RowPreview(std::string_view list, int32_t row) const {
  std::function<std::string(int32_t)> provider;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const ControlState* control = Find(list, ControlKind::kList);
    if (!control || !control->preview) return {};
    if (row < 0 || row >= static_cast<int32_t>(control->rows.size())) return {};
    // Copied out so that a slow preview does not hold up workers writing to the model.
    provider = control->preview;
  }
  return provider(row);
}

void WindowModel::SetCloseQuestion(std::function<std::string()> question) {
  std::lock_guard<std::mutex> lock(mutex_);
  closeQuestion_ = std::move(question);
}

// Empty text means there is nothing to ask. The question function runs at each call, on the
// calling thread and without the lock, so its answer can depend on the model's state at that
// moment.
std::string WindowModel::CloseQuestion() const {
  std::function<std::string()> question;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    question = closeQuestion_;
  }
  return question ? question() : std::string();
}

ChangeBatch WindowModel::ChangesSince(uint64_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  ChangeBatch batch;
  // The id and the entries are read under one lock, so passing lastId to the next call neither
  // skips a change nor repeats one. Record writes the id under that lock too, which is why a
  // relaxed load is enough.
  batch.lastId = lastId_.load(std::memory_order_relaxed);
  if (id >= batch.lastId) return batch;
  // The changes right after id have already dropped out of the log. The batch then carries no
  // entries, and the view has to reread everything before going on from lastId.
  if (id < firstLoggedAfter_) {
    batch.everything = true;
    return batch;
  }
  // Ids are consecutive, so the first change after |id| sits at a known place.
  auto first = log_.begin() + static_cast<std::ptrdiff_t>(id - firstLoggedAfter_);
  // If the log holds ids 11 to 15, firstLoggedAfter_ is 10: id 12 skips 2 entries and starts at
  // 13, id 10 returns the whole log, and id 9 was answered above.
  batch.changes.assign(first, log_.end());
  return batch;
}

// Gives nullptr for a control of another kind as well, so calling a list method with a button's
// name does nothing.
WindowModel::ControlState* WindowModel::Find(std::string_view name, ControlKind kind) {
  ControlState* control = FindAny(name);
  return control && control->spec.kind == kind ? control : nullptr;
}

const WindowModel::ControlState* WindowModel::Find(std::string_view name, ControlKind kind) const {
  const ControlState* control = FindAny(name);
  return control && control->spec.kind == kind ? control : nullptr;
}

// The caller must hold the lock and may not keep the pointer after releasing it, as AddControl can
// move the controls in memory.
WindowModel::ControlState* WindowModel::FindAny(std::string_view name) {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &controls_[it->second];
}

const WindowModel::ControlState* WindowModel::FindAny(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &controls_[it->second];
}

// The caller holds the lock and has already made the change, so a view that sees the id also finds
// the new value. Locking here would deadlock, since the mutex is not recursive.
void WindowModel::Record(const ControlState& control, ChangeKind kind, int32_t row) {
  uint64_t id = lastId_.load(std::memory_order_relaxed) + 1;
  log_.push_back(Change{id, control.index, row, kind});
  if (log_.size() > kMaxLoggedChanges) {
    log_.pop_front();
    // Moves along with each entry dropped, so that it remains the id just before the oldest one
    // still logged; ChangesSince computes positions from it.
    ++firstLoggedAfter_;
  }
  // Published last, when the entry is already in the log.
  lastId_.store(id, std::memory_order_release);
}

}  // namespace tarvik
