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

// Empties lines and fills it with the outline's export lines: one space of indent per level,
// then the text.
inline void ExportLines(const vl::OutlineTree &tree, std::vector<std::string> &lines)
{
    lines.clear();
    lines.reserve(static_cast<size_t>(tree.NodeCount()));
    for (vl::OutlineNode *node = tree.FirstNode(); node; node = tree.NextNode(node))
        lines.push_back(std::string(static_cast<size_t>(node->Level()), ' ').append(node->Text()));
}

// The outline as its export lines.
inline std::vector<std::string> OutlineLines(const vl::OutlineTree &tree)
{
    std::vector<std::string> lines;
    ExportLines(tree, lines);
    return lines;
}

// The bytes an export of the outline writes: every export line followed by CR LF.
inline std::string OutlineBytes(const vl::OutlineTree &tree)
{
    std::string bytes;
    tree.WriteOutline([&bytes](const char *chunk, size_t size) {
        bytes.append(chunk, size);
        return true;
    });
    return bytes;
}

inline QStringList OutlineOf(const vl::OutlineTree &tree)
{
    return QLines(OutlineLines(tree));
}
