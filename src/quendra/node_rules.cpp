/*
 * Reads parser rules from text, one per line, and applies them while walking an XML element into
 * rows of named values. Rule lines become TParserItem records; a NodeRuleTable indexes them by
 * lower-cased name, and FindNodeRule scans a plain list instead. The walk looks up each element's
 * and attribute's rule, skips ignored ones, converts the rest through a formatter and appends one
 * row per leaf that produced values. A WalkNameCache may carry interned names and frames between
 * walks; Follow clears it whenever the table or the naming options change.
 */
#include "quendra/node_rules.h"

#include <atomic>
#include <cstring>
#include <span>

#include "platform/ansi_codepage.h"
#include "text/char_codes.h"
#include "text/number_text.h"

namespace quendra::rules {

namespace {

// Names are folded with the system ANSI code page, both when rules are read and when they are
// looked up.
const platform::AnsiCodePage& code_page() {
  return platform::AnsiCodePage::System();
}

// Splits at CR LF, CR or LF.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
  std::size_t start = 0;
  // Runs to size() inclusive so the text after the last break is emitted as well: "a\r\nb\n" gives
  // "a", "b" and an empty line.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    fn(text.substr(start, i - start));
    // Skips the LF of a CR LF pair so it does not end a second, empty line.
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
}

// Text that does not parse as a 32-bit integer becomes -1, which every caller below treats as out
// of range.
int32_t IntegerOrMinusOne(std::string_view field) {
  return ParseInt32Text(field).value_or(-1);
}

std::optional<TParserItem> ReadRule(std::string_view line) {
  // "||" ends a field; a lone "|" belongs to the field.
  std::string_view fields[4];
  std::size_t count = 0;
  // Takes at most four fields; anything after a fourth "||" is dropped. Example: "Temp||1||0||3"
  // gives "Temp", "1", "0", "3".
  while (count < 4) {
    const std::size_t bar = line.find("||");
    fields[count++] = line.substr(0, bar);
    if (bar == std::string_view::npos) break;
    line.remove_prefix(bar + 2);
  }
  // Fewer than four fields, including the empty last line from ForEachLine, or an empty name
  // rejects the line.
  if (count < 4 || fields[0].empty()) return std::nullopt;
  TParserItem rule;
  rule.Name = code_page().ToLower(fields[0]);
  const int32_t kind = IntegerOrMinusOne(fields[1]);
  // Only 1 and 2 select a specific kind; any other value, or unparsable text, makes the rule apply
  // to both.
  rule.Kind = kind == 1 || kind == 2 ? static_cast<RuleKind>(kind) : RuleKind::All;
  const int32_t action = IntegerOrMinusOne(fields[2]);
  // Unlike kind and data type, an action other than 0 or 1 rejects the whole line.
  if (action != 0 && action != 1) return std::nullopt;
  rule.Action = static_cast<RuleAction>(action);
  const int32_t code = IntegerOrMinusOne(fields[3]);
  // A number within 0..kDataCurrency is used directly; anything else, including -1 from
  // non-numeric text, is looked up as a type name.
  rule.DataType =
      code >= 0 && code <= kDataCurrency ? static_cast<TParamDataType>(code) : DataTypeByName(fields[3]);
  return rule;
}

}  // namespace

std::vector<TParserItem> ReadNodeRules(std::string_view xmls_hint) {
  std::vector<TParserItem> rules;
  ForEachLine(xmls_hint, [&](std::string_view line) {
    if (auto rule = ReadRule(line)) rules.push_back(std::move(*rule));
  });
  return rules;
}

// Linear scan in list order, so the first rule that matches both name and kind wins.
const TParserItem* FindNodeRule(const std::vector<TParserItem>& rules, std::string_view name, RuleKind kind) {
  if (rules.empty()) return nullptr;
  const auto& lower = code_page().lower_table();
  for (const TParserItem& rule : rules) {
    // A rule of kind All matches any requested kind; the length test lets the loop below compare
    // bytes without bounds checks.
    if ((rule.Kind != RuleKind::All && rule.Kind != kind) || rule.Name.size() != name.size()) continue;
    std::size_t i = 0;
    // Only the searched name is lowered here; rule names were lowered by ReadRule.
    while (i < name.size() && static_cast<char>(lower[static_cast<unsigned char>(name[i])]) == rule.Name[i])
      ++i;
    if (i == name.size()) return &rule;
  }
  return nullptr;
}

NodeRuleTable::NodeRuleTable(std::vector<TParserItem> rules) : rules_(std::move(rules)) {
  static std::atomic<uint64_t> tables{0};
  // Each table gets a fresh serial from a process-wide counter, which WalkNameCache::Follow
  // compares to notice a different table.
  serial_ = ++tables;
  for (const TParserItem& rule : rules_) {
    Entry& entry = index_.Insert(rule.Name, {});
    // Only the first rule of a name that can apply fills each slot, so a later duplicate does not
    // replace it; an All rule fills both slots. The entries point into rules_, which is not
    // changed after this.
    if (!entry.node && rule.Kind != RuleKind::Attribute) entry.node = &rule;
    if (!entry.attribute && rule.Kind != RuleKind::Node) entry.attribute = &rule;
  }
}

