// Answers a Qt modal dialog a test's action opens: polls for it on the
// window thread, since the action blocks in the dialog's own event loop.
#pragma once

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <functional>

namespace tarvik::test {

// Runs |answer| on the first modal dialog of type T once it is open. Gives
// up after 20 s without one, so it never answers a later test's dialog.
template <typename T>
void WhenModalOpens(std::function<void(T*)> answer) {
  auto* timer = new QTimer(qApp);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  QObject::connect(timer, &QTimer::timeout, [timer, answer, deadline] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog && std::chrono::steady_clock::now() <= deadline) return;
    timer->stop();
    timer->deleteLater();
    if (dialog) answer(dialog);
  });
  timer->start(10);
}

}  // namespace tarvik::test
