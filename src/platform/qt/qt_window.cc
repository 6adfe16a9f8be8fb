#include "platform/qt/qt_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "platform/encoding/encoding.h"
#include "platform/qt/desktop_notice.h"
#include "platform/qt/list_table_model.h"
#include "platform/window/change_summary.h"
#include "text/text.h"

namespace tarvik {
namespace {

QString ToQString(const std::string& gbk) { return QString::fromStdU16String(GbkToUtf16(gbk)); }

std::string ToGbk(const QString& text) { return Utf16ToGbk(text.toStdU16String()); }

void Place(QWidget* widget, const Rect& place) {
  widget->setGeometry(place.x, place.y, place.width, place.height);
}

constexpr int kFlashMilliseconds = 400;
constexpr int kFlashes = 8;

bool AtBottom(const QTableView* view) {
  const QScrollBar* bar = view->verticalScrollBar();
  return bar->value() >= bar->maximum();
}

}  // namespace

QtWindow::QtWindow(WindowModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  Build();
  connect(&timer_, &QTimer::timeout, this, &QtWindow::Refresh);
  timer_.start(kRefreshMilliseconds);
  connect(&flashTimer_, &QTimer::timeout, this, &QtWindow::FlashTab);
}

QtWindow::~QtWindow() = default;

void QtWindow::Build() {
  // Everything the widgets show from here on comes from Refresh.
  seen_ = model_.LastChangeId();
  setWindowTitle(ToQString(model_.Title()));
  const int32_t count = model_.ControlCount();
  widgets_.assign(count, nullptr);
  lists_.assign(count, nullptr);
  following_.assign(count, 0);
  panes_.assign(count, {});
  specs_.resize(count);

  int clientWidth = 0;
  int clientHeight = 0;
  for (int32_t i = 0; i < count; ++i) {
    specs_[i] = model_.Control(i);
    const ControlSpec& spec = specs_[i];
    QWidget* parent = this;
    if (spec.tab >= 0 && spec.tab < i && widgets_[spec.tab]) parent = widgets_[spec.tab];
    widgets_[i] = MakeWidget(i, spec, parent);
    Place(widgets_[i], spec.place);
    if (parent == this) {
      clientWidth = std::max(clientWidth, spec.place.x + spec.place.width);
      clientHeight = std::max(clientHeight, spec.place.y + spec.place.height);
    }
  }
  // The model gives the outer place; the client area is what the controls need.
  Rect place = model_.Place();
  move(place.x, place.y);
  baseSize_ = QSize(std::max(clientWidth, 1), std::max(clientHeight, 1));
  // Smaller than the places were made for, some control would be cut off.
  setMinimumSize(baseSize_);
  resize(baseSize_);
  for (int32_t i = 0; i < count; ++i) {
    if (specs_[i].kind == ControlKind::kTab) ShowPageControls(i, specs_[i].currentPage);
  }
  ApplyAll();
}

QWidget* QtWindow::MakeWidget(int32_t index, const ControlSpec& spec, QWidget* parent) {
  const std::string name = spec.name;
  switch (spec.kind) {
    case ControlKind::kTab: {
      auto* tabs = new QTabWidget(parent);
      for (const std::string& page : spec.pages) tabs->addTab(new QWidget(tabs), ToQString(page));
      // Signals are blocked while the model's page is applied, so the
      // handler hears the user (and ShowPage) only.
      connect(tabs, &QTabWidget::currentChanged, this, [this, index, name](int page) {
        ShowPageControls(index, page);
        model_.SetCurrentPage(name, page);
        model_.UserChanged(name);
      });
      return tabs;
    }
    case ControlKind::kLabel:
      return new QLabel(parent);
    case ControlKind::kEdit: {
      auto* edit = new QLineEdit(parent);
      connect(edit, &QLineEdit::textEdited, this, [this, name](const QString& text) {
        model_.SetText(name, ToGbk(text));
        model_.UserChanged(name);
      });
      return edit;
    }
    case ControlKind::kSpinEdit: {
      auto* spin = new QSpinBox(parent);
      spin->setRange(spec.spinMin, spec.spinMax);
      // Signals are blocked while the model's text is applied, so this only
      // hears the user.
      connect(spin, &QSpinBox::textChanged, this, [this, name](const QString& text) {
        model_.SetText(name, ToGbk(text));
        model_.UserChanged(name);
      });
      // Wide enough for three digits whatever the style draws around them.
      spin->setMinimumWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("100")) + 30);
      return spin;
    }
    case ControlKind::kCheckBox: {
      auto* check = new QCheckBox(parent);
      connect(check, &QCheckBox::clicked, this, [this, name](bool ticked) {
        model_.SetTicked(name, ticked);
        model_.UserChanged(name);
      });
      return check;
    }
    case ControlKind::kButton: {
      auto* button = new QPushButton(parent);
      connect(button, &QPushButton::clicked, this, [this, name] { model_.Click(name); });
      // Enter clicks the focused button, as Space does.
      button->installEventFilter(this);
      if (!spec.shortcut.empty()) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromStdString(spec.shortcut)), this);
        const QString question = ToQString(spec.shortcutQuestion);
        connect(shortcut, &QShortcut::activated, this, [this, name, question] {
          if (!model_.IsEnabled(name)) return;
          if (!question.isEmpty() &&
              QMessageBox::question(this, windowTitle(), question) != QMessageBox::Yes) {
            return;
          }
          model_.Click(name);
        });
      }
      return button;
    }
    case ControlKind::kList: {
      auto* view = new QTableView(parent);
      auto* table = new ListTableModel(model_, index, view);
      lists_[index] = table;
      view->setModel(table);
      view->verticalHeader()->hide();
      view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
      view->verticalHeader()->setDefaultSectionSize(20);
      view->setSelectionBehavior(QAbstractItemView::SelectRows);
      view->setEditTriggers(QAbstractItemView::NoEditTriggers);
      view->setShowGrid(false);
      view->setWordWrap(false);
      // Tab moves on to the next control instead of walking the cells.
      view->setTabKeyNavigation(false);
      const auto columns = static_cast<int32_t>(spec.columns.size());
      if (spec.growingColumn >= 0 && spec.growingColumn < columns) {
        view->horizontalHeader()->setSectionResizeMode(spec.growingColumn, QHeaderView::Stretch);
      } else {
        view->horizontalHeader()->setStretchLastSection(true);
      }
      connect(view, &QTableView::activated, this, [this, name, table](const QModelIndex& at) {
        model_.RowAction(name, WindowModel::kRowActivated, table->ModelRow(at.row()));
      });
      if (!spec.menu.empty()) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QTableView::customContextMenuRequested, this,
                [this, index](const QPoint& at) { ShowRowMenu(index, at); });
      }
      for (size_t c = 0; c < spec.columns.size(); ++c) {
        view->setColumnWidth(static_cast<int>(c), spec.columns[c].width);
      }
      // Whether the view follows the newest rows is decided by where the
      // user leaves it, at the moment they move it: the bar's range grows
      // late (not at all while the view is hidden), so comparing value and
      // range when rows arrive misjudged a view that was at the bottom.
      following_[index] = true;
      QScrollBar* bar = view->verticalScrollBar();
      connect(bar, &QScrollBar::valueChanged, this,
              [this, index, bar](int value) { following_[index] = value >= bar->maximum(); });
      table->SyncRows();
      return view;
    }
    case ControlKind::kStatusBar: {
      auto* bar = new QStatusBar(parent);
      bar->setSizeGripEnabled(false);
      for (const StatusPane& pane : spec.panes) {
        auto* label = new QLabel(bar);
        // A pane of no width takes what the others leave.
        if (pane.width > 0) {
          label->setFixedWidth(pane.width);
          bar->addWidget(label);
        } else {
          bar->addWidget(label, 1);
        }
        panes_[index].push_back(label);
      }
      // A passing notice hides the lasting message; bring it back after.
      connect(bar, &QStatusBar::messageChanged, this, [this, bar](const QString& text) {
        if (text.isEmpty() && !lastStatusMessage_.isEmpty()) bar->showMessage(lastStatusMessage_);
      });
      return bar;
    }
  }
  return new QWidget(parent);
}

