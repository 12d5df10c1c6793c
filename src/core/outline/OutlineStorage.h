#pragma once

#include "core/outline/OutlineNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vl {

// Where the nodes of one outline and their texts live. Nodes are taken from blocks of a few
// thousand and reused once freed, so that an outline of millions of nodes costs millions of
// small records rather than millions of allocations. A node's text is a view: of a text block
// the storage holds (a theme file read whole), when the text lies in one, or else of a copy in
// chunks of the storage's own. A text stays where it is until its node's text changes or a
// node is freed (freeing may move the copied texts together).
class OutlineStorage
{
public:
    // The longest text a node can hold.
    static constexpr std::size_t kMaxTextSize = (std::size_t{1} << 31) - 1;

    OutlineStorage();
    ~OutlineStorage();
    OutlineStorage(const OutlineStorage &) = delete;
    OutlineStorage &operator=(const OutlineStorage &) = delete;

    // Holds the parent of the top-level nodes; it has no text and no place in the outline.
    OutlineNode &Top() { return *top_; }

    // A node with an empty text, no parent and no children.
    OutlineNode *NewNode();
    struct Freed
    {
        int nodes = 0;
        std::size_t ownedBytes = 0; // of their texts, as OwnedBytes counts them
    };
    // Frees node and its descendants. node must already be out of its parent's children.
    Freed FreeSubtree(OutlineNode *node);

    // Sets node's text to text followed by tail: a view when text lies in a held block and
    // there is no tail, a copy otherwise, made in place. Returns the bytes copied. text may be
    // a node's own text.
    std::size_t SetText(OutlineNode *node, std::string_view text, std::string_view tail = {});
    // The bytes node's text takes beyond what the held blocks take.
    static std::size_t OwnedBytes(const OutlineNode &node);
    // What SetText would copy of text and tail.
    std::size_t BytesToCopy(std::string_view text, std::string_view tail = {}) const;
    // The copy a long text of node lies in, whole, for a list to keep viewing after the node
    // lets it go; null for a text that is not such a copy.
    std::shared_ptr<const std::string> SharedText(const OutlineNode &node) const;

    // Keeps block alive as long as the storage, so that texts lying in it are taken as views.
    void Hold(std::shared_ptr<const std::string> block);
    void HoldBlocksOf(const OutlineStorage &other);
    // Lets go of the blocks no node's text lies in any more.
    void ReleaseUnusedBlocks();

    // The nodes as they lie in memory, a block at a time; free ones among them have a null
    // text. Reading them so fetches memory in sequence, unlike a walk in outline order.
    std::size_t BlockCount() const { return nodeBlocks_.size(); }
    std::pair<const OutlineNode *, std::size_t> Block(std::size_t block) const;

private:
    // Blocks grow from a few dozen nodes, so that the many small outlines of a session cost
    // little, to a few thousand.
    static constexpr std::size_t kFirstBlockNodes = 64;
    static constexpr std::size_t kMaxBlockNodes = 4096;
    static std::size_t BlockNodes(std::size_t block);

    bool InHeldBlock(std::string_view text) const;
    const char *CopyText(std::string_view text, std::string_view tail = {});
    void Discard(const OutlineNode &node);
    // Moves the texts still in use into fresh chunks once most copied bytes are no longer.
    void CompactTextsIfWasteful();
    template <typename Visit> void ForEachLiveNode(Visit visit);

    std::vector<std::unique_ptr<OutlineNode[]>> nodeBlocks_;
    std::size_t nodesUsedInLastBlock_ = 0;
    std::vector<OutlineNode *> freeNodes_;
    std::unique_ptr<OutlineNode> top_;

    std::vector<std::unique_ptr<char[]>> textChunks_;
    // Copies of long texts, each a block of its own, by where they start.
    std::unordered_map<const char *, std::shared_ptr<const std::string>> longTexts_;
    char *chunkEnd_ = nullptr;
    std::size_t chunkRoom_ = 0;
    std::size_t copiedBytes_ = 0; // in the chunks, in use or not
    std::size_t wastedBytes_ = 0; // of those, no longer any node's text

    std::vector<std::shared_ptr<const std::string>> blocks_;
};

} // namespace vl
