/*
 * Keeps a node's children in order, one pointer in place and a malloc array from the second child
 * on; room_ tells which member of the union is in use.
 */
#include "core/outline/OutlineNode.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace vl {

void OutlineChildren::Grow()
{
    const std::uint32_t room = room_ == 0 ? 2 : room_ * 2;
    // Doubling 2^31 wraps to 0 in 32 bits, which this catches.
    if (room <= room_)
        throw std::bad_alloc();
    void *grown = room_ == 0 ? std::malloc(room * sizeof(OutlineNode *))
                             : std::realloc(many_, room * sizeof(OutlineNode *));
    if (!grown)
        throw std::bad_alloc();
    auto **items = static_cast<OutlineNode **>(grown);
    // one_ shares its storage with many_, so it is saved before many_ is set.
    if (room_ == 0 && count_ == 1)
        items[0] = one_;
    many_ = items;
    room_ = room;
}

void OutlineChildren::Insert(std::size_t row, OutlineNode *child)
{
    if (room_ == 0 && count_ == 0) {
        one_ = child;
        count_ = 1;
        return;
    }
    if (count_ == room_ || room_ == 0)
        Grow();
    OutlineNode **items = many_;
    std::memmove(items + row + 1, items + row, (count_ - row) * sizeof(OutlineNode *));
    items[row] = child;
    ++count_;
}

void OutlineChildren::Erase(std::size_t row)
{
    OutlineNode **items = begin();
    std::memmove(items + row, items + row + 1, (count_ - row - 1) * sizeof(OutlineNode *));
    // The array stays even when emptied, for the next Insert.
    --count_;
}

void OutlineChildren::Release()
{
    if (room_ != 0)
        std::free(many_);
    one_ = nullptr;
    count_ = 0;
    room_ = 0;
}

} // namespace vl
