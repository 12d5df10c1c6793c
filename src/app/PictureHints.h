#pragma once

#include "core/OutlineTree.h"

#include <QString>
#include <QVariant>

#include <string>
#include <unordered_map>
#include <unordered_set>

// What the image entries of ObjectProps show beside their text: a warning icon and the path
// tried when the picture is not found, the path found when it was found only by ignoring
// letter case or as Windows-1252. Texts and the entries themselves are untouched.
class PictureHints
{
public:
    // The nodes of a tree, to tell afterwards which ones a command added.
    static std::unordered_set<const vl::OutlineNode *> NodesOf(const vl::OutlineTree &tree);

    // Looks up the picture of every node of objectProps that is not among before: the image
    // entries that Add Properties hung.
    void Collect(const vl::OutlineTree &objectProps,
                 const std::unordered_set<const vl::OutlineNode *> &before,
                 const std::string &themeDir);
    // The tree's nodes were replaced: what was collected refers to nodes that are gone.
    void Forget() { hints_.clear(); }

    // The decoration or tooltip of a node, or nothing.
    QVariant Data(const vl::OutlineNode &node, int role) const;

private:
    struct Hint
    {
        bool missing;
        QString path;
    };
    std::unordered_map<const vl::OutlineNode *, Hint> hints_;
};
