// The registry as a folder tree: <root>/<HKEY_...>/<key>/<sub-key>/..., each key a directory whose
// "%values" file lists its values, one per line: type, name and data, separated by single spaces. Names and
// string data are written with "%XX" escapes for "%" and every byte up to the space, so a line holds any
// bytes; each name is preceded by "=" so an empty name (the key's default value) still has a field.
// Directory names are the key names lower-cased and escaped the same way, "." included, so key names
// compare without regard to ASCII case and "%values" can never be a key's directory.
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/ascii_text.h"
#include "platform/file_io.h"

namespace quendra::platform {

namespace fs = std::filesystem;

namespace {

// Both names begin with '%', which DirectoryName always escapes as "%25", so no key directory can
// ever be named like either file.
constexpr const char* kValuesFile = "%values";
constexpr const char* kLockFile = "%lock";

// Writes byte c as '%' and two lowercase hex digits; e.g. a space (0x20) becomes "%20" and a
// newline "%0a".
void AppendEscaped(std::string& out, unsigned char c) {
  static const char* hex = "0123456789abcdef";
  out += '%';
  out += hex[c >> 4];
  out += hex[c & 15];
}

// Escapes every byte up to and including space, '%' and DEL, so a field never holds a space or
// newline and a line splits cleanly; e.g. "a b" becomes "a%20b". Bytes above 0x7f pass unchanged.
std::string EscapeField(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == '%' || c == 0x7f) {
      AppendEscaped(out, c);
    } else {
      out += ch;
    }
  }
  return out;
}

// Value of a hex digit of either case, or -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes "%XX" with hex digits of either case. A '%' not followed by two hex digits, such as a
// trailing "%4" or "%zz", is copied as it is, so damaged text still yields some value.
std::string UnescapeField(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = HexDigit(s[i + 1]);
      const int lo = HexDigit(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Folds ASCII case first, then keeps only a-z, 0-9, '_', '-' and space and escapes every other
// byte; e.g. "My.App" becomes "my%2eapp". Because folding comes before escaping, "APP" and "app"
// name the same directory.
std::string DirectoryName(std::string_view key_name) {
  std::string out;
  for (char ch : key_name) {
    const auto c = static_cast<unsigned char>(AsciiLower(ch));
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ' ';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

// Folder name of each root; HKEY_UNKNOWN only for a value outside the listed roots.
const char* root_name(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser:
      return "HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::Users:
      return "HKEY_USERS";
    case RegistryRoot::CurrentConfig:
      return "HKEY_CURRENT_CONFIG";
  }
  return "HKEY_UNKNOWN";
}

// QUENDRA_REGISTRY_ROOT wins, then XDG_CONFIG_HOME/quendra/registry, then
// HOME/.config/quendra/registry; without HOME the last is relative to the working folder.
fs::path RegistryRootDirectory() {
  if (const char* dir = std::getenv("QUENDRA_REGISTRY_ROOT"); dir != nullptr && *dir != '\0') return dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
    return fs::path(xdg) / "quendra" / "registry";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : ".") / ".config" / "quendra" / "registry";
}

// The key's directory, or nullopt for a path with an empty segment in the middle.
std::optional<fs::path> KeyDirectory(RegistryRoot root, std::string_view path) {
  path = TrimBackslashes(path);
  fs::path dir = RegistryRootDirectory() / root_name(root);
  // Each backslash-separated segment becomes one escaped directory; e.g. "Software\App" under
  // CurrentUser gives <root>/HKEY_CURRENT_USER/software/app. A path that is empty after trimming
  // yields the root's own folder.
  while (!path.empty()) {
    const std::size_t sep = path.find('\\');
    const std::string_view segment = path.substr(0, sep);
    if (segment.empty()) return std::nullopt;
    dir /= DirectoryName(segment);
    path = sep == std::string_view::npos ? std::string_view() : path.substr(sep + 1);
  }
  return dir;
}

// A key is usable only when its directory exists and this process may list, read and write it,
// since changing values creates the lock and values files there.
bool IsUsableDirectory(const fs::path& dir) {
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(dir.c_str(), R_OK | W_OK | X_OK) == 0;
}

// One parsed line of a key's values file.
struct Value {
  RegistryValueType type = RegistryValueType::None;
  std::string name;
  std::string data;  // raw bytes: a string's text, a DWORD's 4 little-endian bytes, binary bytes
};

// Token written for each type; any type not listed, None included, is written as "other" and so
// reads back as Other.
const char* type_token(RegistryValueType t) {
  switch (t) {
    case RegistryValueType::String:
      return "sz";
    case RegistryValueType::ExpandString:
      return "expand_sz";
    case RegistryValueType::Binary:
      return "binary";
    case RegistryValueType::Dword:
      return "dword";
    default:
      return "other";
  }
}

// Inverse of type_token; None marks an unknown token, and ParseValues skips that line.
RegistryValueType TokenType(std::string_view t) {
  if (t == "sz") return RegistryValueType::String;
  if (t == "expand_sz") return RegistryValueType::ExpandString;
  if (t == "binary") return RegistryValueType::Binary;
  if (t == "dword") return RegistryValueType::Dword;
  if (t == "other") return RegistryValueType::Other;
  return RegistryValueType::None;
}

// Lines that do not parse are dropped: a damaged file loses those values, never the key.
std::vector<Value> ParseValues(std::string_view text) {
  std::vector<Value> values;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    // The first two spaces split type, name and data; the data field takes the rest of the line.
    const std::size_t s1 = line.find(' ');
    if (s1 == std::string_view::npos) continue;
    const std::size_t s2 = line.find(' ', s1 + 1);
    if (s2 == std::string_view::npos) continue;
    Value v;
    v.type = TokenType(line.substr(0, s1));
    const std::string_view name = line.substr(s1 + 1, s2 - s1 - 1);
    // The name must start with '='; a bare "=" is the default value, whose name is empty.
    if (v.type == RegistryValueType::None || name.empty() || name.front() != '=') continue;
    v.name = UnescapeField(name.substr(1));
    v.data = UnescapeField(line.substr(s2 + 1));
    values.push_back(std::move(v));
  }
  return values;
}

// One line per value in vector order; e.g. a DWORD named Size holding 1 becomes "dword =Size
// %01%00%00%00".
std::string FormatValues(const std::vector<Value>& values) {
  std::string out;
  for (const Value& v : values) {
    out += type_token(v.type);
    out += " =";
    out += EscapeField(v.name);
    out += ' ';
    out += EscapeField(v.data);
    out += '\n';
  }
  return out;
}

}  // namespace

