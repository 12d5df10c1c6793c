#include "core/text/TextList.h"

#include "core/text/AnalysisErrors.h"

#include <cstring>

namespace vl {

namespace {

constexpr size_t kChunkSize = 256 * 1024;

} // namespace

void TextList::ThrowOutside(int index)
{
    throw EListError(index);
}

void TextList::AddJoined(std::initializer_list<std::string_view> parts)
{
    size_t size = 0;
    for (std::string_view part : parts)
        size += part.size();
    char *at = nullptr;
    if (size >= kChunkSize) {
        // A long line gets a chunk of its own; the current one stays in use.
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        at = chunks_.back().get();
    } else {
        if (size > chunkRoom_) {
            chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunkSize));
            chunkEnd_ = chunks_.back().get();
            chunkRoom_ = kChunkSize;
        }
        at = chunkEnd_;
        chunkEnd_ += size;
        chunkRoom_ -= size;
    }
    lines_.emplace_back(at, size);
    ++generation_;
    for (std::string_view part : parts) {
        if (!part.empty())
            std::memcpy(at, part.data(), part.size());
        at += part.size();
    }
}

void TextList::Clear()
{
    lines_.clear();
    lines_.shrink_to_fit();
    blocks_.clear();
    chunks_.clear();
    chunkRoom_ = 0;
    chunkEnd_ = nullptr;
    ++generation_;
}

} // namespace vl
