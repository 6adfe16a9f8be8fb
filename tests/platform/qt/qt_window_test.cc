#include "platform/qt/qt_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/qt_toolkit.h"
#include "platform/sync/pump_messages.h"
#include "support/modal_answer.h"

namespace tarvik {
namespace {

ControlSpec Spec(const char* name, ControlKind kind, const char* text, Rect place) {
  ControlSpec spec;
  spec.name = name;
  spec.kind = kind;
  spec.text = text;
  spec.place = place;
  return spec;
}

class QtWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model_.SetWindow("\xB4\xB0", Rect{50, 50, 400, 300});  // 窗
    ControlSpec tab = Spec("tab", ControlKind::kTab, "", {2, 0, 396, 260});
    tab.pages = {"one", "two"};
    int32_t tabIndex = model_.AddControl(tab);
    ControlSpec status = Spec("status", ControlKind::kStatusBar, "", {0, 260, 400, 20});
    status.panes = {{100, "a"}, {100, "b"}};
    model_.AddControl(status);
    auto onPage = [&](ControlSpec spec, int page) {
      spec.tab = tabIndex;
      spec.page = page;
      model_.AddControl(spec);
    };
    ControlSpec list = Spec("list", ControlKind::kList, "", {8, 30, 380, 180});
    list.columns = {{"n", 50}, {"\xC3\xFB", 100}, {"x", 80}};
    list.growingColumn = 1;
    list.menu = {"open", "retry"};
    onPage(list, 0);
    onPage(Spec("button", ControlKind::kButton, "go", {8, 220, 80, 30}), 0);
    onPage(Spec("edit", ControlKind::kEdit, "\xD6\xD0", {8, 30, 200, 24}), 1);
    ControlSpec spin = Spec("spin", ControlKind::kSpinEdit, "5", {8, 60, 60, 24});
    spin.spinMin = 1;
    spin.spinMax = 100;
    onPage(spin, 1);
    ControlSpec check = Spec("check", ControlKind::kCheckBox, "c", {8, 90, 100, 24});
    check.ticked = true;
    onPage(check, 1);
    window_ = std::make_unique<QtWindow>(model_);
    window_->show();
  }

  template <typename T>
  T* Widget(const char* name) {
    return qobject_cast<T*>(window_->ControlWidget(name));
  }

  // Appends |count| rows to "list" as a crawl does, each shown as it comes,
  // with the window refreshing between batches.
  void AddRows(int count) {
    for (int i = 0; i < count; ++i) {
      int row = model_.ListAppendRow("list");
      model_.ListSetCell("list", row, 0, std::to_string(row + 1));
      model_.ListShowRow("list", row);
      if (i % 3 == 0) {
        window_->Refresh();
        QTest::qWait(5);
      }
    }
    window_->Refresh();
    QTest::qWait(50);
  }

  // Whether the list's last row is inside its viewport.
  bool LastRowVisible() {
    auto* view = Widget<QTableView>("list");
    QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
    return view->viewport()->rect().contains(view->visualRect(last));
  }

  WindowModel model_;
  std::unique_ptr<QtWindow> window_;
};

TEST_F(QtWindowTest, WidgetsShowTheModelAndPagesSwitch) {
  EXPECT_EQ(window_->windowTitle(), QString::fromUtf8("窗"));
  EXPECT_EQ(Widget<QLineEdit>("edit")->text(), QString::fromUtf8("中"));
  EXPECT_EQ(Widget<QSpinBox>("spin")->value(), 5);
  EXPECT_TRUE(Widget<QCheckBox>("check")->isChecked());
  EXPECT_EQ(Widget<QTableView>("list")->columnWidth(2), 80);
  EXPECT_EQ(Widget<QTableView>("list")->geometry(), QRect(8, 30, 380, 180));
  EXPECT_TRUE(Widget<QTableView>("list")->isVisible());
  EXPECT_FALSE(Widget<QLineEdit>("edit")->isVisible());
  window_->ShowPage(1);
  EXPECT_FALSE(Widget<QTableView>("list")->isVisible());
  EXPECT_TRUE(Widget<QLineEdit>("edit")->isVisible());
}

TEST_F(QtWindowTest, UserInputReachesTheModel) {
  window_->ShowPage(1);
  QLineEdit* edit = Widget<QLineEdit>("edit");
  edit->selectAll();
  QTest::keyClicks(edit, "typed");
  EXPECT_EQ(model_.GetText("edit"), "typed");

  QSpinBox* spin = Widget<QSpinBox>("spin");
  spin->selectAll();
  QTest::keyClicks(spin, "42");
  EXPECT_EQ(model_.GetText("spin"), "42");

  QTest::mouseClick(Widget<QCheckBox>("check"), Qt::LeftButton, {}, QPoint(8, 12));
  EXPECT_FALSE(model_.GetTicked("check"));

  // The model's own change to an unchanged text does not disturb the widget.
  window_->Refresh();
  EXPECT_EQ(edit->text(), "typed");
}

