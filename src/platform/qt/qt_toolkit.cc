#include "platform/qt/qt_toolkit.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/language/catalogue.h"
#include "platform/sync/pump_messages.h"

namespace tarvik {
namespace {

// A file dialog that also accepts an existing folder, whether it was
// selected or typed, so one dialog picks either.
class FileOrFolderDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && QFileInfo::exists(files.first())) {
      chosen_ = files.first();
      // QFileDialog::accept would open a folder instead of choosing it.
      QDialog::accept();  // NOLINT(bugprone-parent-virtual-call)
      return;
    }
    QFileDialog::accept();
  }

  QString Chosen() const {
    if (!chosen_.isEmpty()) return chosen_;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
  }

 private:
  QString chosen_;
};

}  // namespace

QString ToQString(std::string_view gbk) { return QString::fromStdU16String(GbkToUtf16(gbk)); }

std::string QtToolkit::BrowseFolder(std::string_view title, bool showFiles,
                                    std::string_view startAt) {
  const QString start = ToQString(ShownPath(startAt));
  if (!showFiles) {
    // Only folders can be chosen: a file can no longer pass for one.
    QString folder = QFileDialog::getExistingDirectory(parent_, ToQString(title), start);
    return folder.isEmpty() ? std::string() : Utf16ToGbk(folder.toStdU16String());
  }
  FileOrFolderDialog dialog(parent_, ToQString(title), start);
  // Qt's own dialog on every platform: native ones cannot pick "a file or a folder".
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The files that can be picked are settings files; any other may be shown.
  dialog.setNameFilters({ToQString(Tr("配置文件 (*.ini)")), ToQString(Tr("所有文件 (*)"))});
  if (dialog.exec() != QDialog::Accepted) return {};
  return Utf16ToGbk(dialog.Chosen().toStdU16String());
}

bool QtToolkit::OpenFolder(std::string_view path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(ShownPath(path))));
}

void QtToolkit::CopyText(std::string_view text) {
  QGuiApplication::clipboard()->setText(ToQString(text));
}

std::string QtToolkit::ConfigFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  return folder.isEmpty() ? std::string() : Utf16ToGbk(folder.toStdU16String());
}

void QtToolkit::InstallPump() {
  QThread* windowThread = QThread::currentThread();
  SetPumpMessagesHook([windowThread] {
    if (QThread::currentThread() == windowThread) QCoreApplication::processEvents();
  });
}

}  // namespace tarvik
