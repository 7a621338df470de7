// Read-only view of the elements and attributes of a parsed block.
//
// Ownership and lifetime: nodes and attributes belong to the TtolXMLTree that parsed them and are only
// handed out as const pointers and references. Every pointer, span and string_view obtained from a tree
// (names, texts, attribute values, children, parents) stays valid until the next parse on that tree or
// its destruction, whichever comes first; none of them refers to the caller's input bytes. Strings are
// 8-bit text in the ANSI code page exactly as read (no character-set conversion) and are not
// NUL-terminated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace quendra {

class TtolXMLTree;
class TtolXMLNode;

// The child elements of a node, in document order. They are read from the tree's layout, where each element
// is followed by its subtree: the next child is the node after the current child's subtree, so a tree needs
// no list of children of its own.
class XmlChildren {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = const TtolXMLNode*;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = const TtolXMLNode*;

    iterator() = default;
    explicit iterator(const TtolXMLNode* node) noexcept : node_(node) {}
    const TtolXMLNode* operator*() const noexcept { return node_; }
    iterator& operator++() noexcept;
    iterator operator++(int) noexcept {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator&) const = default;

   private:
    const TtolXMLNode* node_ = nullptr;
  };

  XmlChildren(const TtolXMLNode* first, const TtolXMLNode* end, std::size_t count) noexcept
      : first_(first), end_(end), count_(count) {}
  iterator begin() const noexcept { return iterator(first_); }
  iterator end() const noexcept { return iterator(end_); }
  std::size_t size() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }
  // The child at `index` (below size()); linear in the nodes before it.
  const TtolXMLNode* operator[](std::size_t index) const noexcept;

 private:
  const TtolXMLNode* first_;
  const TtolXMLNode* end_;
  std::size_t count_;
};

// Every name a tree hands out is followed by at least this many readable bytes (the tree's padding), so a
// lookup may read a short name a word at a time without minding its length.
inline constexpr std::size_t kReadablePastName = 16;

class TtolXMLAttribute {
 public:
  // Exactly as written, case preserved.
  std::string_view Name() const noexcept { return name_; }
  // Entity-decoded.
  std::string_view Value() const noexcept { return value_; }

 private:
  friend class TtolXMLTree;
  std::string_view name_;
  std::string_view value_;
};

class TtolXMLNode {
 public:
  // Exactly as written; "root" for a document that read at least one token.
  std::string_view Name() const noexcept { return name_; }
  // The last text, comment, processing instruction or CDATA section read directly inside this node.
  std::string_view Text() const noexcept { return text_; }
  // Child elements in document order.
  XmlChildren Children() const noexcept {
    return {descendants_, descendants_ + descendant_count_, child_count_};
  }
  // Attributes in document order; duplicate names give separate entries.
  std::span<const TtolXMLAttribute> Attributes() const noexcept { return {attributes_, attribute_count_}; }
  // The enclosing node; null for the document.
  const TtolXMLNode* Parent() const noexcept { return parent_; }
  // Every element below this one in document order (pre-order). A node's own subtree is the run of the
  // Descendants().size() nodes that follows it, so a walk of the whole tree can be one forward scan.
  std::span<const TtolXMLNode> Descendants() const noexcept { return {descendants_, descendant_count_}; }

  // First descendant (not this node) in document order, pre-order, whose name equals `name` with ASCII
  // letters compared without regard to case; null if none. Linear in the number of descendants, without
  // recursion.
  const TtolXMLNode* FindElement(std::string_view name) const noexcept;

  // Only a TtolXMLTree can make the key, so only a tree makes nodes. Every field is set here, which
  // keeps node creation on the hot path to plain stores.
  class BuildKey {
    friend class TtolXMLTree;
    BuildKey() = default;
  };
  TtolXMLNode(BuildKey, std::string_view name, std::uint32_t parent_index, std::uint32_t first_attribute,
              std::uint32_t attribute_count, std::uint32_t index) noexcept
      : name_(name),
        attribute_count_(attribute_count),
        parent_index_(parent_index),
        first_attribute_(first_attribute),
        subtree_end_(index + 1) {}

 protected:
  TtolXMLNode() = default;

 private:
  friend class TtolXMLTree;
  std::string_view name_;
  std::string_view text_;
  const TtolXMLNode* parent_ = nullptr;
  const TtolXMLAttribute* attributes_ = nullptr;
  // Descendants lie next to each other in document order, so a search is one forward scan.
  const TtolXMLNode* descendants_ = nullptr;
  std::uint32_t child_count_ = 0;
  std::uint32_t attribute_count_ = 0;
  std::uint32_t descendant_count_ = 0;
  // Used while the tree is built, before the pointers above are set.
  std::uint32_t parent_index_ = 0;
  std::uint32_t first_attribute_ = 0;
  std::uint32_t subtree_end_ = 0;
};

inline XmlChildren::iterator& XmlChildren::iterator::operator++() noexcept {
  node_ += 1 + node_->Descendants().size();
  return *this;
}

inline const TtolXMLNode* XmlChildren::operator[](std::size_t index) const noexcept {
  iterator at = begin();
  while (index-- > 0) ++at;
  return *at;
}

}  // namespace quendra
