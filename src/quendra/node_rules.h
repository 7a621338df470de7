// The user's table "XML nodes and attributes processing": which elements and attributes of a block become
// values, with which data type, and under which names; and the walk that turns a parsed block into rows, one
// row per leaf element.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/item_names.h"
#include "common/name_map.h"
#include "common/ole_variant.h"
#include "common/params_list.h"
#include "text/param_data_type.h"
#include "xml/xml_node.h"

namespace quendra::rules {

enum class RuleKind : uint8_t { All = 0, Node = 1, Attribute = 2 };
enum class RuleAction : uint8_t { Ignore = 0, Parse = 1 };

// One rule of the table (the concrete module's rule class, distinct from the module base's parser item).
struct TParserItem {
  std::string Name;  // lower-cased with the ANSI case mapping
  RuleKind Kind = RuleKind::All;
  RuleAction Action = RuleAction::Parse;
  TParamDataType DataType = kDataNone;
};

// Reads the stored table (one rule per line, fields separated by "||"); invalid rows are skipped.
std::vector<TParserItem> ReadNodeRules(std::string_view xmls_hint);

// The first rule whose kind fits (0 fits both) and whose name equals `name` after ANSI lower-casing; null
// when none does.
const TParserItem* FindNodeRule(const std::vector<TParserItem>& rules, std::string_view name, RuleKind kind);

// The rules with an index by name, for the walk: finds what FindNodeRule finds with one hash lookup.
class NodeRuleTable {
 public:
  NodeRuleTable() = default;
  NodeRuleTable(std::vector<TParserItem> rules);  // NOLINT(google-explicit-constructor): a table is its rules
  // The index points into the rules: moving keeps them where they are, copying would not.
  NodeRuleTable(NodeRuleTable&&) = default;
  NodeRuleTable& operator=(NodeRuleTable&&) = default;
  NodeRuleTable(const NodeRuleTable&) = delete;
  NodeRuleTable& operator=(const NodeRuleTable&) = delete;

  const TParserItem* Find(std::string_view name, RuleKind kind) const;
  const std::vector<TParserItem>& items() const { return rules_; }
  bool empty() const { return rules_.empty(); }
  // Different for every table made, so a cache of lookups can tell that the rules were replaced.
  uint64_t serial() const { return serial_; }

 private:
  // Per lower-case name: the first rule that fits an element and the first that fits an attribute.
  struct Entry {
    const TParserItem* node = nullptr;
    const TParserItem* attribute = nullptr;
  };
  std::vector<TParserItem> rules_;
  NameMap<Entry> index_;
  uint64_t serial_ = 0;
};

// The tags that delimit blocks in the byte stream, built from the root element's name ("#XX" codes decoded).
// A start sign is "<Name" and one byte that ends the name in XML: white space (space, tab, CR, LF) before
// attributes, or ">". Devices and pretty-printers break lines inside tags, so a space alone would miss them.
struct RootSigns {
  std::string RootName;
  std::string StartTagOpen;  // "<Name": every start sign without its last byte
  std::string EndSign;       // "</Name>"
  std::size_t StartSignLen() const { return StartTagOpen.empty() ? 0 : StartTagOpen.size() + 1; }
  bool empty() const { return StartTagOpen.empty(); }  // no signs built: nothing is cut
  // Whether `c`, after StartTagOpen, makes a start sign.
  static constexpr bool EndsStartSign(char c) {
    return c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
  }
  static RootSigns FromRootName(std::string_view beg_sign_text);
};

struct WalkOptions {
  bool ExportNodes = true;       // chkExpNode_Checked
  bool ExportAttributes = true;  // chkExpAttr_Checked
  bool AddNodeName = false;      // chkAddNodeName_Checked: attributes named "element.attribute"
  bool NameUpper = false;        // chkNameUpper_Checked
};

// The value of a text under a rule (none: no rule matched).
using ValueFormatter =
    std::function<OleVariant(std::optional<TParamDataType> data_type, std::string_view text)>;

// The same as the walk of the data path uses it: one virtual call per value, and a value the list stores
// without a variant in between (a text result is read before the next call).
class ItemValueFormatter {
 public:
  virtual ItemValue Format(std::optional<TParamDataType> data_type, std::string_view text) = 0;

