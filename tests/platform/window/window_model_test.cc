/*
 * Checks a window kept as plain data: callers change controls by name, and a view catches up by
 * asking for the changes after the last id it saw. The tests cover which operations a control
 * accepts, the change records and their summary, alerts, and use from several threads at once. The
 * last two drive the headless toolkit, which answers dialogs from a script and runs posted tasks
 * when messages are pumped. Most window tests start from the same sample controls, so an edit to
 * those affects them all.
 */
#include "platform/window/window_model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/sync/pump_messages.h"
#include "platform/window/change_summary.h"
#include "platform/window/headless_toolkit.h"

namespace tarvik {
namespace {

// A small window: an edit box, a spinner box, a check box, a button, a
// two-column list and a two-pane status bar.
ControlSpec Spec(const char* name, ControlKind kind, const char* text = "") {
  ControlSpec spec;
  spec.name = name;
  spec.kind = kind;
  spec.text = text;
  return spec;
}

// Adds seven controls. Tests refer to them by name or ask IndexOf for their index, but
// FindEditBoxes is checked against the order of adding, so "edit" must stay ahead of "spin".
void AddSampleControls(WindowModel& window) {
  window.AddControl(Spec("edit", ControlKind::kEdit, "a"));
  window.AddControl(Spec("label", ControlKind::kLabel, "caption"));
  window.AddControl(Spec("spin", ControlKind::kSpinEdit, "5"));
  ControlSpec check = Spec("check", ControlKind::kCheckBox);
  // Starts ticked, so that clearing it in the first test is a real change.
  check.ticked = true;
  window.AddControl(check);
  window.AddControl(Spec("button", ControlKind::kButton, "go"));
  ControlSpec list = Spec("list", ControlKind::kList);
  list.columns = {{"one", 50}, {"two", 60}};
  window.AddControl(list);
  ControlSpec status = Spec("status", ControlKind::kStatusBar);
  status.panes = {{100, "p0"}, {100, "p1"}};
  window.AddControl(status);
}

TEST(WindowModelTest, OperationsActOnlyOnControlsOfTheirKind) {
  WindowModel window;
  AddSampleControls(window);
  // A name can be used only once; adding a second "edit" is refused with -1.
  EXPECT_EQ(window.AddControl(Spec("edit", ControlKind::kEdit)), -1);

  // The text must come back byte for byte. Its first two bytes are not valid UTF-8, so any
  // conversion or check for UTF-8 on the way would break this.
  window.SetText("edit", "\xd6\xd0\r\n2");
  EXPECT_EQ(window.GetText("edit"), "\xd6\xd0\r\n2");
  window.SetText("nothing", "x");
  EXPECT_EQ(window.GetText("nothing"), "");

  window.SetTicked("check", false);
  EXPECT_FALSE(window.GetTicked("check"));
  window.SetTicked("edit", true);  // not a check box
  EXPECT_FALSE(window.GetTicked("edit"));

  // Appending returns the new row's index, counted from 0, and -1 for a control that is not a
  // list.
  EXPECT_EQ(window.ListAppendRow("edit"), -1);
  EXPECT_EQ(window.ListAppendRow("list"), 0);
  EXPECT_EQ(window.ListAppendRow("list"), 1);
  window.ListSetCell("list", 1, 1, "cell");
  // Rows and columns that do not exist are left alone.
  window.ListSetCell("list", 2, 0, "x");
  window.ListSetCell("list", -1, 0, "x");
  window.ListSetCell("list", 0, 2, "x");
  EXPECT_EQ(window.ListRowCount("list"), 2);
  EXPECT_EQ(window.ListCell("list", 1, 1), "cell");
  // A cell nobody has written reads as empty, which also shows that the rejected writes did not
  // end up in row 0.
  EXPECT_EQ(window.ListCell("list", 0, 0), "");

  window.SetStatusText(1, "new");
  window.SetStatusText(2, "none");
  EXPECT_EQ(window.StatusText(0), "p0");
  EXPECT_EQ(window.StatusText(1), "new");
  EXPECT_EQ(window.StatusText(2), "");

  // The spinner box counts as an edit box too; the label, although it has text, does not.
  EXPECT_EQ(window.FindEditBoxes(), (std::vector<std::string>{"edit", "spin"}));
}

TEST(WindowModelTest, ClickRunsTheHandlerOnlyWhenEnabled) {
  WindowModel window;
  AddSampleControls(window);
  int clicks = 0;
  EXPECT_FALSE(window.Click("button"));  // no handler yet
  window.SetClickHandler("button", [&] {
    ++clicks;
    // This call is made while Click is still running, so it would deadlock if Click held a
    // non-recursive lock on the model around the handler. It also makes the next Click return
    // false, which keeps the count at 2 for three clicks.
    window.SetEnabled("button", false);  // a handler may use the model
  });
  EXPECT_TRUE(window.Click("button"));
  EXPECT_FALSE(window.Click("button"));
  window.SetEnabled("button", true);
  EXPECT_TRUE(window.Click("button"));
  EXPECT_EQ(clicks, 2);
}

TEST(WindowModelTest, ChangesSinceListsEachChangeOnceInOrder) {
  WindowModel window;
  AddSampleControls(window);
  const int32_t edit = window.IndexOf("edit");
  const int32_t list = window.IndexOf("list");
  // Adding controls leaves no change records; ids start to count with the first change after that.
  EXPECT_EQ(window.LastChangeId(), 0u);

  window.SetText("edit", "b");
  window.SetText("edit", "b");  // no change, no record
  // Taken after the edit box has changed, so the batch below holds list changes only.
  uint64_t seen = window.LastChangeId();
  window.ListAppendRow("list");
  window.ListSetCell("list", 0, 1, "x");
  window.ListShowRow("list", 0);
  window.ListAppendRow("list");
  window.ListShowRow("list", 0);  // no longer the newest
  window.ListShowRow("list", 5);  // no such row

  ChangeBatch batch = window.ChangesSince(seen);
  EXPECT_FALSE(batch.everything);
  // Seven calls on the list would be wrong here: the five records are the append, the cell, row 0
  // shown while it was the only row, the second append, and row 0 shown again with row 1 below it.
  // Asking for row 5 leaves no record.
  ASSERT_EQ(batch.changes.size(), 5u);
  EXPECT_EQ(batch.changes[0].kind, ChangeKind::kRowsAdded);
  EXPECT_EQ(batch.changes[1].kind, ChangeKind::kCell);
  EXPECT_EQ(batch.changes[2].kind, ChangeKind::kShowNewestRow);
  EXPECT_EQ(batch.changes[4].kind, ChangeKind::kShowRow);
  for (const Change& change : batch.changes) EXPECT_EQ(change.control, list);
  EXPECT_EQ(batch.lastId, window.LastChangeId());
  // Asking from 0 goes back to the very first record, the edit box's.
  EXPECT_EQ(window.ChangesSince(0).changes.front().control, edit);
  EXPECT_TRUE(window.ChangesSince(batch.lastId).changes.empty());
}

// A view reads the row count after the batch; rows appended in between must
// not turn "show the newest row" into "show a row above the bottom", which
// would stop the view from following.
TEST(WindowModelTest, ASummaryKeepsTheNewestRowNewestAndTheLastRowAsked) {
  WindowModel window;
  AddSampleControls(window);
  const int32_t list = window.IndexOf("list");
  const uint64_t seen = window.LastChangeId();
  window.ListAppendRow("list");
  window.ListAppendRow("list");
  // Row 1 is the bottom row at this moment, so the request is recorded as one for the newest row.
  // The cell write after it must not cancel that.
  window.ListShowRow("list", 1);
  window.ListSetCell("list", 0, 1, "x");
  const ChangeSummary newest = SummariseChanges(window.ChangesSince(seen), 10);
  ASSERT_EQ(newest.lists.count(list), 1u);
  EXPECT_TRUE(newest.lists.at(list).rowsAdded);
  EXPECT_EQ(newest.lists.at(list).showRow, 1);
  EXPECT_TRUE(newest.lists.at(list).showNewest);
  EXPECT_EQ(newest.lists.at(list).firstChanged, 0);

  // Starting from a later id leaves the first request out, so this summary sees only the one for
  // row 0.
  const uint64_t later = window.LastChangeId();
  window.ListShowRow("list", 0);  // a row above the bottom asked last wins
  const ChangeSummary above = SummariseChanges(window.ChangesSince(later), 10);
  EXPECT_EQ(above.lists.at(list).showRow, 0);
  EXPECT_FALSE(above.lists.at(list).showNewest);
  // The second argument is an exclusive bound on control indexes: with the list's own index as the
  // bound, its changes are left out. The 10 used above lies beyond all seven sample controls.
  EXPECT_TRUE(SummariseChanges(window.ChangesSince(later), list).lists.empty());
}

TEST(WindowModelTest, AViewTooFarBehindIsToldToRefreshEverything) {
  WindowModel window;
  AddSampleControls(window);
  window.ListAppendRow("list");
  // Each write has a different text, since writing the same text again may leave no record. That
  // makes 70000 cell changes, more than the model keeps, so a view still at id 0 cannot be given a
  // complete list.
  for (int i = 0; i < 70000; ++i) window.ListSetCell("list", 0, 0, std::to_string(i));
  EXPECT_TRUE(window.ChangesSince(0).everything);
  uint64_t recent = window.LastChangeId() - 10;
  ChangeBatch batch = window.ChangesSince(recent);
  EXPECT_FALSE(batch.everything);
  // A view only ten changes behind still gets them one by one, with ids from recent + 1 to recent
  // + 10.
  EXPECT_EQ(batch.changes.size(), 10u);
  EXPECT_EQ(batch.changes.front().id, recent + 1);
}

// Runs under ThreadSanitizer: writers from many threads, readers and a
// change-following "view" at the same time; afterwards every write is there.
// Alerts wait for the view in order; a window nobody shows keeps only the
// newest few.
TEST(WindowModelTest, AlertsWaitForTheViewAndAreTakenOnce) {
  WindowModel model;
  EXPECT_TRUE(model.TakeAlerts().empty());
  model.PostAlert("first");
  model.PostAlert("second");
  EXPECT_EQ(model.TakeAlerts(), (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(model.TakeAlerts().empty());
  // The count must stay above kMaxPendingAlerts, or nothing would be dropped and the size check
  // would fail.
  for (int i = 0; i < 40; ++i) model.PostAlert(std::to_string(i));
  std::vector<std::string> kept = model.TakeAlerts();
  ASSERT_EQ(kept.size(), WindowModel::kMaxPendingAlerts);
  EXPECT_EQ(kept.back(), "39");
}

TEST(WindowModelConcurrencyTest, ConcurrentReadersAndWritersKeepEveryWrite) {
  WindowModel window;
  AddSampleControls(window);
  constexpr int kWriters = 6;
  constexpr int kRowsEach = 300;
  std::atomic<bool> done{false};

  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&window, w] {
      for (int i = 0; i < kRowsEach; ++i) {
        // The returned index is the only link to the new row: other writers append in the
        // meantime, so taking the last row instead would mix up their cells.
        int32_t row = window.ListAppendRow("list");
        window.ListSetCell("list", row, 0, std::to_string(w));
        window.ListSetCell("list", row, 1, std::to_string(i));
        window.SetText("edit", std::to_string(i));
        // Three writers share each pane, and all six share the edit box and the check box, so
        // these calls really compete.
        window.SetStatusText(w % 2, std::to_string(i));
        window.SetTicked("check", i % 2 == 0);
      }
    });
  }
  // Follows the changes as a view would, carrying lastId from batch to batch. The values read are
  // ignored; the reads are there to overlap with the writes.
  std::thread reader([&] {
    uint64_t seen = 0;
    int32_t list = window.IndexOf("list");
    while (!done.load()) {
      ChangeBatch batch = window.ChangesSince(seen);
      for (const Change& change : batch.changes) {
        if (change.control == list) window.ListCell(list, change.row, 0);
      }
      seen = batch.lastId;
      window.GetText("edit");
      window.FindEditBoxes();
      window.Control(list);
    }
  });
  for (auto& writer : writers) writer.join();
  // Raised only after the writers have finished, so the reader keeps running beside them until the
  // end. It must come before the join, or the reader would never leave its loop.
  done = true;
  reader.join();