struct RegistryKey::Impl {
  fs::path dir;

  // When read_whole_file gives no text, the key simply has no values.
  std::vector<Value> load() const {
    auto text = read_whole_file((dir / kValuesFile).string());
    return text ? ParseValues(*text) : std::vector<Value>{};
  }

  // Names match without regard to ASCII case and the first match wins; the pointer points into
  // values and is valid only while that vector lives.
  const Value* find(const std::vector<Value>& values, std::string_view name) const {
    for (const Value& v : values) {
      if (SameTextAscii(v.name, name)) return &v;
    }
    return nullptr;
  }

  // Read-modify-write of the values file under the key's own lock, so writers in other threads and
  // processes do not lose each other's values; readers need no lock as the file is replaced by rename.
  template <class Change>
  bool modify(Change change) {
    const fs::path lock_path = dir / kLockFile;
    // The lock sits in its own "%lock" file because the values file is replaced by rename, and a
    // lock held on a replaced file would exclude no one.
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw RegistryError("Cannot lock registry key " + dir.string() + ": " + std::strerror(errno));
    // Retries only when interrupted by a signal.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    bool changed = false;
    try {
      std::vector<Value> values = load();
      // The change reports whether it altered anything; nothing is written otherwise, so deleting
      // a missing value leaves the file untouched.
      changed = change(values);
      if (changed) write_file_atomically((dir / kValuesFile).string(), FormatValues(values));
    } catch (const FileError& e) {
      ::close(fd);
      // File errors become RegistryError; closing the descriptor on every path out also releases
      // the flock.
      throw RegistryError(e.what());
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::close(fd);
    return changed;
  }

  // Overwrites type and data of the value whose name matches regardless of case, keeping its
  // stored spelling, or appends a new value; either way the file is rewritten.
  void put(std::string_view name, RegistryValueType type, std::string data) {
    modify([&](std::vector<Value>& values) {
      for (Value& v : values) {
        if (SameTextAscii(v.name, name)) {
          v.type = type;
          v.data = std::move(data);
          return true;
        }
      }
      values.push_back(Value{type, std::string(name), std::move(data)});
      return true;
    });
  }
};

// Nullopt for a path with an empty middle segment or a directory that is missing or not fully
// accessible. With create, missing directories are made first; a failure there is ignored because
// the usability check then refuses the key.
std::optional<RegistryKey> RegistryKey::open(RegistryRoot root, std::string_view path, bool create) {
  const std::optional<fs::path> dir = KeyDirectory(root, path);
  if (!dir) return std::nullopt;
  if (create) {
    std::error_code ec;
    fs::create_directories(*dir, ec);
  }
  if (!IsUsableDirectory(*dir)) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  impl->dir = *dir;
  return RegistryKey(std::move(impl));
}

RegistryKey::RegistryKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;
RegistryKey::~RegistryKey() = default;

RegistryValueType RegistryKey::value_type(std::string_view name) const {
  // Every read loads the file afresh, so it sees the latest renamed-in version without taking the
  // lock.
  const auto values = impl_->load();
  const Value* v = impl_->find(values, name);
  return v ? v->type : RegistryValueType::None;
}

std::optional<uint32_t> RegistryKey::read_dword(std::string_view name) const {
  const auto values = impl_->load();
  const Value* v = impl_->find(values, name);
  // Only a Dword with exactly 4 bytes is returned; any other length, as from a damaged line, gives
  // nullopt.
  if (v == nullptr || v->type != RegistryValueType::Dword || v->data.size() != 4) return std::nullopt;
  uint32_t n = 0;
  // Reassembles little-endian from the last byte down: stored bytes 01 02 03 04 give 0x04030201.
  for (int i = 3; i >= 0; --i)
    n = (n << 8) | static_cast<unsigned char>(v->data[static_cast<std::size_t>(i)]);
  return n;
}

std::optional<std::vector<std::byte>> RegistryKey::read_binary(std::string_view name) const {
  const auto values = impl_->load();
  const Value* v = impl_->find(values, name);
  if (v == nullptr || v->type != RegistryValueType::Binary) return std::nullopt;
  std::vector<std::byte> out(v->data.size());
  std::memcpy(out.data(), v->data.data(), v->data.size());
  return out;
}

std::optional<std::string> RegistryKey::read_string(std::string_view name) const {
  const auto values = impl_->load();
  const Value* v = impl_->find(values, name);
  // Both string types read back as stored text; no expansion is done for ExpandString.
  if (v == nullptr || (v->type != RegistryValueType::String && v->type != RegistryValueType::ExpandString)) {
    return std::nullopt;
  }
  return v->data;
}

void RegistryKey::write_dword(std::string_view name, uint32_t value) {
  std::string data(4, '\0');
  // Stores the least significant byte first; e.g. 0x12345678 becomes 78 56 34 12.
  for (std::size_t i = 0; i < 4; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xff);
  impl_->put(name, RegistryValueType::Dword, std::move(data));
}

void RegistryKey::write_binary(std::string_view name, const void* data, std::size_t size) {
  impl_->put(name, RegistryValueType::Binary, std::string(static_cast<const char*>(data), size));
}

void RegistryKey::write_string(std::string_view name, std::string_view value) {
  // Text from the first NUL on is dropped; e.g. "ab\0cd" is stored as "ab". Without a NUL, find
  // gives npos and the whole value is kept.
  impl_->put(name, RegistryValueType::String, std::string(value.substr(0, value.find('\0'))));
}

// True only when at least one value matched, in which case the file was rewritten without it.
bool RegistryKey::delete_value(std::string_view name) {
  return impl_->modify([&](std::vector<Value>& values) {
    return std::erase_if(values, [&](const Value& v) { return SameTextAscii(v.name, name); }) > 0;
  });
}

// Removes the key's directory with every sub-key and value. False for a malformed path, a root, a
// path that is not a directory, or a removal error.
bool delete_registry_tree(RegistryRoot root, std::string_view path) {
  const std::optional<fs::path> dir = KeyDirectory(root, path);
  // Refuses a whole root: only keys below it can be deleted.
  if (!dir || *dir == RegistryRootDirectory() / root_name(root) || !fs::is_directory(*dir)) return false;
  std::error_code ec;
  fs::remove_all(*dir, ec);
  return !ec;
}

}  // namespace quendra::platform
