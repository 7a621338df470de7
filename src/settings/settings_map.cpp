#include "settings/settings_map.h"

#include "settings/proxy_code_object.h"

namespace quendra {

std::vector<std::string> DataSourceSettingsMap() {
  std::vector<std::string> lines;
  const auto add_rows = [&lines](bool short_list) {
    for (const TSettingRow& row : TProxyCodeObject::Settings()) {
      if (row.ShortList == short_list) lines.push_back(row.Path + "," + row.Key);
    }
  };
  add_rows(true);
  lines.emplace_back(kShortListMarker);
  add_rows(false);
  return lines;
}

TStringList ShortenSettingsMap(const TStringList& map) {
  std::string text = map.Text();
  const std::size_t marker = text.find(kShortListMarker);
  if (marker != std::string::npos) {
    // Keep the marker and the one character after it (the carriage return that ends its line).
    text.resize(std::min(text.size(), marker + std::char_traits<char>::length(kShortListMarker) + 1));
  }
  TStringList out;
  out.SetText(text);
  return out;
}

}  // namespace quendra
