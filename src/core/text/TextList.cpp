/*
 * Keeps lines as views over chunks of copied text. AddJoined takes room from the current chunk or
 * asks NewChunk for another, while AddKept copies only what lies in no held block. NewChunk
 * charges the account and Clear gives the total back, so chunkBytes_ must match what was charged.
 */
#include "core/text/TextList.h"

#include "core/text/AnalysisErrors.h"

#include <algorithm>
#include <cstring>

namespace vl {

namespace {

constexpr size_t kChunkSize = 256 * 1024;

// Chunks grow from a kilobyte, so that a list of a few lines takes little.
size_t ChunkSize(size_t chunksSoFar)
{
    // Sizes double from 1024 and stay at 262144 from the ninth chunk on; the capped shift cannot
    // overflow.
    return std::min(kChunkSize, size_t{1024} << std::min<size_t>(chunksSoFar, 8));
}

} // namespace

void TextList::ThrowOutside(int index)
{
    throw EListError(index);
}

void TextList::UseMemoryAccount(MemoryAccount *account)
{
    // Must come before the account changes: the chunks' bytes go back to the account that was
    // charged.
    Clear();
    account_ = account;
    lines_ = Views_t(Budgeted<std::string_view>(account));
}

void TextList::AddJoined(std::initializer_list<std::string_view> parts)
{
    size_t size = 0;
    for (std::string_view part : parts)
        size += part.size();
    char *at = nullptr;
    const size_t chunkSize = ChunkSize(chunks_.size());
    if (size >= chunkSize) {
        // A long line gets a chunk of its own; the current one stays in use.
        at = NewChunk(size);
    } else {
        if (size > chunkRoom_) {
            chunkEnd_ = NewChunk(chunkSize);
            chunkRoom_ = chunkSize;
        }
        at = chunkEnd_;
        chunkEnd_ += size;
        chunkRoom_ -= size;
    }
    // Should this throw, no line is added and the generation stays the same.
    lines_.emplace_back(at, size);
    ++generation_;
    for (std::string_view part : parts) {
        // An empty view may hold a null pointer, which memcpy does not allow.
        if (!part.empty())
            std::memcpy(at, part.data(), part.size());
        at += part.size();
    }
}

char *TextList::NewChunk(size_t size)
{
    if (account_)
        account_->Take(size);
    // The charge is returned when either the allocation or the growth of chunks_ fails.
    try {
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    } catch (...) {
        if (account_)
            account_->Give(size);
        throw;
    }
    chunkBytes_ += size;
    return chunks_.back().get();
}

std::ptrdiff_t HoldingBlock(const std::vector<std::shared_ptr<const std::string>> &blocks,
                            std::string_view text)
{
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const char *begin = blocks[k]->data();
        // Compares addresses, not contents: an equal text stored elsewhere does not count.
        if (text.data() >= begin && text.data() + text.size() <= begin + blocks[k]->size())
            return static_cast<std::ptrdiff_t>(k);
    }
    return -1;
}

void TextList::AddKept(std::string_view line)
{
    if (HoldingBlock(blocks_, line) >= 0)
        AddView(line);
    else
        Add(line);
}

void TextList::Clear()
{
    lines_.clear();
    lines_.shrink_to_fit();
    blocks_.clear();
    viewedTexts_.clear();
    chunks_.clear();
    if (account_)
        account_->Give(chunkBytes_);
    chunkBytes_ = 0;
    chunkRoom_ = 0;
    chunkEnd_ = nullptr;
    ++generation_;
}

} // namespace vl
