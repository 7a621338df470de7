// ASCII-only text helpers every layer may use. Names (of properties, components, sections, keys, data
// types, XML elements) compare without regard to ASCII letter case, whatever the ANSI code page; stored
// fields and values trim as blanks every byte up to and including the space, control characters too.
#pragma once

#include <string>
#include <string_view>

namespace quendra {

constexpr char AsciiLower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool SameTextAscii(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

inline std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

inline std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

constexpr bool IsBlank(char c) noexcept {
  return static_cast<unsigned char>(c) <= ' ';
}

constexpr std::string_view TrimLeftBlanks(std::string_view s) noexcept {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

constexpr std::string_view TrimRightBlanks(std::string_view s) noexcept {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

constexpr std::string_view TrimBlanks(std::string_view s) noexcept {
  return TrimRightBlanks(TrimLeftBlanks(s));
}

// A registry key path without the backslashes at its ends, which name no key.
constexpr std::string_view TrimBackslashes(std::string_view path) noexcept {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

}  // namespace quendra
