// How a configuration's settings are understood, in words an operator reads: the root element's tags, each
// rule, filter and translation map, the expanded date and time templates, and a warning for every stored line
// that is skipped or read as something other than what it says. It reads the settings exactly as the parser
// does and changes nothing, so it can check a copy of settings not yet saved as well as the loaded ones.
#pragma once

#include <string>
#include <vector>

#include "quendra/operator_texts.h"
#include "settings/data_source_cfg.h"

namespace quendra {

struct SettingsCheck {
  std::string Summary;                // "n rules, m filters, root <X>"
  std::vector<std::string> Lines;     // the description, then the warnings
  std::vector<std::string> Warnings;  // the warnings alone, each naming its table, line number and text
  std::string Text() const;           // Lines, each ended by CR LF
};

// `parser_active`: whether the parser role is on, without which no tags are built.
SettingsCheck CheckSettings(const TDataSourceCfg& cfg, bool parser_active, const TOperatorTexts& texts);

}  // namespace quendra
