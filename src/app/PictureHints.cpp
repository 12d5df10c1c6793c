#include "app/PictureHints.h"

#include "core/ImageEntry.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QStyle>

std::unordered_set<const vl::OutlineNode *> PictureHints::NodesOf(const vl::OutlineTree &tree)
{
    std::unordered_set<const vl::OutlineNode *> nodes;
    nodes.reserve(static_cast<size_t>(tree.NodeCount()));
    for (vl::OutlineNode *node = tree.FirstNode(); node; node = tree.NextNode(node))
        nodes.insert(node);
    return nodes;
}

void PictureHints::Collect(const vl::OutlineTree &objectProps,
                           const std::unordered_set<const vl::OutlineNode *> &before,
                           const std::string &themeDir)
{
    vl::PicturePathResolver resolver;
    for (vl::OutlineNode *node = objectProps.FirstNode(); node; node = objectProps.NextNode(node)) {
        if (before.count(node))
            continue;
        const vl::PictureLocation location =
            resolver.Locate(themeDir, vl::ImageFileName(node->Text()));
        if (location.found == vl::PictureFound::AsWritten)
            continue;
        hints_[node] = {location.found == vl::PictureFound::Not,
                        QFile::decodeName(QByteArray::fromStdString(location.path))};
    }
}

QVariant PictureHints::Data(const vl::OutlineNode &node, int role) const
{
    if (role != Qt::DecorationRole && role != Qt::ToolTipRole)
        return {};
    const auto hint = hints_.find(&node);
    if (hint == hints_.end())
        return {};
    if (role == Qt::ToolTipRole)
        return hint->second.path;
    if (!hint->second.missing)
        return {};
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
}
