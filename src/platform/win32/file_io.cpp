#include "platform/file_io.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <vector>

#include "platform/win32/unique_handle.h"

namespace quendra::platform {

namespace {

std::string ErrorText(const std::string& what, const std::string& path) {
  return what + " " + path + " (error " + std::to_string(GetLastError()) + ")";
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Throws FileError unless `path` names a file on disk or nothing at all. Opened for its attributes only
// (no sharing conflict, no data touched), so a device, a pipe or a folder is known by what it is.
void CheckTarget(const std::string& path) {
  const UniqueFile file(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) {
    if (IsMissing(GetLastError())) return;
    throw FileError(ErrorText("Cannot look at", path));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular = GetFileType(file.get()) == FILE_TYPE_DISK &&
                       GetFileInformationByHandle(file.get(), &info) &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (!regular) throw FileError(path + " is not a regular file");
}

bool ProcessHasEnded(unsigned long id) {
  const UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id)));
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;  // denied access means it runs
  return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

// Removes the temporary files of `path` that saves of ended processes left beside it. The process must
// have ended: a save running now (of this process, or of one that names the file another way and so
// takes another lock) still needs its file.
void RemoveLeftoverTemporaries(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/:");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = path.substr(folder.size());
  WIN32_FIND_DATAA found{};
  const UniqueFind search(FindFirstFileA((path + ".tmp*").c_str(), &found));
  if (!search) return;
  const unsigned long self = GetCurrentProcessId();
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    const auto owner = detail::temporary_file_owner(found.cFileName, name, true);
    if (!owner || *owner == self || !ProcessHasEnded(*owner)) continue;
    DeleteFileA((folder + found.cFileName).c_str());  // Best effort: a file that stays is only space.
  } while (FindNextFileA(search.get(), &found));
}

}  // namespace

std::FILE* detail::open_regular_file(const std::string& path) {
  const DWORD attrs = GetFileAttributesA(path.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0)
    throw FileError(path + " is not a regular file");
  fault_before_opening(path);
  // Sharing as the C runtime's fopen: others may read and write, and the file cannot be replaced while
  // it is read. What was opened is checked, not the path: a device or pipe is never read.
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    if (IsMissing(GetLastError())) return nullptr;
    throw FileError(ErrorText("Cannot open", path));
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) throw FileError(path + " is not a regular file");
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDONLY | _O_BINARY);
  if (fd < 0) throw FileError("Cannot open " + path);
  file.release();  // the descriptor owns it now
  std::FILE* stream = _fdopen(fd, "rb");
  if (!stream) {
    _close(fd);  // closes the handle too
    throw FileError("Cannot open " + path);
  }
  return stream;
}

bool file_exists(const std::string& path) {
  const DWORD attrs = GetFileAttributesA(path.c_str());
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string canonical_file_path(const std::string& path) {
  std::vector<char> buf(MAX_PATH);
  for (;;) {
    const DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
    if (n == 0) return path;
    if (n < buf.size()) return std::string(buf.data(), n);
    buf.resize(n + 1);
  }
}

void write_file_atomically(const std::string& path, std::string_view data) {
  static std::atomic<unsigned> counter{0};
  // MoveFileEx would replace whatever the name holds; only a file on disk (or nothing) may be replaced.
  CheckTarget(path);
  RemoveLeftoverTemporaries(path);
  const std::string temp = detail::temporary_file_name(path, GetCurrentProcessId(), counter.fetch_add(1));
  UniqueFile file;
  if (detail::fault_refuses_create()) {
    SetLastError(ERROR_WRITE_PROTECT);
  } else {
    file.reset(
        CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  if (!file) throw FileError(ErrorText("Cannot create", temp));
  bool ok = true;
  const char* p = data.data();
  std::size_t left = data.size();
  while (ok && left > 0) {
    const DWORD chunk =
        static_cast<DWORD>(detail::fault_write_allowance(left > (1u << 30) ? (1u << 30) : left));
    if (chunk == 0) {
      SetLastError(ERROR_DISK_FULL);
      ok = false;
      break;
    }
    DWORD written = 0;
    ok = WriteFile(file.get(), p, chunk, &written, nullptr) != 0 && written == chunk;
    p += chunk;
    left -= chunk;
  }
  if (ok) ok = FlushFileBuffers(file.get()) != 0;
  const std::string failure = ok ? std::string() : ErrorText("Cannot write", temp);
  file.reset();  // closed before it is deleted or moved
  if (!ok) {
    DeleteFileA(temp.c_str());
    throw FileError(failure);
  }
  try {
    CheckTarget(path);  // again: something else may have been put there meanwhile
  } catch (const FileError&) {
    DeleteFileA(temp.c_str());
    throw;
  }
  if (!MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const std::string msg = ErrorText("Cannot replace", path);
    DeleteFileA(temp.c_str());
    throw FileError(msg);
  }
}

}  // namespace quendra::platform
