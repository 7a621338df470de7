// The texts an operator reads about the parser's settings: the settings check and the summary logged when
// settings load. A message table of its own, translated with the module like the log messages.
#pragma once

#include <string>

#include "quendra/text_resources.h"

namespace quendra {

class TOperatorTexts : public TCustomTextResources {
 public:
  TOperatorTexts();

  // Rules, filters, root element name.
  std::string Summary = "%s rules, %s filters, root <%s>";
  // The start tag's opening (the name follows "<") and the end tag.
  std::string RootTags =
      "Root element: start tag \"%s\" followed by a space, tab, CR, LF or \">\", end tag \"%s\"";
  std::string NoRootTags = "Root element: no tags (the parser role is off), nothing is cut";
  // Number, name, kind, action, data type.
  std::string Rule = "Rule %s: \"%s\", kind %s, action %s, data type %s";
  // Number, situation, match type, action, expression.
  std::string Filter = "Filter %s: %s, %s, action %s, expression \"%s\"";
  std::string FilterCompiles = "Filter %s: the expression compiles";
  // Number, the engine's message with the offset.
  std::string FilterDoesNotCompile = "Filter %s: the expression does not compile: %s";
  // Map name, readable entries.
  std::string Map = "Map \"%s\": %s";
  std::string MapKeepsAll = "keeps every character";
  // Template kind (date, time, date and time), template, expanded, locale ID.
  std::string Template = "%s template \"%s\" reads as \"%s\" (locale %s)";
  // Table, line number, the line's text, the reason.
  std::string Warning = "Warning: %s, line %s \"%s\": %s";

  std::string TableRules = "XML nodes table";
  std::string TableFilters = "filter table";
  std::string TableMap = "map \"%s\"";

  std::string WarnFewFields = "fewer than four fields, the line is skipped";
  std::string WarnEmptyName = "the name is empty, the line is skipped";
  std::string WarnKind = "the kind \"%s\" is not 0, 1 or 2 and is read as 0 (all)";
  std::string WarnAction = "the action \"%s\" is not 0 or 1, the line is skipped";
  std::string WarnDataType = "the data type \"%s\" is unknown, values stay text";
  std::string WarnShadowed = "the rule never applies: line %s decides for this name first";
  std::string WarnRootRule = "the rule names the root element, which is never walked";
  std::string WarnSituationSkipped = "the situation \"%s\" cannot be read, the line is skipped";
  std::string WarnTypeSkipped = "the type \"%s\" cannot be read, the line is skipped";
  std::string WarnActionSkipped = "the action \"%s\" cannot be read, the line is skipped";
  std::string WarnNeverHolds = "the situation \"%s\" is not 1 or 2, the filter never decides";
  std::string WarnNeverFinds = "the type \"%s\" is not 0 or 1, the filter never finds anything";
  std::string WarnReadAsIgnore = "the action \"%s\" is not 0 or 1 and is read as 0 (ignore)";
  std::string WarnEmptyExpression = "the expression is empty, the line is skipped";
  std::string WarnBadExpression = "the expression does not compile: %s";
  std::string WarnMapEntry = "the entry for character %s is not understood and keeps the character";
  std::string WarnEmptyMapEntry = "the entry for character %s is empty and removes the character";
};

}  // namespace quendra
