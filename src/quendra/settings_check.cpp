/*
 * Turns a data source configuration into lines an operator can read, plus a warning for each
 * stored line that is skipped or misread. CheckSettings writes the root tag line, then runs
 * CheckRules, CheckFilters and CheckMap for each of the three maps, then adds the date and time
 * template lines and the summary. Each step writes its description lines to the result at once,
 * while warnings wait in a Checker. Checker::Finish then appends every warning after the whole
 * description.
 */
#include "quendra/settings_check.h"

#include <array>
#include <map>
#include <optional>

#include "base/ascii_text.h"
#include "common/thread_containers.h"
#include "platform/ansi_codepage.h"
#include "quendra/filter_regex.h"
#include "quendra/node_rules.h"
#include "quendra/value_conversion.h"
#include "text/char_codes.h"
#include "text/date_template.h"
#include "text/format_text.h"
#include "text/number_text.h"
#include "text/param_data_type.h"

namespace quendra {

namespace {

// Up to four fields separated by "||"; `count` says how many the line had.
struct Fields {
  std::array<std::string, 4> field;
  std::size_t count = 0;
};

// Cuts at each "||", left to right. A line with more than three separators keeps only the text up
// to the fourth one in the fourth field, and drops the rest. With `filter_row` off, fields are
// kept exactly as stored.
Fields SplitFields(std::string_view line, bool filter_row) {
  Fields f;
  while (f.count < 4) {
    const std::size_t bar = line.find("||");
    std::string text(line.substr(0, bar));
    if (filter_row) {
      // A filter row writes "|" as "[7C]" and has its fields trimmed.
      for (std::size_t at = text.find("[7C]"); at != std::string::npos; at = text.find("[7C]", at + 1))
        text.replace(at, 4, "|");
      text = std::string(TrimBlanks(text));
    }
    f.field[f.count++] = std::move(text);
    // A missing separator ends the line, so "a||b" gives count 2, and fields 2 and 3 stay empty
    // strings.
    if (bar == std::string_view::npos) break;
    line.remove_prefix(bar + 2);
  }
  return f;
}

// Every caller treats a negative number as invalid, so an unreadable field and a stored "-1" are
// handled the same way.
int32_t IntegerOrMinusOne(std::string_view field) {
  return ParseInt32Text(field).value_or(-1);
}

// A Character as a reader sees it: itself when printable ASCII, else "#XX".
std::string Character(int code) {
  // Space and control codes fall through to hex, so 65 gives "'A'" while 32 gives "#20" and 10
  // gives "#0A".
  if (code > 32 && code < 127) return std::string("'") + static_cast<char>(code) + "'";
  static const char* hex = "0123456789ABCDEF";
  return std::string("#") + hex[(code >> 4) & 15] + hex[code & 15];
}

// Shared by every check step for one result. Description lines go out at once, and warnings wait
// in `warnings_` until Finish puts them after the description.
class Checker {
 public:
  Checker(const TOperatorTexts& texts, SettingsCheck& out) : texts_(texts), out_(out) {}

  void Line(std::string text) { out_.Lines.push_back(std::move(text)); }
  void Warn(const std::string& table, std::size_t line_number, std::string_view line,
            const std::string& reason) {
    warnings_.push_back(
        FormatText(texts_.Warning, {table, std::to_string(line_number), std::string(line), reason}));
  }
  // Call once, after the last description line; a later Line would follow the warnings. The buffer
  // is moved out, so a second call adds nothing.
  void Finish() {
    out_.Lines.insert(out_.Lines.end(), warnings_.begin(), warnings_.end());
    out_.Warnings = std::move(warnings_);
  }