 protected:
  ~ItemValueFormatter() = default;
};

// The output name of a value ("element.attribute" with AddNodeName, upper-cased with NameUpper) into `out`
// (replaced), so a walk makes names without a string each; returns a view of `out`.
std::string_view MakeParamNameInto(const WalkOptions& options, std::string_view element_name,
                                   std::string_view name, std::string& out);

// What the walks of one data source learned about each element and attribute name they met: its rule and
// its value name made once for the process, so a name met again costs one lookup. Forgets everything when
// the rules or the naming options change. One walk at a time.
class WalkNameCache {
 public:
  // What the walk needs of a name, taken from its rule once: the walk reads it without going through the
  // rule.
  struct Entry {
    const ItemName* value_name = nullptr;  // null: the name table was full, names are made per value
    std::optional<TParamDataType> type;    // the rule's type; none without a rule
    bool ignored = false;                  // the rule drops the element (with its subtree) or attribute
    static Entry Of(const TParserItem* rule, const ItemName* value_name = nullptr) {
      if (!rule) return {value_name, std::nullopt, false};
      return {value_name, rule->DataType, rule->Action == RuleAction::Ignore};
    }
  };
  // An element's name met before, with what was learned of its attributes: an element is looked up once
  // by name, its attributes among its own few without a hashed lookup of their own.
  struct AttributeEntry {
    PaddedName name;
    Entry entry;
  };
  struct ElementEntry {
    std::vector<AttributeEntry> attributes;
  };
  // The element's own entry is kept in the lookup's slot, so the walk has it with the lookup's one load.
  struct KnownElement {
    Entry node;
    ElementEntry* element;
  };
  // Forgets everything when the rules or the naming options are not those it learned under: called once
  // before the lookups of a walk, which take it as done.
  void Follow(const NodeRuleTable& rules, const WalkOptions& options);
  // Null when the cache is full (names come from received data): look the name up without it then. Valid
  // until the next call.
  const KnownElement* FindElement(const NodeRuleTable& rules, const WalkOptions& options,
                                  const TtolXMLNode& element) {
    static_assert(NameMap<KnownElement>::kReadFromKey <= kReadablePastName);
    // Inline: it runs once per element of every block, and nearly always finds the name.
    if (const KnownElement* found = elements_.FindPadded(element.Name())) return found;
    return LearnElement(rules, options, element);
  }
  Entry FindAttribute(const NodeRuleTable& rules, const WalkOptions& options, ElementEntry& element,
                      const TtolXMLNode& owner, const TtolXMLAttribute& attribute) {
    for (const AttributeEntry& known : element.attributes)
      if (known.name.EqualsPadded(attribute.Name())) return known.entry;
    return LearnAttribute(rules, options, element, owner, attribute);
  }

  // Room the walk reuses from block to block for its open elements.
  struct Frame {
    std::size_t end;  // where the element's subtree ends among the descendants walked
    int32_t mark;
  };
  std::vector<Frame>& frames() { return frames_; }

 private:
  std::vector<Frame> frames_;
  static constexpr std::size_t kMaxEntries = 4096;  // names come from received data
  const KnownElement* LearnElement(const NodeRuleTable& rules, const WalkOptions& options,
                                   const TtolXMLNode& element);
  Entry LearnAttribute(const NodeRuleTable& rules, const WalkOptions& options, ElementEntry& element,
                       const TtolXMLNode& owner, const TtolXMLAttribute& attribute);
  Entry MakeEntry(const NodeRuleTable& rules, const WalkOptions& options, RuleKind kind,
                  std::string_view element, std::string_view own_name);

  uint64_t rules_serial_ = 0;
  WalkOptions options_;
  std::string made_name_;
  NameMap<KnownElement> elements_;
  std::deque<ElementEntry> element_store_;  // stays where it is while elements are added
  std::size_t attributes_ = 0;
};

// Thrown by the walk when a block's rows would hold more than the values it was allowed.
struct TooManyValues : std::runtime_error {
  TooManyValues() : std::runtime_error("too many values in one block") {}
};

// Appends to `rows` one row for every leaf element below `element`: the values in `current` (the block's
// starting values), then the values of the elements on the way down and the leaf's own. `current` is left as
// it was, also when a failure is thrown. Deep documents do not deepen the stack.
// `names`, when given, remembers rules and value names from block to block. The walk stops with TooManyValues
// once it has appended more than `max_values` items to `rows` (what it appended stays there). Returns the
// number of rows appended.
std::size_t WalkElement(const TtolXMLNode& element, TzelParamsList& current, TzelParamsList& rows,
                        const NodeRuleTable& rules, const WalkOptions& options, const ValueFormatter& format,
                        WalkNameCache* names = nullptr, int32_t max_values = INT32_MAX);
std::size_t WalkElement(const TtolXMLNode& element, TzelParamsList& current, TzelParamsList& rows,
                        const NodeRuleTable& rules, const WalkOptions& options, ItemValueFormatter& format,
                        WalkNameCache* names = nullptr, int32_t max_values = INT32_MAX);

}  // namespace quendra::rules
