#include "core/outline/OutlineStorage.h"

#include "core/outline/OutlineNode.h"
#include "core/text/TextList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vl {

namespace {

constexpr std::size_t kTextChunkSize = 64 * 1024;
// A text at least this long gets a chunk of its own, so that chunks are never mostly empty.
constexpr std::size_t kOwnChunkSize = kTextChunkSize / 8;
// Texts no longer in use are moved out only once they outweigh those in use by this much:
// a few edits never cost a pass over the outline.
constexpr std::size_t kTolerableWaste = 1 << 20;

const char kEmptyText[] = "";

// Text chunks grow from a kilobyte, as the blocks of nodes do, so that a small outline takes
// little.
std::size_t ChunkSize(std::size_t chunksSoFar)
{
    return std::min(kTextChunkSize, std::size_t{1024} << std::min<std::size_t>(chunksSoFar, 6));
}

} // namespace

OutlineStorage::OutlineStorage() : top_(std::make_unique<OutlineNode>())
{
    top_->text_ = kEmptyText;
}

OutlineStorage::~OutlineStorage()
{
    ForEachLiveNode([](OutlineNode &node) { node.children_.Release(); });
    top_->children_.Release();
}

template <typename Visit> void OutlineStorage::ForEachLiveNode(Visit visit)
{
    for (std::size_t block = 0; block < nodeBlocks_.size(); ++block) {
        const std::size_t used = Block(block).second;
        for (std::size_t i = 0; i < used; ++i) {
            OutlineNode &node = nodeBlocks_[block][i];
            if (node.text_)
                visit(node);
        }
    }
}

std::pair<const OutlineNode *, std::size_t> OutlineStorage::Block(std::size_t block) const
{
    const std::size_t used =
        block + 1 == nodeBlocks_.size() ? nodesUsedInLastBlock_ : BlockNodes(block);
    return {nodeBlocks_[block].get(), used};
}

std::size_t OutlineStorage::BlockNodes(std::size_t block)
{
    return block >= 6 ? kMaxBlockNodes : kFirstBlockNodes << block;
}

OutlineNode *OutlineStorage::NewNode()
{
    OutlineNode *node = nullptr;
    if (!freeNodes_.empty()) {
        node = freeNodes_.back();
        freeNodes_.pop_back();
    } else {
        if (nodeBlocks_.empty() || nodesUsedInLastBlock_ == BlockNodes(nodeBlocks_.size() - 1)) {
            nodeBlocks_.push_back(std::make_unique<OutlineNode[]>(BlockNodes(nodeBlocks_.size())));
            nodesUsedInLastBlock_ = 0;
        }
        node = &nodeBlocks_.back()[nodesUsedInLastBlock_++];
    }
    node->text_ = kEmptyText;
    node->line_ = 0; // a freed node is used again
    return node;
}

OutlineStorage::Freed OutlineStorage::FreeSubtree(OutlineNode *root)
{
    // Without recursion: a chain of nested nodes can be far deeper than the stack.
    std::vector<OutlineNode *> pending{root};
    Freed freed;
    while (!pending.empty()) {
        OutlineNode *node = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), node->children_.begin(), node->children_.end());
        node->children_.Release();
        freed.ownedBytes += OwnedBytes(*node);
        Discard(*node);
        node->text_ = nullptr;
        node->size_ = 0;
        node->owned_ = 0;
        node->parent_ = nullptr;
        node->position_ = -1;
        freeNodes_.push_back(node);
        ++freed.nodes;
    }
    CompactTextsIfWasteful();
    return freed;
}

std::size_t OutlineStorage::OwnedBytes(const OutlineNode &node)
{
    return node.owned_ ? node.size_ : 0;
}

void OutlineStorage::Discard(const OutlineNode &node)
{
    wastedBytes_ += OwnedBytes(node);
}

std::size_t OutlineStorage::BytesToCopy(std::string_view text, std::string_view tail) const
{
    if (!tail.empty())
        return text.size() + tail.size();
    return text.empty() || InHeldBlock(text) ? 0 : text.size();
}