 private:
  const TOperatorTexts& texts_;
  SettingsCheck& out_;
  std::vector<std::string> warnings_;
};

const char* kind_name(rules::RuleKind kind) {
  switch (kind) {
    case rules::RuleKind::Node:
      return "Node";
    case rules::RuleKind::Attribute:
      return "Attribute";
    default:
      return "All";
  }
}

std::string ReadableDataTypeName(TParamDataType code) {
  const std::string_view name = DataTypeName(code);
  return name.empty() ? "none" : std::string(name);
}

// Returns the number of rules listed. A bad kind or data type is warned about, but the rule still
// counts; missing fields, an empty name or an action other than 0 or 1 skip the line.
std::size_t CheckRules(const TDataSourceCfg& cfg, const std::string& root_name, const TOperatorTexts& texts,
                       Checker& check) {
  const platform::AnsiCodePage& cp = platform::AnsiCodePage::System();
  const std::string root = cp.ToLower(root_name);
  // Per lower-case name: the line of the first rule deciding for elements and for attributes.
  std::map<std::string, std::array<std::size_t, 2>> deciders;
  std::size_t loaded = 0, number = 0;
  for (std::string_view line : TThreadStringList::SplitLines(cfg.XMLs_Hint)) {
    // Counted before the empty-line skip, so warnings give the line's number in the stored text,
    // starting at 1. That is why 0 can mean "no rule yet" in `deciders`.
    ++number;
    if (line.empty()) continue;
    const Fields f = SplitFields(line, false);
    const auto warn = [&](const std::string& reason) { check.Warn(texts.TableRules, number, line, reason); };
    if (f.count < 4) {
      warn(texts.WarnFewFields);
      continue;
    }
    if (f.field[0].empty()) {
      warn(texts.WarnEmptyName);
      continue;
    }
    const int32_t action = IntegerOrMinusOne(f.field[2]);
    if (action != 0 && action != 1) {
      warn(FormatText(texts.WarnAction, {f.field[2]}));
      continue;
    }
    const int32_t kind_code = IntegerOrMinusOne(f.field[1]);
    // An out-of-range kind is read as All, so such a rule decides for both elements and
    // attributes.
    const rules::RuleKind kind =
        kind_code == 1 || kind_code == 2 ? static_cast<rules::RuleKind>(kind_code) : rules::RuleKind::All;
    if (kind_code < 0 || kind_code > 2) warn(FormatText(texts.WarnKind, {f.field[1]}));
    const int32_t code = IntegerOrMinusOne(f.field[3]);
    const TParamDataType type =
        code >= 0 && code <= kDataCurrency ? static_cast<TParamDataType>(code) : DataTypeByName(f.field[3]);
    if (type == kDataNone) warn(FormatText(texts.WarnDataType, {f.field[3]}));
    const std::string name = cp.ToLower(f.field[0]);
    ++loaded;
    check.Line(FormatText(texts.Rule, {std::to_string(loaded), f.field[0], kind_name(kind),
                                       action == 1 ? "Parse" : "Ignore", ReadableDataTypeName(type)}));

    std::array<std::size_t, 2>& decided = deciders[name];
    const bool for_elements = kind != rules::RuleKind::Attribute;
    const bool for_attributes = kind != rules::RuleKind::Node;
    const bool shadowed = (!for_elements || decided[0]) && (!for_attributes || decided[1]);
    if (shadowed)
      warn(FormatText(texts.WarnShadowed, {std::to_string(for_elements ? decided[0] : decided[1])}));
    if (for_elements && !decided[0]) decided[0] = number;
    if (for_attributes && !decided[1]) decided[1] = number;
    // Both names were lower-cased with the system ANSI code page, so the comparison ignores case
    // the same way the name lookup does.
    if (for_elements && !root_name.empty() && name == root) warn(texts.WarnRootRule);
  }
  return loaded;
}

// No field-count check here: missing fields are empty and fail their own tests. The checks run in
// order, and the first failure skips the line.
std::size_t CheckFilters(const TDataSourceCfg& cfg, const TOperatorTexts& texts, Checker& check) {
  std::size_t loaded = 0, number = 0;
  for (std::string_view line : TThreadStringList::SplitLines(cfg.Filters_Hint)) {
    ++number;
    if (line.empty()) continue;
    const Fields f = SplitFields(line, true);
    const auto warn = [&](const std::string& reason) {
      check.Warn(texts.TableFilters, number, line, reason);
    };
    const int32_t situation = IntegerOrMinusOne(f.field[0]);
    if (situation < 1) {
      // A situation of exactly "0" marks a disabled filter and is skipped without a warning.
      if (f.field[0] != "0") warn(FormatText(texts.WarnSituationSkipped, {f.field[0]}));  // 0: disabled
      continue;
    }
    const int32_t type = IntegerOrMinusOne(f.field[1]);
    if (type < 0) {
      warn(FormatText(texts.WarnTypeSkipped, {f.field[1]}));
      continue;
    }
    if (f.field[2].empty()) {
      warn(texts.WarnEmptyExpression);
      continue;
    }
    const int32_t action = IntegerOrMinusOne(f.field[3]);
    if (action < 0) {
      warn(FormatText(texts.WarnActionSkipped, {f.field[3]}));
      continue;
    }
    ++loaded;
    const std::string n = std::to_string(loaded);
    check.Line(FormatText(texts.Filter, {n,
                                         situation == 1   ? "Contains"
                                         : situation == 2 ? "Not contains"
                                                          : std::to_string(situation),
                                         type == 0   ? "Text"
                                         : type == 1 ? "Reg. expr."
                                                     : std::to_string(type),
                                         action == 1 ? "Parse" : "Ignore", f.field[2]}));
    // Out-of-range values are still counted and listed, with the raw number shown, because only a
    // negative field makes the line skip.
    if (situation > 2) warn(FormatText(texts.WarnNeverHolds, {f.field[0]}));
    if (type > 1) warn(FormatText(texts.WarnNeverFinds, {f.field[1]}));
    if (action > 1) warn(FormatText(texts.WarnReadAsIgnore, {f.field[3]}));
    // Only a regular-expression filter is compiled, to report whether it compiles and, if not, the
    // error text.
    if (type == 1) {
      const FilterRegex regex(f.field[2]);
      if (regex.Valid()) {
        check.Line(FormatText(texts.FilterCompiles, {n}));
      } else {
        check.Line(FormatText(texts.FilterDoesNotCompile, {n, regex.ErrorText()}));
        warn(FormatText(texts.WarnBadExpression, {regex.ErrorText()}));
      }
    }
  }
  return loaded;
}

// `lines` holds two "Y" flags and a case conversion code first; from index 3 on, each line is the
// entry for one character code.
void CheckMap(const std::string& map_name, const std::vector<std::string>& lines, const TOperatorTexts& texts,
              Checker& check) {
  std::vector<std::string> parts;
  if (lines.size() > 0 && lines[0] == "Y") parts.push_back("remove below #20");
  if (lines.size() > 1 && lines[1] == "Y") parts.push_back("remove above #7F");
  if (lines.size() > 2) {
    const int32_t conversion = ParseInt32Text(lines[2]).value_or(0);
    if (conversion == 1) parts.push_back("upper case");
    if (conversion == 2) parts.push_back("lower case");
  }
  const std::string table = FormatText(texts.TableMap, {map_name});
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Entry i sets code i-3; a list longer than 259 lines wraps, so index 259 sets code 0 again.
    const int code = static_cast<int>((i - 3) % 256);
    // Reports i + 1, the 1-based line in the stored map.
    const auto warn = [&](const std::string& reason) { check.Warn(table, i + 1, line, reason); };
    // An empty entry leaves its character unchanged and adds nothing to the description.
    if (line.empty()) continue;
    if (line == "R") {
      parts.push_back(Character(code) + " removed");
    } else if (line.size() >= 2 && line[0] == 'C') {
      const auto value = ParseInt32Text(std::string_view(line).substr(1));
      if (!value) warn(FormatText(texts.WarnMapEntry, {Character(code)}));
      // An unreadable number is warned about and shown as mapping the character to itself; a
      // readable one keeps only its low byte, so C321 shows as #41, i.e. 'A'.
      parts.push_back(Character(code) + " -> " + Character(value.value_or(code) & 0xFF));
    } else if (line[0] == 'S') {
      const std::string text = DecodeCharCodes(std::string_view(line).substr(1));
      if (text.empty()) warn(FormatText(texts.WarnEmptyMapEntry, {Character(code)}));
      parts.push_back(Character(code) + " -> \"" + text + "\"");
    } else {
      warn(FormatText(texts.WarnMapEntry, {Character(code)}));
    }
  }
  std::string readable;
  // Joined with ", "; a map with no flags, no conversion and no entries is described by
  // MapKeepsAll instead.
  for (const std::string& part : parts) readable += (readable.empty() ? "" : ", ") + part;
  check.Line(FormatText(texts.Map, {map_name, readable.empty() ? texts.MapKeepsAll : readable}));
}

}  // namespace