TEST_F(QtWindowTest, WorkerChangesShowInTheWidgets) {
  std::thread worker([this] {
    model_.SetText("edit", "\xB9\xA4");  // 工
    model_.SetText("spin", "12abc");
    model_.SetTicked("check", false);
    model_.SetEnabled("button", false);
    model_.SetStatusText(1, "\xD7\xB4");  // 状
    model_.ListAppendRow("list");
    model_.ListSetCell("list", 0, 1, "\xC3\xFB");
  });
  worker.join();
  // The view pulls on its timer: wait for it, however slow the machine is.
  QTRY_COMPARE_WITH_TIMEOUT(Widget<QLineEdit>("edit")->text(), QString::fromUtf8("工"), 10000);
  EXPECT_EQ(Widget<QSpinBox>("spin")->value(), 12);
  EXPECT_EQ(model_.GetText("spin"), "12");  // the model keeps the number it shows
  EXPECT_FALSE(Widget<QCheckBox>("check")->isChecked());
  EXPECT_FALSE(Widget<QPushButton>("button")->isEnabled());
  QList<QLabel*> panes = Widget<QStatusBar>("status")->findChildren<QLabel*>();
  ASSERT_EQ(panes.size(), 2);
  EXPECT_EQ(panes[1]->text(), QString::fromUtf8("状"));
  QAbstractItemModel* table = Widget<QTableView>("list")->model();
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->index(0, 1).data().toString(), QString::fromUtf8("名"));
}

// A passing notice shows over the lasting message and outlives the panes'
// changes; when it passes, the lasting message comes back.
TEST_F(QtWindowTest, StatusNoticesPassOverTheLastingMessage) {
  auto* bar = Widget<QStatusBar>("status");
  model_.SetStatusMessage("lasting");
  window_->Refresh();
  EXPECT_EQ(bar->currentMessage(), "lasting");
  model_.PostStatusNotice("notice", 300);
  window_->Refresh();
  for (int second = 0; second < 3; ++second) {
    model_.SetStatusText(0, std::to_string(second));  // as a running crawl does
    window_->Refresh();
    EXPECT_EQ(bar->currentMessage(), "notice");
  }
  QTRY_COMPARE_WITH_TIMEOUT(bar->currentMessage(), QString("lasting"), 5000);
}

// A worker's alert becomes a message box over the window, without blocking
// the view.
TEST_F(QtWindowTest, AWorkersAlertShowsAMessageBox) {
  std::thread worker([this] { model_.PostAlert("\xB4\xED\xCE\xF3"); });  // 错误
  worker.join();
  QMessageBox* box = nullptr;
  QTRY_VERIFY_WITH_TIMEOUT((box = window_->findChild<QMessageBox*>()) != nullptr, 10000);
  EXPECT_EQ(box->text(), QString::fromUtf8("错误"));
  EXPECT_TRUE(box->isVisible());
  model_.SetText("edit", "x");  // the view still follows the model behind it
  QTRY_COMPARE_WITH_TIMEOUT(Widget<QLineEdit>("edit")->text(), QString("x"), 10000);
  box->close();
}

// A list emptied and refilled to as many rows between two refreshes once
// kept painting the old rows: the view must be told to forget them.
TEST_F(QtWindowTest, ListClearedAndRefilledBetweenRefreshesIsRepainted) {
  for (int i = 0; i < 3; ++i) model_.ListSetCell("list", model_.ListAppendRow("list"), 0, "old");
  window_->Refresh();
  QAbstractItemModel* table = Widget<QTableView>("list")->model();
  QSignalSpy resets(table, &QAbstractItemModel::modelReset);
  model_.ListClear("list");
  for (int i = 0; i < 3; ++i) model_.ListAppendRow("list");
  window_->Refresh();
  EXPECT_EQ(resets.count(), 1);
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->index(0, 0).data().toString(), "");
}

TEST_F(QtWindowTest, ClickRunsItsHandlerOnTheWindowThread) {
  QThread* handlerThread = nullptr;
  model_.SetClickHandler("button", [&] { handlerThread = QThread::currentThread(); });
  QTest::mouseClick(Widget<QPushButton>("button"), Qt::LeftButton);
  EXPECT_EQ(handlerThread, QThread::currentThread());
  EXPECT_EQ(handlerThread, qApp->thread());
}

// Like a terminal: new rows are followed while the view shows the last one,
// and a user who scrolled up to read is left where they are.
TEST_F(QtWindowTest, TheListFollowsNewRowsOnlyFromTheBottom) {
  QTableView* view = Widget<QTableView>("list");
  QScrollBar* bar = view->verticalScrollBar();
  auto addRows = [&](int count) { AddRows(count); };
  addRows(60);
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  addRows(40);
  EXPECT_EQ(bar->value(), bar->maximum());

  bar->setValue(bar->maximum() / 2);
  const int reading = bar->value();
  addRows(30);
  EXPECT_EQ(bar->value(), reading);
  bar->setValue(bar->maximum());  // back at the bottom: following again
  addRows(30);
  EXPECT_EQ(bar->value(), bar->maximum());

  // The crawl may add a row between the newest row's "show me" and the
  // view's look: that row is still the bottom, and the view keeps following.
  model_.ListShowRow("list", model_.ListAppendRow("list"));
  model_.ListAppendRow("list");
  window_->Refresh();
  addRows(30);
  EXPECT_EQ(bar->value(), bar->maximum());
}

