/*
 * Tells image entries from the other nodes by exclusion and works out, when first asked, what to
 * show beside each. NoteNodesBefore has to run before the entries are added, and Forget once the
 * tree's nodes are replaced. The queries go through HintOf, which keeps one lookup per entry in
 * hints_ until Recheck.
 */
#include "app/PictureHints.h"

#include "core/analysis/ImageEntry.h"
#include "core/text/FileNameText.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QStyle>

#include <algorithm>
#include <functional>

void PictureHints::NoteNodesBefore(const vl::OutlineTree &objectProps, const std::string &themeDir)
{
    if (noted_)
        return;
    noted_ = true;
    themeDir_ = themeDir;
    before_.reserve(static_cast<size_t>(objectProps.NodeCount()));
    for (vl::OutlineNode *node = objectProps.FirstNode(); node; node = objectProps.NextNode(node))
        before_.push_back(node);
    // Pointers to separate objects have no guaranteed order under plain <, so std::less sorts here
    // and IsEntry must search with the same comparison.
    std::sort(before_.begin(), before_.end(), std::less<const vl::OutlineNode *>());
}

void PictureHints::Forget()
{
    noted_ = false;
    before_.clear();
    themeDir_.clear();
    // Hints are keyed by node address, which a new node may reuse, so they must go as well.
    Recheck();
}

void PictureHints::Recheck()
{
    resolver_ = vl::PicturePathResolver();
    hints_.clear();
}

const std::optional<PictureHints::Hint> &PictureHints::HintOf(const vl::OutlineNode &node) const
{
    static const std::optional<Hint> none;
    if (!IsEntry(node))
        return none;
    const auto known = hints_.find(&node);
    if (known != hints_.end())
        return known->second;
    // References into an unordered_map survive later insertions, so the one returned holds until
    // Recheck clears the map.
    std::optional<Hint> &hint = hints_[&node];
    const vl::PictureLocation location =
        resolver_.Locate(themeDir_, vl::ImageFileName(std::string(node.Text())));
    const bool missing = location.found == vl::PictureFound::Not;
    // A picture found under another letter case gives missing false, told true and a filled file;
    // one not found gives true, true and an empty file.
    hint = Hint{missing, location.found != vl::PictureFound::AsWritten,
                vl::ReadableFileName(location.path), missing ? std::string() : location.path};
    return hint;
}

bool PictureHints::IsEntry(const vl::OutlineNode &node) const
{
    return noted_ && !std::binary_search(before_.begin(), before_.end(), &node,
                                         std::less<const vl::OutlineNode *>());
}

QVariant PictureHints::Data(const vl::OutlineNode &node, int role) const
{
    if (role != Qt::DecorationRole && role != Qt::ToolTipRole)
        return {};
    const std::optional<Hint> &hint = HintOf(node);
    if (!hint || !hint->told)
        return {};
    if (role == Qt::ToolTipRole)
        return hint->path;
    if (!hint->missing)
        return {};
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
}

const std::string &PictureHints::FileOf(const vl::OutlineNode &node) const
{
    static const std::string none;
    const std::optional<Hint> &hint = HintOf(node);
    return hint ? hint->file : none;
}

bool PictureHints::IsMissing(const vl::OutlineNode &node) const
{
    const std::optional<Hint> &hint = HintOf(node);
    return hint && hint->missing;
}