std::string SettingsCheck::Text() const {
  std::string text;
  for (const std::string& line : Lines) text.append(line).append("\r\n");
  return text;
}

// The result's order is: root tags, rules, filters, the three maps, the three templates, then all
// warnings; Summary stays apart from Lines.
SettingsCheck CheckSettings(const TDataSourceCfg& cfg, bool parser_active, const TOperatorTexts& texts) {
  SettingsCheck result;
  Checker check(texts, result);
  const rules::RootSigns signs = rules::RootSigns::FromRootName(cfg.BegSign_Text);
  if (parser_active) {
    result.Lines.push_back(FormatText(texts.RootTags, {signs.StartTagOpen, signs.EndSign}));
  } else {
    result.Lines.push_back(texts.NoRootTags);
  }
  // The root name is read from BegSign_Text even when the parser role is off, so root-rule
  // warnings and the summary still use it.
  const std::size_t rules = CheckRules(cfg, signs.RootName, texts, check);
  const std::size_t filters = CheckFilters(cfg, texts, check);
  const std::pair<const char*, const TStringList*> maps[] = {{"Data packet", &cfg.MapTransl0_Strings},
                                                             {"String variables", &cfg.MapTransl1_Strings},
                                                             {"RAW data", &cfg.MapTransl2_Strings}};
  for (const auto& [name, lines] : maps) CheckMap(name, lines->Lines(), texts, check);

  // The same locale ID the conversion uses; each template line shows its expansion for that locale
  // next to the ID.
  const int32_t lcid = LocaleIdFromSetting(cfg.spLocaleID_Value);
  const platform::LocaleInfo& locale = LocaleDataForLcid(lcid);
  const std::pair<const char*, const std::string*> templates[] = {
      {"Date", &cfg.FmtDate_Text}, {"Time", &cfg.FmtTime_Text}, {"Date and time", &cfg.FmtDateTime_Text}};
  for (const auto& [kind, text] : templates)
    result.Lines.push_back(
        FormatText(texts.Template, {kind, *text, ExpandDateTemplate(*text, locale), std::to_string(lcid)}));

  result.Summary =
      FormatText(texts.Summary, {std::to_string(rules), std::to_string(filters), signs.RootName});
  check.Finish();
  return result;
}

}  // namespace quendra
