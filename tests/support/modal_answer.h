// Answers a Qt modal dialog or popup menu a test's action opens: polls for
// it on the window thread, since the action blocks in its own event loop.
#pragma once

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <functional>
#include <utility>

namespace tarvik::test {

// Runs |answer| on the first widget of type T that |find| gives once it is
// open. Gives up after 20 s without one, so it never answers a later test's.
template <typename T>
void WhenOpens(QWidget* (*find)(), std::function<void(T*)> answer) {
  auto* timer = new QTimer(qApp);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  QObject::connect(timer, &QTimer::timeout, [timer, find, answer, deadline] {
    auto* widget = qobject_cast<T*>(find());
    if (!widget && std::chrono::steady_clock::now() <= deadline) return;
    timer->stop();
    timer->deleteLater();
    if (widget) answer(widget);
  });
  timer->start(10);
}

// Runs |answer| on the first modal dialog of type T once it is open.
template <typename T>
void WhenModalOpens(std::function<void(T*)> answer) {
  WhenOpens<T>(&QApplication::activeModalWidget, std::move(answer));
}

// Runs |answer| on the first popup (a context menu) of type T once it is open.
template <typename T>
void WhenPopupOpens(std::function<void(T*)> answer) {
  WhenOpens<T>(&QApplication::activePopupWidget, std::move(answer));
}

}  // namespace tarvik::test
