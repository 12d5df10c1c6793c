#pragma once

#include "core/outline/OutlineTree.h"
#include "support/WorkspaceText.h"

#include <QStringList>

#include <string>
#include <vector>

// Outlines written as lines, one space of indent per level ("Theme", " A", "  B"); lines
// without indent go to the top level, or under `under` when given.
inline void FillOutline(vl::OutlineTree &tree, const QStringList &lines,
                        vl::OutlineNode *under = nullptr)
{
    std::vector<vl::OutlineNode *> lastAtLevel;
    for (const QString &line : lines) {
        qsizetype level = 0;
        while (level < line.size() && line[level] == u' ')
            ++level;
        vl::OutlineNode *parent = level == 0 ? under : lastAtLevel[size_t(level - 1)];
        vl::OutlineNode *node = tree.AppendChild(parent, line.mid(level).toStdString());
        lastAtLevel.resize(size_t(level + 1));
        lastAtLevel[size_t(level)] = node;
    }
}

// The outline as its export lines: one space of indent per level.
inline std::vector<std::string> OutlineLines(const vl::OutlineTree &tree)
{
    std::vector<std::string> lines;
    tree.ExportLines(lines);
    return lines;
}

inline QStringList OutlineOf(const vl::OutlineTree &tree)
{
    return QLines(OutlineLines(tree));
}