  ASSERT_EQ(window.ListRowCount("list"), kWriters * kRowsEach);
  std::set<std::pair<std::string, std::string>> rows;
  for (int32_t row = 0; row < kWriters * kRowsEach; ++row) {
    rows.emplace(window.ListCell("list", row, 0), window.ListCell("list", row, 1));
  }
  // Each writer and step number pair is written once, so 6 * 300 = 1800 distinct pairs mean that
  // no row was lost, doubled or mixed up.
  EXPECT_EQ(rows.size(), static_cast<size_t>(kWriters * kRowsEach));
  // Whatever the interleaving, the last write of all is some writer's last one, and each writer
  // ends with "299".
  EXPECT_EQ(window.GetText("edit"), std::to_string(kRowsEach - 1));
}

TEST(HeadlessToolkitTest, BrowseAnswersFromTheScriptThenCancels) {
  HeadlessToolkit toolkit;
  toolkit.AddBrowseAnswer("/tmp/a");
  EXPECT_EQ(toolkit.BrowseFolder("first", false, ""), "/tmp/a");
  // The single scripted answer has been used up, so this dialog comes back empty, as if cancelled.
  // It is still recorded among the questions asked.
  EXPECT_EQ(toolkit.BrowseFolder("second", true, ""), "");
  ASSERT_EQ(toolkit.Asked().size(), 2u);
  EXPECT_EQ(toolkit.Asked()[1].title, "second");
  EXPECT_TRUE(toolkit.Asked()[1].showFiles);
}

TEST(HeadlessToolkitTest, PumpRunsPostedTasksOnTheWindowThreadOnly) {
  HeadlessToolkit toolkit;
  // Links PumpMessages to this toolkit. The test's own thread, which makes the toolkit and
  // installs the pump, is the window thread here.
  toolkit.InstallPump();
  std::atomic<int> ran{0};
  std::thread worker([&] {
    toolkit.Post([&] { ++ran; });
    PumpMessages();  // not the window thread: nothing runs here
  });
  // Joined before the count is read, so the 0 means that the worker's own pump ran nothing, not
  // that the worker was still on its way.
  worker.join();
  EXPECT_EQ(ran.load(), 0);
  PumpMessages();
  EXPECT_EQ(ran.load(), 1);
}

}  // namespace
}  // namespace tarvik
