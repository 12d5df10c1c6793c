#pragma once

#include "core/outline/OutlineTree.h"
#include "core/text/PicturePath.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// What the image entries of ObjectProps show beside their text: a warning icon and the path
// tried when the picture is not found, the path found when it was found only by ignoring
// letter case or as Windows-1252. Texts and the entries themselves are untouched. A picture
// is looked up when its entry is first shown, not for all of them at once: a large theme has
// over a million entries.
class PictureHints
{
public:
    // Add Properties is about to hang image entries under the nodes objectProps holds now:
    // every other node is an entry. Only the first call after Forget counts, so that the
    // entries of an earlier Add Properties stay entries.
    void NoteNodesBefore(const vl::OutlineTree &objectProps, const std::string &themeDir);
    // The tree's nodes were replaced: what was noted refers to nodes that are gone.
    void Forget();
    // A picture was made or removed since the entries were looked up: each is looked up again
    // when it is next shown, against the disk as it is then.
    void Recheck();

    // Whether the node is an image entry of the last Add Properties.
    bool IsEntry(const vl::OutlineNode &node) const;
    // The decoration or tooltip of a node, or nothing.
    QVariant Data(const vl::OutlineNode &node, int role) const;
    // Where the picture of an image entry was found (bytes), or empty when the node is no
    // entry or its picture is missing.
    const std::string &FileOf(const vl::OutlineNode &node) const;
    // Whether the node is an image entry whose picture was not found.
    bool IsMissing(const vl::OutlineNode &node) const;
    // The folder the entries' pictures are looked for from (bytes).
    const std::string &PictureFolder() const { return themeDir_; }

private:
    struct Hint
    {
        bool missing;
        // Whether the picture was found elsewhere than the entry says, or not at all.
        bool told;
        QString path;
        std::string file; // the path found, when found
    };
    // The hint of an image entry, looked up once; nothing when the node is no entry.
    const std::optional<Hint> &HintOf(const vl::OutlineNode &node) const;

    bool noted_ = false;
    // In address order, searched by halving: a million nodes are noted in a tenth of the
    // time a hash set takes, with a fifth of its memory.
    std::vector<const vl::OutlineNode *> before_;
    std::string themeDir_;
    mutable vl::PicturePathResolver resolver_;
    mutable std::unordered_map<const vl::OutlineNode *, std::optional<Hint>> hints_;
};
