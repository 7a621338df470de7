/*
 * Reads and writes registry values under one opened key through the ANSI registry calls.
 * RegistryKey keeps its HKEY in a private Impl that closes it when destroyed; open creates or
 * opens the key with full access and gives nullopt on any failure, and the typed readers and
 * writers all pass through Impl::read and Impl::write. Names and string values are cut at their
 * first NUL first, as the calls take zero-terminated text. delete_registry_tree removes a whole
 * key and reports success only once it can no longer be opened.
 */
#include "platform/registry.h"

#include <windows.h>

#include <cstring>

#include "base/ascii_text.h"

namespace quendra::platform {

namespace {

// An enum value outside the cases falls out of the switch and gives null.
HKEY RootHandle(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users:
      return HKEY_USERS;
    case RegistryRoot::CurrentConfig:
      return HKEY_CURRENT_CONFIG;
  }
  return nullptr;
}

// Keeps the text before the first NUL: "Run\0x" becomes "Run"; a name without one is kept whole.
std::string KeyText(std::string_view name) {
  return std::string(name.substr(0, name.find('\0')));
}

}  // namespace

struct RegistryKey::Impl {
  HKEY key = nullptr;
  ~Impl() {
    if (key != nullptr) RegCloseKey(key);
  }

  // Type and size of a value; false when it does not exist.
  bool query(std::string_view name, DWORD& type, DWORD& size) const {
    const std::string n = KeyText(name);
    return RegQueryValueExA(key, n.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
  }

  bool read(std::string_view name, DWORD expected_type, std::string& out) const {
    const std::string n = KeyText(name);
    // Asks the size first, then reads; when the value grew in between, the read is tried again, at
    // most four times, then false. An expand-string is accepted as a string and returned
    // unexpanded.
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD type = 0;
      DWORD size = 0;
      if (RegQueryValueExA(key, n.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
      if (type != expected_type && !(expected_type == REG_SZ && type == REG_EXPAND_SZ)) return false;
      out.assign(size, '\0');
      const LONG rc =
          RegQueryValueExA(key, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(out.data()), &size);
      if (rc == ERROR_MORE_DATA) continue;  // Grew between the two calls: ask again.
      if (rc != ERROR_SUCCESS) return false;
      // The second call sets `size` to the bytes actually written, so a value that shrank is not
      // padded.
      out.resize(size);
      return true;
    }
    return false;
  }

  void write(std::string_view name, DWORD type, const void* data, std::size_t size) {
    const std::string n = KeyText(name);
    // The call takes a 32-bit size, so a larger buffer is refused rather than cut short.
    if (size > 0xFFFFFFFFu) throw RegistryError("Registry value too large: " + n);
    const LONG rc =
        RegSetValueExA(key, n.c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
    if (rc != ERROR_SUCCESS)
      throw RegistryError("Cannot write registry value " + n + " (error " + std::to_string(rc) + ")");
  }
};

std::optional<RegistryKey> RegistryKey::open(RegistryRoot root, std::string_view path, bool create) {
  const std::string p(TrimBackslashes(path));
  auto impl = std::make_unique<Impl>();
  LONG rc;
  if (create) {
    rc = RegCreateKeyExA(RootHandle(root), p.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                         nullptr, &impl->key, nullptr);
  } else {
    rc = RegOpenKeyExA(RootHandle(root), p.c_str(), 0, KEY_ALL_ACCESS, &impl->key);
  }
  if (rc != ERROR_SUCCESS) {
    // Nulled so ~Impl does not close a handle the failed call did not open.
    impl->key = nullptr;
    return std::nullopt;
  }
  return RegistryKey(std::move(impl));
}

RegistryKey::RegistryKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;
RegistryKey::~RegistryKey() = default;

RegistryValueType RegistryKey::value_type(std::string_view name) const {
  DWORD type = 0;
  DWORD size = 0;
  if (!impl_->query(name, type, size)) return RegistryValueType::None;
  switch (type) {
    case REG_SZ:
      return RegistryValueType::String;
    case REG_EXPAND_SZ:
      return RegistryValueType::ExpandString;
    case REG_BINARY:
      return RegistryValueType::Binary;
    case REG_DWORD:
      return RegistryValueType::Dword;
    default:
      return RegistryValueType::Other;
  }
}

std::optional<uint32_t> RegistryKey::read_dword(std::string_view name) const {
  std::string data;
  // A dword value that is not exactly 4 bytes long reads as absent.
  if (!impl_->read(name, REG_DWORD, data) || data.size() != 4) return std::nullopt;
  uint32_t n = 0;
  std::memcpy(&n, data.data(), 4);
  return n;
}

std::optional<std::vector<std::byte>> RegistryKey::read_binary(std::string_view name) const {
  std::string data;
  if (!impl_->read(name, REG_BINARY, data)) return std::nullopt;
  std::vector<std::byte> out(data.size());
  std::memcpy(out.data(), data.data(), data.size());
  return out;
}

std::optional<std::string> RegistryKey::read_string(std::string_view name) const {
  std::string data;
  if (!impl_->read(name, REG_SZ, data)) return std::nullopt;
  // Stored strings usually carry their terminating NUL, but need not: cut at the first one.
  const std::size_t nul = data.find('\0');
  if (nul != std::string::npos) data.resize(nul);
  return data;
}

void RegistryKey::write_dword(std::string_view name, uint32_t value) {
  impl_->write(name, REG_DWORD, &value, sizeof value);
}

void RegistryKey::write_binary(std::string_view name, const void* data, std::size_t size) {
  impl_->write(name, REG_BINARY, data, size);
}

void RegistryKey::write_string(std::string_view name, std::string_view value) {
  const std::string text = KeyText(value);
  // The extra byte stores the terminating zero along with the text.
  impl_->write(name, REG_SZ, text.c_str(), text.size() + 1);
}

bool RegistryKey::delete_value(std::string_view name) {
  const std::string n = KeyText(name);
  // False when the value is missing or cannot be deleted.
  return RegDeleteValueA(impl_->key, n.c_str()) == ERROR_SUCCESS;
}

bool delete_registry_tree(RegistryRoot root, std::string_view path) {
  const std::string p(TrimBackslashes(path));
  // An empty path would name the root itself, so it is refused.
  if (p.empty()) return false;
  if (RegDeleteTreeA(RootHandle(root), p.c_str()) != ERROR_SUCCESS) return false;
  // RegDeleteTree removes the key itself on current systems but only its content on some older ones.
  RegDeleteKeyA(RootHandle(root), p.c_str());
  HKEY left = nullptr;
  // The delete counts as done only if the key can no longer be opened.
  if (RegOpenKeyExA(RootHandle(root), p.c_str(), 0, KEY_READ, &left) == ERROR_SUCCESS) {
    RegCloseKey(left);
    return false;
  }
  return true;
}

}  // namespace quendra::platform
