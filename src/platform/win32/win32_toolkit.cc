/*
 * Serves a window's requests to the desktop through shell and clipboard calls. Text and paths
 * arrive from the program in its own encoding, are widened for the system call, and a chosen path
 * is turned back into GBK on the way out. Dialogs, Explorer and the clipboard are opened on behalf
 * of owner_. The pump is separate from these: it leaves a hook behind that empties the message
 * queue of the thread that installed it.
 */
#include "platform/win32/win32_toolkit.h"

#include <shellapi.h>
#include <shobjidl.h>

#include <cstring>
#include <string>

#include "platform/fs/file_system.h"
#include "platform/language/catalogue.h"
#include "platform/sync/pump_messages.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/win32_control.h"
#include "platform/win32/win32_window.h"

namespace tarvik {
namespace {

// A COM interface released when it goes.
template <typename T>
class ComPointer {
 public:
  ComPointer() = default;
  ~ComPointer() {
    if (pointer_) pointer_->Release();
  }
  // A copy would release the same reference a second time.
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  // Gives the raw slot to a call that fills it. What the slot already holds is not released, so
  // use it on an empty pointer.
  T** Out() { return &pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  T* Get() const { return pointer_; }

 private:
  T* pointer_ = nullptr;
};

}  // namespace

std::string Win32Toolkit::BrowseFolder(std::string_view title, bool showFiles,
                                       std::string_view startAt) {
  // Locals go in reverse order, so being declared first makes this outlive the interface pointers
  // below.
  const ComApartment com;
  ComPointer<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.Out())))) {
    return {};
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // A file system item is required because SIGDN_FILESYSPATH below has to yield a path; the second
  // flag keeps browsing from moving the process's current directory.
  options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
  if (!showFiles) options |= FOS_PICKFOLDERS;
  dialog->SetOptions(options);
  if (showFiles) {
    // The files that can be picked are settings files; any other may be shown.
    const std::wstring settings = WideFromGbk(Tr("配置文件 (*.ini)"));
    const std::wstring all = WideFromGbk(Tr("所有文件 (*)"));
    const COMDLG_FILTERSPEC types[] = {{settings.c_str(), L"*.ini"}, {all.c_str(), L"*.*"}};
    dialog->SetFileTypes(2, types);
  }
  dialog->SetTitle(WideFromGbk(title).c_str());
  // A start folder that cannot be parsed is passed over, and the dialog opens where the system
  // chooses.
  if (!startAt.empty()) {
    ComPointer<IShellItem> folder;
    const std::wstring start = FsPath(startAt).make_preferred().wstring();
    if (SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(folder.Out())))) {
      dialog->SetFolder(folder.Get());
    }
  }
  if (FAILED(dialog->Show(owner_))) return {};  // cancelled
  ComPointer<IShellItem> chosen;
  if (FAILED(dialog->GetResult(chosen.Out()))) return {};
  wchar_t* path = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return {};
  std::string gbk = GbkFromWide(path);
  // The shell allocated the path for the caller, so it is freed here, after the conversion has
  // read it.
  CoTaskMemFree(path);
  return gbk;
}

bool Win32Toolkit::OpenFolder(std::string_view path) {
  const std::wstring folder = FsPath(path).make_preferred().wstring();
  // The value returned is not a real handle: above 32 means success, anything lower is an error
  // code.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(owner_, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

void Win32Toolkit::CopyText(std::string_view text) {
  // Text on the Windows clipboard ends its lines in CR LF.
  std::wstring wide;
  for (wchar_t c : WideFromGbk(text)) {
    // A CR is added only where none stands before the LF: "a\nb" becomes "a\r\nb", and "a\r\nb"
    // stays as it is.
    if (c == L'\n' && (wide.empty() || wide.back() != L'\r')) wide += L'\r';
    wide += c;
  }
  if (!OpenClipboard(owner_)) return;
  EmptyClipboard();
  // The format needs the closing null: "ab" takes 3 characters, 6 bytes.
  const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory) {
    void* target = GlobalLock(memory);
    if (target) {
      std::memcpy(target, wide.c_str(), bytes);
      GlobalUnlock(memory);
      // The clipboard owns the memory once it takes it.
      if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

std::string Win32Toolkit::ConfigFolder() { return UserDataDirectory(); }

void Win32Toolkit::InstallPump(Win32Window* window) {
  const DWORD windowThread = GetCurrentThreadId();
  Win32Window* view = window;
  SetPumpMessagesHook([windowThread, view] {
    if (GetCurrentThreadId() != windowThread) return;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // A quit is for the message loop that waits for it.
      if (message.message == WM_QUIT) {
        // PeekMessageW has removed the quit, so it is posted again; going on with the loop would
        // just fetch it once more.
        PostQuitMessage(static_cast<int>(message.wParam));
        return;
      }
      if (view && view->PreTranslate(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  });
}

}  // namespace tarvik
