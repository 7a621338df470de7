/*
 * Finds a node's first descendant by name with one forward scan over the contiguous pre-order run
 * of descendants, ignoring ASCII case.
 */
#include "xml/xml_node.h"

#include "base/ascii_text.h"

namespace quendra {

const TtolXMLNode* TtolXMLNode::FindElement(std::string_view name) const noexcept {
  for (const TtolXMLNode* n = descendants_; n != descendants_ + descendant_count_; ++n) {
    if (SameTextAscii(n->name_, name)) return n;
  }
  return nullptr;
}

}  // namespace quendra