// Whatever the user does that leaves the view at the bottom (switching tabs
// while rows arrive, Ctrl+End, clicking a row) it goes on following.
TEST_F(QtWindowTest, TheListKeepsFollowingThroughTabSwitchesKeysAndClicks) {
  QTableView* view = Widget<QTableView>("list");
  AddRows(60);
  ASSERT_TRUE(LastRowVisible());

  window_->ShowPage(1);  // rows arrive while the list is hidden
  AddRows(50);
  window_->ShowPage(0);
  window_->Refresh();
  QTest::qWait(50);
  EXPECT_TRUE(LastRowVisible());
  AddRows(20);
  EXPECT_TRUE(LastRowVisible());

  view->verticalScrollBar()->setValue(0);  // the user goes to the top to read
  AddRows(10);
  EXPECT_FALSE(LastRowVisible());
  view->setFocus();
  QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
  QTest::qWait(50);
  AddRows(40);
  EXPECT_TRUE(LastRowVisible());

  QRect cell = view->visualRect(view->model()->index(view->model()->rowCount() - 3, 1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QTest::qWait(50);
  AddRows(40);
  EXPECT_TRUE(LastRowVisible());
}

// The names column takes the room a wider list gives, and a cell cut
// short shows its whole text when the pointer rests on it.
TEST_F(QtWindowTest, TheGrowingColumnTakesTheRoomAndCutCellsShowWhole) {
  QTableView* view = Widget<QTableView>("list");
  const int names = view->columnWidth(1);
  const int last = view->columnWidth(2);
  view->resize(view->size() + QSize(300, 0));
  QApplication::processEvents();
  EXPECT_EQ(view->columnWidth(1), names + 300);
  EXPECT_EQ(view->columnWidth(2), last);

  const std::string reason(400, 'r');
  model_.ListSetCell("list", model_.ListAppendRow("list"), 2, reason + "<b>");
  window_->Refresh();
  const QString tip = view->model()->index(0, 2).data(Qt::ToolTipRole).toString();
  EXPECT_TRUE(tip.contains(QString::fromStdString(reason + "&lt;b&gt;"))) << tip.toStdString();
}

// A row's menu greys what the row does not offer, and choosing a caption
// runs the row's action.
TEST_F(QtWindowTest, TheRowMenuOffersOnlyWhatTheRowAllows) {
  QTableView* view = Widget<QTableView>("list");
  AddRows(2);
  std::vector<int> ran;
  model_.SetRowHandler("list",
                       [&](int32_t action, int32_t row) { ran.push_back(action * 10 + row); });
  model_.SetRowActionFilter("list",
                            [](int32_t action, int32_t row) { return action != 1 || row == 0; });
  for (int row : {0, 1}) {
    std::vector<bool> enabled;
    test::WhenPopupOpens<QMenu>([&](QMenu* menu) {
      for (QAction* action : menu->actions()) enabled.push_back(action->isEnabled());
      QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                        menu->actionGeometry(menu->actions().back()).center());
      if (menu->isVisible()) menu->close();  // a greyed caption keeps it open
    });
    emit view->customContextMenuRequested(view->visualRect(view->model()->index(row, 0)).center());
    EXPECT_EQ(enabled, (std::vector<bool>{true, row == 0})) << row;
  }
  EXPECT_EQ(ran, std::vector<int>{10});  // the greyed caption ran nothing
}

TEST_F(QtWindowTest, ManyWorkersWritingCellsWhileTheViewRepaints) {
  constexpr int kRows = 500;
  constexpr int kThreads = 8;
  constexpr int kWritesEach = 10000 / kThreads;
  for (int i = 0; i < kRows; ++i) model_.ListAppendRow("list");
  QTableView* view = Widget<QTableView>("list");
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kWritesEach; ++i) {
        int row = (i * 7 + t * 13) % kRows;
        model_.ListSetCell("list", row, t % 3, std::to_string(t) + ":" + std::to_string(i));
        if (i % 100 == 0) model_.ListShowRow("list", row);
      }
      ++finished;
    });
  }
  while (finished.load() < kThreads) {
    QCoreApplication::processEvents();
    view->viewport()->repaint();
  }
  for (auto& worker : workers) worker.join();
  window_->Refresh();

  QAbstractItemModel* table = view->model();
  ASSERT_EQ(table->rowCount(), kRows);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < 3; ++column) {
      ASSERT_EQ(table->index(row, column).data().toString().toStdString(),
                model_.ListCell("list", row, column));
    }
  }
}

TEST_F(QtWindowTest, PumpMessagesRunsQtEventsOnTheWindowThreadOnly) {
  QtToolkit::InstallPump();
  bool ran = false;
  QMetaObject::invokeMethod(
      qApp, [&] { ran = true; }, Qt::QueuedConnection);
  std::thread([] { PumpMessages(); }).join();
  EXPECT_FALSE(ran);
  PumpMessages();
  EXPECT_TRUE(ran);
  SetPumpMessagesHook({});
}

}  // namespace
}  // namespace tarvik