std::size_t OutlineStorage::SetText(OutlineNode *node, std::string_view text, std::string_view tail)
{
    const std::size_t size = text.size() + tail.size();
    if (size > kMaxTextSize)
        throw std::bad_alloc();
    const bool view = tail.empty() && (text.empty() || InHeldBlock(text));
    // Copied before the old text is given up: text may be the node's own.
    const char *placed = size == 0 ? kEmptyText : view ? text.data() : CopyText(text, tail);
    Discard(*node);
    node->text_ = placed;
    node->size_ = static_cast<std::uint32_t>(size);
    node->owned_ = view ? 0 : 1;
    return OwnedBytes(*node);
}

bool OutlineStorage::InHeldBlock(std::string_view text) const
{
    return HoldingBlock(blocks_, text) >= 0;
}

const char *OutlineStorage::CopyText(std::string_view text, std::string_view tail)
{
    const std::size_t size = text.size() + tail.size();
    copiedBytes_ += size;
    if (size >= kOwnChunkSize) {
        // A block of its own, which a list of names may share rather than copy again.
        auto copy = std::make_shared<std::string>();
        copy->reserve(size);
        copy->append(text).append(tail);
        const char *placed = copy->data();
        longTexts_.emplace(placed, std::move(copy));
        return placed;
    }
    if (size > chunkRoom_) {
        // What is left of the current chunk is never used.
        wastedBytes_ += chunkRoom_;
        copiedBytes_ += chunkRoom_;
        const std::size_t chunkSize = std::max(size, ChunkSize(textChunks_.size()));
        textChunks_.push_back(std::make_unique_for_overwrite<char[]>(chunkSize));
        chunkEnd_ = textChunks_.back().get();
        chunkRoom_ = chunkSize;
    }
    char *at = chunkEnd_;
    chunkEnd_ += size;
    chunkRoom_ -= size;
    // An empty view may have no bytes at all, and memcpy takes none from nowhere.
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    if (!tail.empty())
        std::memcpy(at + text.size(), tail.data(), tail.size());
    return at;
}

void OutlineStorage::CompactTextsIfWasteful()
{
    if (wastedBytes_ <= kTolerableWaste || wastedBytes_ <= copiedBytes_ - wastedBytes_)
        return;
    std::vector<std::unique_ptr<char[]>> oldChunks = std::move(textChunks_);
    textChunks_.clear();
    const auto oldLongTexts = std::move(longTexts_);
    longTexts_.clear();
    chunkEnd_ = nullptr;
    chunkRoom_ = 0;
    copiedBytes_ = 0;
    wastedBytes_ = 0;
    ForEachLiveNode([this](OutlineNode &node) {
        if (node.owned_)
            node.text_ = CopyText(node.Text());
    });
}

std::shared_ptr<const std::string> OutlineStorage::SharedText(const OutlineNode &node) const
{
    if (!node.owned_ || node.size_ < kOwnChunkSize)
        return nullptr;
    const auto found = longTexts_.find(node.text_);
    return found == longTexts_.end() ? nullptr : found->second;
}

void OutlineStorage::Hold(std::shared_ptr<const std::string> block)
{
    for (const auto &held : blocks_) {
        if (held == block)
            return;
    }
    blocks_.push_back(std::move(block));
}

void OutlineStorage::ReleaseUnusedBlocks()
{
    std::vector<bool> used(blocks_.size(), false);
    ForEachLiveNode([&](const OutlineNode &node) {
        if (node.owned_ || node.size_ == 0)
            return;
        if (const std::ptrdiff_t k = HoldingBlock(blocks_, node.Text()); k >= 0)
            used[static_cast<std::size_t>(k)] = true;
    });
    std::size_t kept = 0;
    for (std::size_t k = 0; k < blocks_.size(); ++k) {
        if (used[k])
            blocks_[kept++] = std::move(blocks_[k]);
    }
    blocks_.resize(kept);
}

void OutlineStorage::HoldBlocksOf(const OutlineStorage &other)
{
    for (const auto &block : other.blocks_)
        Hold(block);
}

} // namespace vl
