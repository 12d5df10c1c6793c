#pragma once

#include "core/text/MemoryAccount.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vl {

// A hash index of numbered items by a text each of them bears, the texts kept by the owner:
// open addressing over slots of 8 bytes, so that a million texts cost one array and a lookup
// a probe or two. textOf(item) gives an item's text; it must not change while indexed.
class TextSlots
{
public:
    static constexpr std::uint32_t kNone = 0xffffffff;

    explicit TextSlots(std::size_t expectedItems = 0, MemoryAccount *account = nullptr)
        : slots_(Budgeted<Slot>(account))
    {
        Reset(expectedItems);
    }

    // Room for expectedItems without growing; forgets every item.
    void Reset(std::size_t expectedItems)
    {
        std::size_t size = 16;
        while (size < 2 * expectedItems)
            size *= 2;
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        used_ = 0;
    }

    // The item bearing text, or kNone.
    template <typename TextOf> std::uint32_t Find(std::string_view text, TextOf textOf) const
    {
        return slots_[SlotOf(text, Hash(text), textOf)].item;
    }

    // Indexes item under text, which no indexed item bears yet.
    template <typename TextOf> void Add(std::uint32_t item, std::string_view text, TextOf textOf)
    {
        if (2 * (used_ + 1) > slots_.size())
            Grow(textOf);
        const std::size_t hash = Hash(text);
        slots_[SlotOf(text, hash, textOf)] = {item, static_cast<std::uint32_t>(hash)};
        ++used_;
    }

private:
    struct Slot
    {
        std::uint32_t item = kNone;
        std::uint32_t hash = 0; // part of the text's hash, to pass most other texts at once
    };

    static std::size_t Hash(std::string_view text) { return std::hash<std::string_view>()(text); }

    // The slot holding text, or the empty slot where it would go.
    template <typename TextOf>
    std::size_t SlotOf(std::string_view text, std::size_t hash, TextOf textOf) const
    {
        const auto shortHash = static_cast<std::uint32_t>(hash);
        std::size_t at = hash & mask_;
        while (slots_[at].item != kNone &&
               (slots_[at].hash != shortHash || textOf(slots_[at].item) != text))
            at = (at + 1) & mask_;
        return at;
    }

    template <typename TextOf> void Grow(TextOf textOf)
    {
        BudgetedVector<Slot> old(slots_.size() * 2, Slot{}, slots_.get_allocator());
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot &slot : old) {
            if (slot.item != kNone)
                slots_[SlotOf(textOf(slot.item), slot.hash, textOf)] = slot;
        }
    }

    BudgetedVector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
};

} // namespace vl
