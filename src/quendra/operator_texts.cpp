/*
 * Registers the operator-facing message texts with the text resource base: the constructor pairs
 * each std::string member of TOperatorTexts with a key name and passes each pair to RegisterText.
 */
#include "quendra/operator_texts.h"

namespace quendra {

TOperatorTexts::TOperatorTexts() {
  // A field left out of this list is never passed to RegisterText, so a new text member needs its
  // own entry here.
  for (auto [name, field] : {
           // The explicit std::pair fixes the list's element type as a pair of const char* and
           // std::string*. Every braced entry after it converts to that type, so each registered
           // field must be a std::string member.
           std::pair{"Summary", &Summary},
           {"RootTags", &RootTags},
           {"NoRootTags", &NoRootTags},
           {"Rule", &Rule},
           {"Filter", &Filter},
           {"FilterCompiles", &FilterCompiles},
           {"FilterDoesNotCompile", &FilterDoesNotCompile},
           {"Map", &Map},
           {"MapKeepsAll", &MapKeepsAll},
           {"Template", &Template},
           {"Warning", &Warning},
           {"TableRules", &TableRules},
           {"TableFilters", &TableFilters},
           {"TableMap", &TableMap},
           {"WarnFewFields", &WarnFewFields},
           {"WarnEmptyName", &WarnEmptyName},
           {"WarnKind", &WarnKind},
           {"WarnAction", &WarnAction},
           {"WarnDataType", &WarnDataType},
           {"WarnShadowed", &WarnShadowed},
           {"WarnRootRule", &WarnRootRule},
           {"WarnSituationSkipped", &WarnSituationSkipped},
           {"WarnTypeSkipped", &WarnTypeSkipped},
           {"WarnActionSkipped", &WarnActionSkipped},
           {"WarnNeverHolds", &WarnNeverHolds},
           {"WarnNeverFinds", &WarnNeverFinds},
           {"WarnReadAsIgnore", &WarnReadAsIgnore},
           {"WarnEmptyExpression", &WarnEmptyExpression},
           {"WarnBadExpression", &WarnBadExpression},
           {"WarnMapEntry", &WarnMapEntry},
           {"WarnEmptyMapEntry", &WarnEmptyMapEntry},
       })
    RegisterText(name, field);
}

}  // namespace quendra