void QtWindow::ShowNotices() {
  for (const Notice& notice : model_.TakeNotices()) {
    switch (notice.kind) {
      case NoticeKind::kAlert: {
        // Window-modal but not blocking: the refresh goes on behind it.
        auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), ToQString(notice.text),
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        break;
      }
      case NoticeKind::kStatus:
        for (size_t i = 0; i < specs_.size(); ++i) {
          if (specs_[i].kind != ControlKind::kStatusBar) continue;
          static_cast<QStatusBar*>(widgets_[i])->showMessage(ToQString(notice.text), notice.ms);
          break;
        }
        break;
      case NoticeKind::kDocument:
        ShowDocument(ToQString(notice.title), ToQString(notice.text));
        break;
      case NoticeKind::kDesktop:
        // The taskbar entry asks for attention too, where the desktop has
        // no notification service.
        SendDesktopNotice(ToQString(notice.title), ToQString(notice.text));
        QApplication::alert(this);
        break;
    }
  }
}

void QtWindow::ShowDocument(const QString& title, const QString& html) {
  auto* dialog = new QDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  auto* layout = new QVBoxLayout(dialog);
  auto* browser = new QTextBrowser(dialog);
  browser->setObjectName(QStringLiteral("document"));
  browser->setHtml(html);
  layout->addWidget(browser);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog->resize(720, 520);
  dialog->show();
}

