/*
 * Starts conversion batches from the system's open dialog and puts a shortcut to the program in
 * the user's Send To folder. AskForPaths sets up the dialog for multiple files or folders on disk
 * and returns the chosen items' file-system paths. AddPhotosWithDialog hands a non-empty list to
 * RunBatchWithProgress through BatchLaunchFrom, the same route OnDrop uses. AddToSendToMenu builds
 * the link path from the Send To folder and appTitle, writes the link through SaveShortcut, and
 * reports the outcome in a message box. The dialog and the shell link are COM objects, so the
 * thread must already have COM initialised.
 */
#include "app/add_photos.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/hand_over.h"
#include "batch/drop_list.h"
#include "batch/win32/processing_dialog.h"
#include "platform/process.h"
#include "win32/scoped_win.h"

namespace korvane {
namespace {

// What the converter takes, as the dialog's first filter.
constexpr COMDLG_FILTERSPEC kPhotoTypes[] = {
    {L"写真 (JPEG, PNG, WebP, HEIC, AVIF)",
     L"*.jpg;*.jpeg;*.jpe;*.jif;*.jfif;*.jfi;*.png;*.webp;*.heic;*.heif;*.hif;*.avif"},
    {L"すべてのファイル", L"*.*"},
};

// The chosen items' file-system paths, in the dialog's order; empty when
// the dialog was cancelled or failed.
std::vector<std::u16string> AskForPaths(HWND window, bool folders) {
  UniqueCom<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(dialog.put()))))
    return {};
  FILEOPENDIALOGOPTIONS options = 0;
  // The dialog's own flags are kept and only added to; if GetOptions fails, options stays 0 and
  // only the flags below are set.
  dialog->GetOptions(&options);
  options |= FOS_ALLOWMULTISELECT | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
  // Folder mode swaps the file picker for a folder picker, so FOS_FILEMUSTEXIST applies only when
  // picking files.
  options |= folders ? FOS_PICKFOLDERS : FOS_FILEMUSTEXIST;
  dialog->SetOptions(options);
  if (folders) {
    dialog->SetTitle(L"変換するフォルダを選ぶ（中の写真をすべて変換します）");
  } else {
    dialog->SetTitle(L"変換する写真を選ぶ");
    dialog->SetFileTypes(ARRAYSIZE(kPhotoTypes), kPhotoTypes);
  }
  // Show fails when the user cancels as well as on error, and either way the caller gets an empty
  // list and starts nothing.
  if (FAILED(dialog->Show(window))) return {};  // cancelled, too
  UniqueCom<IShellItemArray> items;
  if (FAILED(dialog->GetResults(items.put()))) return {};
  DWORD count = 0;
  items->GetCount(&count);
  std::vector<std::u16string> paths;
  for (DWORD i = 0; i < count; ++i) {
    UniqueCom<IShellItem> item;
    PWSTR path = nullptr;
    // An item that cannot be fetched or has no file-system path is skipped, so the list can be
    // shorter than count; the others keep the dialog's order.
    if (FAILED(items->GetItemAt(i, item.put())) || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) continue;
    paths.push_back(U16(path));
    // GetDisplayName allocates the string with the COM task allocator, so it is freed here once it
    // has been converted.
    CoTaskMemFree(path);
  }
  return paths;
}

// Makes the shortcut; false when any step fails.
bool SaveShortcut(const std::wstring& link, const std::wstring& target) {
  UniqueCom<IShellLinkW> shortcut;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(shortcut.put()))))
    return false;
  // Everything up to and including the last separator, e.g. C:\Apps\k.exe gives C:\Apps\; with no
  // separator, npos + 1 wraps to 0 and the folder is empty.
  const std::wstring folder = target.substr(0, target.find_last_of(L"\\/") + 1);
  shortcut->SetPath(target.c_str());
  shortcut->SetWorkingDirectory(folder.c_str());
  shortcut->SetIconLocation(target.c_str(), 0);
  shortcut->SetDescription(L"写真を縮小・変換します");
  UniqueCom<IPersistFile> file;
  return SUCCEEDED(shortcut->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.put()))) &&
         SUCCEEDED(file->Save(link.c_str(), TRUE));
}

}  // namespace

void AddPhotosWithDialog(HWND window, bool folders) {
  std::vector<std::u16string> paths = AskForPaths(window, folders);
  // The list is empty after a cancel, a failure, or when no chosen item had a path.
  if (paths.empty()) return;
  SetForegroundWindow(window);
  RunBatchWithProgress(BatchLaunchFrom(window), DropList::FromPaths(std::move(paths)));
}

void AddToSendToMenu(HWND window) {
  PWSTR sendTo = nullptr;
  std::wstring link;
  // KF_FLAG_CREATE makes the folder if it is missing; on failure link stays empty, and the error
  // text then says the folder was not found.
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_SendTo, KF_FLAG_CREATE, nullptr, &sendTo)))
    link = std::wstring(sendTo) + L"\\" + appState.appTitle + L".lnk";
  CoTaskMemFree(sendTo);
  const std::wstring program = Wide(platform::QueryProgramPath());
  // Short-circuit order: no shortcut is attempted without both a link path and the program path.
  if (!link.empty() && !program.empty() && SaveShortcut(link, program)) {
    const std::wstring text = L"送るメニューに「" + appState.appTitle + L"」を追加しました。\n" + link +
                              L"\n\nエクスプローラーで写真やフォルダを右クリックし、[送る] から「" +
                              appState.appTitle + L"」を選ぶと、ドロップしたときと同じように変換します。";
    MessageBoxW(window, text.c_str(), appState.appTitle.c_str(), MB_OK | MB_ICONINFORMATION);
    return;
  }
  const std::wstring text = L"送るメニューに追加できませんでした。\n" + (link.empty() ? L"(送るフォルダが見つかりません)" : link);
  MessageBoxW(window, text.c_str(), appState.appTitle.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace korvane
