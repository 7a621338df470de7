/*
 * Maps parameter data type names to codes and back, the code being an entry's index in the
 * '|'-separated list kParamDataTypeNames.
 */
#include "text/param_data_type.h"

#include "base/ascii_text.h"

namespace quendra {

TParamDataType DataTypeByName(std::string_view name) {
  std::string_view list = kParamDataTypeNames;
  TParamDataType code = 0;
  while (!list.empty()) {
    std::size_t bar = list.find('|');
    std::string_view entry = list.substr(0, bar);
    // Matching ignores ASCII case; an empty or unknown name gives kDataNone.
    if (!name.empty() && SameTextAscii(entry, name)) return code;
    if (bar == std::string_view::npos) break;
    list.remove_prefix(bar + 1);
    ++code;
  }
  return kDataNone;
}

std::string_view DataTypeName(TParamDataType code) {
  std::string_view list = kParamDataTypeNames;
  for (TParamDataType i = 0; i < code && !list.empty(); ++i) {
    std::size_t bar = list.find('|');
    list = bar == std::string_view::npos ? std::string_view() : list.substr(bar + 1);
  }
  // A code past the last entry leaves the list empty and so gives an empty name.
  return list.substr(0, list.find('|'));
}

}  // namespace quendra