void QtWindow::Refresh() {
  ShowNotices();
  if (model_.LastChangeId() == seen_) return;
  ChangeBatch batch = model_.ChangesSince(seen_);
  seen_ = batch.lastId;
  if (batch.everything) {
    ApplyAll();
    return;
  }
  // Each control's state is applied once, each list gets at most one row
  // insertion and one changed range per refresh.
  const ChangeSummary summary = SummariseChanges(batch, static_cast<int32_t>(widgets_.size()));
  for (int32_t index : summary.states) ApplyState(index);
  for (const auto& [index, work] : summary.lists) {
    ListTableModel* table = lists_[index];
    if (!table) continue;
    // Rows emptied and refilled since the last look may number as many as
    // before: only a reset makes the view forget what it painted.
    if (work.cleared) {
      table->Reset();
    } else if (work.rowsAdded) {
      table->SyncRows();
    }
    if (work.firstChanged >= 0) table->RowsChanged(work.firstChanged, work.lastChanged);
    // Like a terminal, the view follows the newest rows only while the
    // user has not scrolled away from them.
    if (work.showRow >= 0 && following_[index] && !table->NewestFirst()) {
      auto* view = static_cast<QTableView*>(widgets_[index]);
      if (work.showNewest || work.showRow >= table->rowCount() - 1) {
        view->scrollToBottom();
      } else {
        view->scrollTo(table->index(work.showRow, 0));  // away from the bottom: it stops
      }
    }
  }
  KeepFollowing();
}

void QtWindow::KeepFollowing() {
  // A view shown again, or grown shorter, has a longer range than when it
  // last scrolled: one that follows goes on to the newest row.
  for (size_t index = 0; index < lists_.size(); ++index) {
    ListTableModel* table = lists_[index];
    if (table == nullptr || !following_[index] || table->NewestFirst()) continue;
    auto* view = static_cast<QTableView*>(widgets_[index]);
    if (!view->isVisible() || table->rowCount() == 0 || AtBottom(view)) continue;
    view->scrollToBottom();
  }
}

void QtWindow::ApplyAll() {
  for (int32_t i = 0; i < static_cast<int32_t>(widgets_.size()); ++i) {
    ApplyState(i);
    if (lists_[i]) {
      lists_[i]->SyncRows();
      lists_[i]->RowsChanged(0, model_.ListRowCount(i) - 1);
    }
  }
}

void QtWindow::ApplyState(int32_t index) {
  ControlSpec spec = model_.Control(index);
  QWidget* widget = widgets_[index];
  widget->setEnabled(spec.enabled);
  const QString text = ToQString(spec.text);
  switch (spec.kind) {
    case ControlKind::kLabel:
      static_cast<QLabel*>(widget)->setText(text);
      break;
    case ControlKind::kEdit: {
      auto* edit = static_cast<QLineEdit*>(widget);
      // Setting an equal text would only move the user's cursor.
      if (edit->text() != text) {
        edit->setText(text);
        // Show the start of a long text unless the user is editing it.
        if (!edit->hasFocus()) edit->setCursorPosition(0);
      }
      break;
    }
    case ControlKind::kSpinEdit: {
      auto* spin = static_cast<QSpinBox*>(widget);
      if (spin->text() != text) {
        QSignalBlocker quiet(spin);
        spin->setValue(ToInt(spec.text));
      }
      break;
    }
    case ControlKind::kCheckBox: {
      auto* check = static_cast<QCheckBox*>(widget);
      check->setText(text);
      check->setChecked(spec.ticked);
      break;
    }
    case ControlKind::kButton:
      static_cast<QPushButton*>(widget)->setText(text);
      break;
    case ControlKind::kStatusBar: {
      const auto& labels = panes_[index];
      for (size_t i = 0; i < labels.size() && i < spec.panes.size(); ++i) {
        labels[i]->setText(ToQString(spec.panes[i].text));
      }
      // Only a new lasting message replaces what the bar shows: the panes
      // change every second and must not wipe a passing notice.
      if (text != lastStatusMessage_) {
        lastStatusMessage_ = text;
        auto* bar = static_cast<QStatusBar*>(widget);
        if (text.isEmpty()) {
          bar->clearMessage();
        } else {
          bar->showMessage(text);
        }
      }
      break;
    }
    case ControlKind::kTab:
      ApplyTab(index, spec);
      break;
    case ControlKind::kList:
      break;
  }
}

