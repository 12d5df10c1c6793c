#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vl {

class OutlineNode;

// The children of an outline node, in order. A single child is held in place; more live in an
// array of their own that doubles as it fills.
class OutlineChildren
{
public:
    OutlineChildren() : one_(nullptr) {}
    OutlineChildren(const OutlineChildren &) = delete;
    OutlineChildren &operator=(const OutlineChildren &) = delete;

    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    OutlineNode *At(std::size_t row) const { return room_ == 0 ? one_ : many_[row]; }
    OutlineNode *const *begin() const { return room_ == 0 ? &one_ : many_; }
    OutlineNode *const *end() const { return begin() + count_; }
    OutlineNode **begin() { return room_ == 0 ? &one_ : many_; }
    OutlineNode **end() { return begin() + count_; }

    void Insert(std::size_t row, OutlineNode *child);
    void Erase(std::size_t row);
    // Forgets every child and frees the array; the children themselves are not touched.
    void Release();

private:
    void Grow();

    union {
        OutlineNode *one_;
        OutlineNode **many_;
    };
    std::uint32_t count_ = 0;
    std::uint32_t room_ = 0; // 0: at most one child, held in one_
};

// One node of an outline: its text, its parent and its children in order. Nodes live in
// their tree's storage; a node's text is a view that stays valid until the node's text
// changes or a node of its tree is deleted.
class OutlineNode
{
public:
    std::string_view Text() const { return {text_, size_}; }
    OutlineNode *Parent() const { return parent_; }
    int ChildCount() const { return static_cast<int>(children_.Count()); }
    OutlineNode *Child(int row) const { return children_.At(static_cast<size_t>(row)); }
    // Index among the parent's children (or among the top-level nodes).
    int Row() const { return row_; }
    // Number of ancestors: 0 for a top-level node.
    int Level() const { return level_; }
    // The line of the theme file the node was made from, as an editor counts; 0 for none.
    int Line() const { return line_; }

private:
    friend class OutlineTree;
    friend class OutlineStorage;
    const char *text_ = nullptr; // nullptr while the node is free
    std::uint32_t size_ : 31 = 0;
    std::uint32_t owned_ : 1 = 0; // the text is a copy in the storage's own chunks
    int row_ = 0;
    OutlineNode *parent_ = nullptr;
    OutlineChildren children_;
    int level_ = 0;
    // Pre-order position, trusted only inside the tree's valid index prefix.
    int position_ = -1;
    std::int32_t line_ = 0;
};

} // namespace vl