const TParserItem* NodeRuleTable::Find(std::string_view name, RuleKind kind) const {
  if (index_.size() == 0) return nullptr;
  // Names are short: lower-cased on the stack, and only a long one makes a string.
  char buffer[64];
  std::string long_name;
  std::string_view key;
  // Names of up to 64 bytes are lowered in the stack buffer; only longer ones allocate a string.
  if (name.size() <= sizeof buffer) {
    std::memcpy(buffer, name.data(), name.size());
    code_page().ToLower(buffer, name.size());
    key = std::string_view(buffer, name.size());
  } else {
    long_name = code_page().ToLower(name);
    key = long_name;
  }
  const Entry* found = index_.Find(key);
  if (!found) return nullptr;
  // A request for RuleKind::All is answered from the node slot.
  return kind == RuleKind::Attribute ? found->attribute : found->node;
}

RootSigns RootSigns::FromRootName(std::string_view beg_sign_text) {
  RootSigns signs;
  // An empty name still makes signs ("< ", "<>", "</>"): that is what such a stored setting means.
  signs.RootName = DecodeCharCodes(beg_sign_text);
  // Example: "row" gives the signs "<row" and "</row>".
  signs.StartTagOpen = "<" + signs.RootName;
  signs.EndSign = "</" + signs.RootName + ">";
  return signs;
}

// Returns a view into `out`, valid only until `out` is next changed. Example: with AddNodeName and
// NameUpper, element "item" and name "id" give "ITEM.ID".
std::string_view MakeParamNameInto(const WalkOptions& options, std::string_view element_name,
                                   std::string_view name, std::string& out) {
  out.clear();
  if (options.AddNodeName && !element_name.empty()) out.append(element_name).append(1, '.');
  out.append(name);
  if (options.NameUpper) code_page().ToUpper(out.data(), out.size());
  return out;
}

void WalkNameCache::Follow(const NodeRuleTable& rules, const WalkOptions& options) {
  // Cached entries hold both the rule and the made name, so a new table or either naming option
  // invalidates all of them.
  if (rules.serial() == rules_serial_ && options.AddNodeName == options_.AddNodeName &&
      options.NameUpper == options_.NameUpper)
    return;
  elements_.clear();
  element_store_.clear();
  attributes_ = 0;
  rules_serial_ = rules.serial();
  options_ = options;
}

WalkNameCache::Entry WalkNameCache::MakeEntry(const NodeRuleTable& rules, const WalkOptions& options,
                                              RuleKind kind, std::string_view element,
                                              std::string_view own_name) {
  return Entry::Of(rules.Find(own_name, kind),
                   InternItemName(MakeParamNameInto(options, element, own_name, made_name_)));
}

const WalkNameCache::KnownElement* WalkNameCache::LearnElement(const NodeRuleTable& rules,
                                                               const WalkOptions& options,
                                                               const TtolXMLNode& element) {
  // When the store is full, null makes the walk fall back to uncached lookups for this element.
  if (element_store_.size() >= kMaxEntries) return nullptr;
  ElementEntry& made = element_store_.emplace_back();
  return &elements_.Insert(element.Name(),
                           {MakeEntry(rules, options, RuleKind::Node, {}, element.Name()), &made});
}

WalkNameCache::Entry WalkNameCache::LearnAttribute(const NodeRuleTable& rules, const WalkOptions& options,
                                                   ElementEntry& element, const TtolXMLNode& owner,
                                                   const TtolXMLAttribute& attribute) {
  const std::string_view name = attribute.Name();
  // Past the limit the entry carries only the rule, with no interned name, so the value's name is
  // made per value.
  if (attributes_ >= kMaxEntries) return Entry::Of(rules.Find(name, RuleKind::Attribute));
  const Entry entry = MakeEntry(rules, options, RuleKind::Attribute, owner.Name(), name);
  element.attributes.push_back({PaddedName(name), entry});
  ++attributes_;
  return entry;
}