void QtWindow::ApplyTab(int32_t index, const ControlSpec& spec) {
  auto* tabs = static_cast<QTabWidget*>(widgets_[index]);
  for (int page = 0; page < tabs->count() && page < static_cast<int>(spec.pages.size()); ++page) {
    tabs->setTabText(page, ToQString(spec.pages[static_cast<size_t>(page)]));
  }
  if (spec.currentPage != tabs->currentIndex() && spec.currentPage < tabs->count()) {
    QSignalBlocker quiet(tabs);
    tabs->setCurrentIndex(spec.currentPage);
    ShowPageControls(index, spec.currentPage);
  }
  QTabBar* bar = tabs->tabBar();
  const QColor normal = bar->palette().color(QPalette::WindowText);
  for (int page = 0; page < tabs->count(); ++page) bar->setTabTextColor(page, normal);
  if (spec.highlightedPage >= 0 && spec.highlightedPage < tabs->count()) {
    bar->setTabTextColor(spec.highlightedPage, Qt::red);
    if (flashTab_ != index || !flashTimer_.isActive()) {
      flashTab_ = index;
      flashesLeft_ = kFlashes;
      flashTimer_.start(kFlashMilliseconds);
    }
  } else if (flashTab_ == index) {
    flashTimer_.stop();
    flashTab_ = -1;
  }
}

void QtWindow::FlashTab() {
  if (flashTab_ < 0) return;
  ControlSpec spec = model_.Control(flashTab_);
  auto* tabs = static_cast<QTabWidget*>(widgets_[flashTab_]);
  const int page = spec.highlightedPage;
  if (page < 0 || page >= tabs->count() || --flashesLeft_ <= 0) {
    flashTimer_.stop();
    if (page >= 0 && page < tabs->count()) tabs->tabBar()->setTabTextColor(page, Qt::red);
    return;
  }
  const QColor normal = tabs->tabBar()->palette().color(QPalette::WindowText);
  tabs->tabBar()->setTabTextColor(page, flashesLeft_ % 2 == 0 ? Qt::red : normal);
}

void QtWindow::ShowRowMenu(int32_t index, const QPoint& at) {
  auto* view = static_cast<QTableView*>(widgets_[index]);
  const QModelIndex cell = view->indexAt(at);
  if (!cell.isValid()) return;
  const int32_t row = lists_[index]->ModelRow(cell.row());
  const ControlSpec& spec = specs_[index];
  QMenu menu(view);
  for (size_t i = 0; i < spec.menu.size(); ++i) {
    QAction* action = menu.addAction(ToQString(spec.menu[i]));
    action->setData(static_cast<int>(i));
    action->setEnabled(model_.RowActionEnabled(spec.name, static_cast<int32_t>(i), row));
  }
  QAction* chosen = menu.exec(view->viewport()->mapToGlobal(at));
  if (chosen) model_.RowAction(spec.name, chosen->data().toInt(), row);
}

void QtWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void QtWindow::Layout() {
  // Each control keeps its place plus what its anchors take of the growth
  // of its parent: the window, or the tab control it sits on.
  std::vector<QSize> growth(widgets_.size());
  const QSize windowGrowth = size() - baseSize_;
  for (size_t i = 0; i < widgets_.size(); ++i) {
    const ControlSpec& spec = specs_[i];
    const bool onTab = spec.tab >= 0 && static_cast<size_t>(spec.tab) < i;
    const QSize grown = onTab ? growth[static_cast<size_t>(spec.tab)] : windowGrowth;
    const int dx = std::max(grown.width(), 0);
    const int dy = std::max(grown.height(), 0);
    Rect place = spec.place;
    if ((spec.anchors & kGrowWidth) != 0) place.width += dx;
    if ((spec.anchors & kGrowHeight) != 0) place.height += dy;
    if ((spec.anchors & kFollowRight) != 0) place.x += dx;
    if ((spec.anchors & kFollowBottom) != 0) place.y += dy;
    Place(widgets_[i], place);
    growth[i] = QSize(place.width - spec.place.width, place.height - spec.place.height);
  }
}

void QtWindow::closeEvent(QCloseEvent* event) {
  const QString question = ToQString(model_.CloseQuestion());
  if (!question.isEmpty() &&
      QMessageBox::question(this, windowTitle(), question) != QMessageBox::Yes) {
    event->ignore();
    return;
  }
  event->accept();
}

bool QtWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
      button->animateClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void QtWindow::ShowPageControls(int32_t tab, int page) {
  for (size_t i = 0; i < specs_.size(); ++i) {
    if (specs_[i].tab != tab) continue;
    widgets_[i]->setVisible(specs_[i].page == page);
    widgets_[i]->raise();
  }
}

void QtWindow::ShowPage(int page) {
  for (size_t i = 0; i < specs_.size(); ++i) {
    if (specs_[i].kind == ControlKind::kTab) {
      static_cast<QTabWidget*>(widgets_[i])->setCurrentIndex(page);
      return;
    }
  }
}

QWidget* QtWindow::ControlWidget(std::string_view name) const {
  int32_t index = model_.IndexOf(name);
  if (index < 0 || index >= static_cast<int32_t>(widgets_.size())) return nullptr;
  return widgets_[index];
}

}  // namespace tarvik
