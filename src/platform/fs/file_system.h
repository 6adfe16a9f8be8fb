// The file system as the crawler sees it. Paths are GBK texts whose parts are
// joined with backslashes; each operation turns them into native paths with
// NativePath first. Every function is safe from any thread and never throws;
// an empty path, or one holding a NUL byte, fails.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tarvik {

// 1 when a file or folder exists at |gbkPath| (following links), else 0.
int32_t PathExists(std::string_view gbkPath);

// Creates the one folder |gbkPath|. 1 when it was created; 0 when its parent
// is missing, when something already exists there, or on any other failure.
int32_t MakeFolder(std::string_view gbkPath);

// Creates |gbkPath| with every missing level above it. 1 when the folder
// exists afterwards (made now or before), 0 otherwise (for example when a file
// is in the way).
int32_t EnsureFolder(std::string_view gbkPath);

// EnsureFolder, saying why not: empty when the folder exists afterwards,
// else the reason for the user in system text ("a file is in the way",
// "Read-only file system", "Permission denied", "No space left on device").
std::string EnsureFolderOrWhyNot(std::string_view gbkPath);

// Replaces the file |gbkPath| with exactly |bytes| (creating it when missing).
// The final name never holds a partial file: a new file is written without a
// name and linked under its name once whole (a crash leaves nothing behind);
// an existing file, or a file system without unnamed files, goes through
// "<name>.part" in the same folder and a rename, reusing a temporary file left
// over by a crash. Writers of the same name take turns. 1 on success; 0 when
// the folder is missing, the final name is a folder, or a write fails, and
// then the final name holds what it held before and no temporary file
// remains. Data is not forced to the disk, so a power failure may still lose
// a fresh file.
int32_t WriteWholeFile(std::string_view gbkPath, std::string_view bytes);

// The folder of the running program as GBK, without a trailing separator
// ("" for the root folder and when it cannot be read).
std::string RunDirectory();

// The folder the user's own copy of the program keeps its settings in (and,
// unless told otherwise, its pictures below): the program's folder when the
// program may write there, as when it was unpacked or built by the user;
// otherwise, and always for a program installed in a "bin" folder,
// UserDataDirectory(), made when missing. GBK, without a trailing
// separator; "" when neither is usable. Decided once per process.
std::string DataDirectory();

// The user's folder for this program's data: "%APPDATA%\tarvik" on Windows,
// "$XDG_DATA_HOME/tarvik" (by default "~/.local/share/tarvik") elsewhere.
// Not made here; "" when the environment names no such place.
std::string UserDataDirectory();

// Hands the file |gbkPath| to |piece| in pieces of at most 64 KiB, in order.
// False when it cannot be opened or read to its end.
bool ReadFileInPieces(std::string_view gbkPath, const std::function<void(std::string_view)>& piece);

// Renames |fromGbk| to |toGbk|, replacing a file there. 1 on success, else 0.
int32_t RenamePath(std::string_view fromGbk, std::string_view toGbk);

// |gbkPath| in UTF-8 with "/" between its parts: every single-byte
// backslash becomes "/", while a 0x5C that is the second byte of a
// double-byte character stays part of its character. Every system this
// program runs on takes such paths (SQLite's file names among them).
std::string NativePath(std::string_view gbkPath);

// |gbkPath| as the system's file functions take it (UTF-16 on Windows), so
// that every character survives.
std::filesystem::path FsPath(std::string_view gbkPath);

// A path the system gave back, as GBK with the system's separators.
std::string GbkFromFsPath(const std::filesystem::path& path);

// |gbkPath| as the user's system writes paths, for messages: still GBK, with
// the native separator in place of every single-byte slash or backslash.
std::string ShownPath(std::string_view gbkPath);

// Opens the file |gbkPath| as std::fopen does with |mode|; null on failure.
std::FILE* OpenFile(std::string_view gbkPath, const char* mode);

// |gbkName| (a category name or gallery title from a website) made safe as one
// folder name below another: "/", "\", ":", "*", "?", "\"", "<", ">", "|",
// control bytes and bytes that do not form a GBK character become "_";
// double-byte characters stay whole; leading and trailing spaces and trailing
// dots go; the name is cut at a character boundary to at most
// kMaxFolderNameUtf8Bytes in its UTF-8 form; what is left empty, "." or ".."
// becomes "_". The result never names anything but a child of its folder.
std::string SafeFolderName(std::string_view gbkName);

inline constexpr size_t kMaxFolderNameUtf8Bytes = 200;

}  // namespace tarvik