namespace {

// The Walk, with `store(current, entry, element_name, own_name, text)` converting a value and adding it.
template <typename Store>
std::size_t Walk(const TtolXMLNode& element, TzelParamsList& current, TzelParamsList& rows,
                 const NodeRuleTable& rules, const WalkOptions& options, WalkNameCache* names,
                 int32_t max_values, Store&& store) {
  // Elements lie in document order, each followed by its subtree: the walk is one forward scan, with one
  // frame per open element holding the count of values `current` had before the element added its own.
  using Frame = WalkNameCache::Frame;
  const int32_t start = current.Count();
  const int32_t rows_start = rows.Count();
  std::size_t rows_made = 0;
  std::vector<Frame> own_stack;
  // Reusing the cache's frame vector saves an allocation on each walk.
  std::vector<Frame>& stack = names ? names->frames() : own_stack;
  stack.clear();
  ItemSlab slab;
  // Adds rows from `current`, moving each leaf's own values and copying the ancestors' values.
  TzelParamsList::RowAppender row_appender(rows, current);
  // Without a cache, or with a full one: the rule alone, and value names made per value.
  const auto lookup = [&](RuleKind kind, std::string_view name) {
    return WalkNameCache::Entry::Of(rules.Find(name, kind));
  };
  const auto add = [&](const WalkNameCache::Entry& entry, std::string_view element_name,
                       std::string_view own_name,
                       std::string_view text) { store(entry, element_name, own_name, text, slab); };
  const std::span<const TtolXMLNode> all = element.Descendants();
  if (names) names->Follow(rules, options);
  try {
    for (std::size_t i = 0; i < all.size();) {
      // Pops each frame whose subtree ends at or before i, dropping that element's values.
      // Example: descendants [a, a1, a2, b] with a holding two; at i = 3 a's frame (end 3) is
      // popped before b is read.
      while (!stack.empty() && stack.back().end <= i) {
        current.Truncate(stack.back().mark);
        stack.pop_back();
      }
      const TtolXMLNode& child = all[i];
      const std::size_t below = child.Descendants().size();
      const WalkNameCache::KnownElement* known = names ? names->FindElement(rules, options, child) : nullptr;
      // Uses the cached entry when there is one; otherwise looks up the rule directly.
      const WalkNameCache::Entry node = known ? known->node : lookup(RuleKind::Node, child.Name());
      WalkNameCache::ElementEntry* const element_names = known ? known->element : nullptr;
      if (node.ignored) {
        i += 1 + below;  // with everything inside it
        continue;
      }
      ++i;
      const int32_t mark = current.Count();
      // A parent element exports its own value only when it has text, so pure containers add no
      // empty values.
      if (options.ExportNodes && (below == 0 || !child.Text().empty()))
        add(node, {}, child.Name(), child.Text());
      if (options.ExportAttributes) {
        for (const TtolXMLAttribute& attribute : child.Attributes()) {
          const WalkNameCache::Entry entry =
              element_names ? names->FindAttribute(rules, options, *element_names, child, attribute)
                            : lookup(RuleKind::Attribute, attribute.Name());
          if (entry.ignored) continue;
          add(entry, child.Name(), attribute.Name(), attribute.Value());
        }
      }
      if (below != 0) {
        // i has already been advanced past the element, so i + below is one past its subtree.
        stack.push_back({i + below, mark});
        continue;
      }
      // The leaf's own values move into its row; the values above it are copied for the next rows.
      if (current.Count() > mark) {
        // A leaf that added no values makes no row.
        row_appender.Append(mark, slab);
        ++rows_made;
      }
      current.Truncate(mark);
      // Every leaf repeats the values of all its ancestors: a small block can ask for millions of values.
      if (rows.Count() - rows_start > max_values) throw TooManyValues();
    }
    // On success and on any exception alike, `current` is left with the count it had on entry.
    current.Truncate(start);
  } catch (...) {
    current.Truncate(start);
    throw;
  }
  return rows_made;
}

}  // namespace

// The variant-producing version: values from a ValueFormatter are moved into `current`.
std::size_t WalkElement(const TtolXMLNode& element, TzelParamsList& current, TzelParamsList& rows,
                        const NodeRuleTable& rules, const WalkOptions& options, const ValueFormatter& format,
                        WalkNameCache* names, int32_t max_values) {
  std::string name;  // reused for every value's name
  return Walk(element, current, rows, rules, options, names, max_values,
              [&](const WalkNameCache::Entry& entry, std::string_view element_name, std::string_view own_name,
                  std::string_view text, ItemSlab& slab) {
                OleVariant value = format(entry.type, text);
                // An interned name lets the value go into the slab; otherwise its name is made
                // anew in `name` for each value.
                if (entry.value_name) {
                  current.Add(*entry.value_name, std::move(value), &slab);
                } else {
                  current.Add(MakeParamNameInto(options, element_name, own_name, name), std::move(value));
                }
              });
}

// The same walk with an ItemValueFormatter, whose values are converted to a variant only when no
// interned name is available.
std::size_t WalkElement(const TtolXMLNode& element, TzelParamsList& current, TzelParamsList& rows,
                        const NodeRuleTable& rules, const WalkOptions& options, ItemValueFormatter& format,
                        WalkNameCache* names, int32_t max_values) {
  std::string name;  // reused for every value's name
  return Walk(element, current, rows, rules, options, names, max_values,
              [&](const WalkNameCache::Entry& entry, std::string_view element_name, std::string_view own_name,
                  std::string_view text, ItemSlab& slab) {
                const ItemValue value = format.Format(entry.type, text);
                if (entry.value_name) {
                  current.Add(*entry.value_name, value, &slab);
                } else {
                  current.Add(MakeParamNameInto(options, element_name, own_name, name), value.ToVariant());
                }
              });
}

}  // namespace quendra::rules
