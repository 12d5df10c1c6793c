#pragma once

#include "core/text/MemoryAccount.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// The one of blocks that text lies wholly in, a view of it rather than a copy; -1 for none.
std::ptrdiff_t HoldingBlock(const std::vector<std::shared_ptr<const std::string>> &blocks,
                            std::string_view text);

// An ordered list of 8-bit text lines: kept in the order added, duplicates allowed.
// Reading a position outside the list fails with EListError.
// The lines are views: into a block the list holds (a theme file read whole), or into the
// list's own storage, where added texts are copied one after the other. A line added several
// times is held once.
class TextList
{
public:
    TextList() = default;
    TextList(const TextList &) = delete;
    TextList &operator=(const TextList &) = delete;
    ~TextList() { Clear(); }

    // Charges account for the list and its stored texts from now on (not for held blocks);
    // growing past it fails, adding nothing. The list must be empty.
    void UseMemoryAccount(MemoryAccount *account);

    int Count() const { return static_cast<int>(lines_.size()); }
    // Fails with EListError outside the list.
    std::string_view At(int index) const
    {
        if (index < 0 || index >= Count())
            ThrowOutside(index);
        return lines_[static_cast<size_t>(index)];
    }
    // Copies line into the list's storage.
    void Add(std::string_view line) { AddJoined({line}); }
    // Copies parts one after the other into the list's storage, as one line.
    void AddJoined(std::initializer_list<std::string_view> parts);
    // Adds a view that stays as it is: into the held block, or of a line of this list.
    void AddView(std::string_view line)
    {
        lines_.push_back(line);
        ++generation_;
    }

    // A view where line lies in a held block, a copy otherwise.
    void AddKept(std::string_view line);
    // Adds a view of text, which lies in block: the list keeps block alive until Clear.
    void AddViewOf(std::shared_ptr<const std::string> block, std::string_view text)
    {
        viewedTexts_.push_back(std::move(block));
        AddView(text);
    }

    // Keeps block alive until Clear, so that AddView can take lines of it.
    void HoldBlock(std::shared_ptr<const std::string> block)
    {
        blocks_.push_back(std::move(block));
        ++generation_;
    }
    // Gives back the room kept for lines yet to come: for a list that is complete.
    void ReleaseSpareRoom() { lines_.shrink_to_fit(); }
    // The blocks held for AddView.
    const std::vector<std::shared_ptr<const std::string>> &Blocks() const { return blocks_; }
    void Clear();
    // Changes whenever the lines do: what was built from the list is stale once it differs.
    std::uint64_t Generation() const { return generation_; }
    using Views_t = std::vector<std::string_view, Budgeted<std::string_view>>;
    const Views_t &Views() const { return lines_; }
    // Copies of the lines, for comparing lists as a whole.
    std::vector<std::string> Lines() const { return {lines_.begin(), lines_.end()}; }

private:
    [[noreturn]] static void ThrowOutside(int index);
    // A chunk of size bytes, charged.
    char *NewChunk(size_t size);

    MemoryAccount *account_ = nullptr;
    Views_t lines_;
    std::vector<std::shared_ptr<const std::string>> blocks_;
    // Texts viewed by AddViewOf: kept alive, but not searched as blocks are.
    std::vector<std::shared_ptr<const std::string>> viewedTexts_;
    // Storage of the added texts, in chunks that never move.
    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t chunkBytes_ = 0; // what the chunks take together
    size_t chunkRoom_ = 0;
    char *chunkEnd_ = nullptr;
    std::uint64_t generation_ = 0;
};

} // namespace vl
