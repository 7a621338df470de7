// Owners for Win32 handles, WIL's way: one template and a deleter per kind of handle, so a handle goes back
// to the system however the code that made it ends.
#pragma once

#include <windows.h>

#include <utility>

namespace quendra::platform {

// The value that stands for "no handle": null for most kinds, INVALID_HANDLE_VALUE for files and searches.
template <class Handle>
struct NullHandle {
  static Handle value() { return nullptr; }
};
struct InvalidHandleValue {
  static HANDLE value() { return INVALID_HANDLE_VALUE; }
};

// Owns one handle of type `Handle` and gives it to `Deleter` when it goes or is replaced; `None::value()`
// is the handle that owns nothing.
template <class Handle, class Deleter, class None = NullHandle<Handle>>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != None::value(); }
  // Gives the handle up without closing it.
  Handle release() { return std::exchange(handle_, None::value()); }
  void reset(Handle handle = None::value()) {
    if (const Handle old = std::exchange(handle_, handle); old != None::value()) Deleter{}(old);
  }

 private:
  Handle handle_ = None::value();
};

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
// A file, process or mutex handle: null when none (processes, mutexes).
using UniqueKernelHandle = UniqueHandle<HANDLE, HandleCloser>;
// A file opened with CreateFile: INVALID_HANDLE_VALUE when none.
using UniqueFile = UniqueHandle<HANDLE, HandleCloser, InvalidHandleValue>;

struct FindCloser {
  void operator()(HANDLE search) const { FindClose(search); }
};
// A search started with FindFirstFile.
using UniqueFind = UniqueHandle<HANDLE, FindCloser, InvalidHandleValue>;

}  // namespace quendra::platform
