/*
 * Shows one folder's place in the tree as an indented list and moves to another folder when an
 * entry is opened. SetDirectory stores the new folder, rebuilds the rows through Fill and then
 * announces the change; the constructor fills without announcing. Each row carries its full path
 * as bytes, so opening never depends on the label.
 */
#include "app/controls/DirectoryListBox.h"

#include "core/text/AnalysisErrors.h"
#include "core/text/BytePaths.h"
#include "core/text/FileNameText.h"
#include "core/text/FolderFiles.h"

#include <QDir>

#include <vector>

namespace {
constexpr int kPathRole = Qt::UserRole;
}

DirectoryListBox::DirectoryListBox(QWidget *parent)
    : QListWidget(parent), directory_(vl::CleanPath(vl::AbsolutePath(".")))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    Fill();
}

void DirectoryListBox::SetDirectory(const std::string &folder)
{
    // Checked before anything changes, so a failed call leaves the folder and the rows as they
    // were.
    if (!vl::IsFolder(folder))
        throw vl::EFileError("Folder does not exist: " + folder);
    directory_ = vl::CleanPath(vl::AbsolutePath(folder));
    Fill();
    emit DirectoryChanged(directory_);
}

void DirectoryListBox::OpenEntry(int row)
{
    const QListWidgetItem *entry = item(row);
    if (entry == nullptr)
        return;
    // Copied out of the entry, because SetDirectory clears the list and deletes the entry with it.
    const std::string path = entry->data(kPathRole).toByteArray().toStdString();
    if (path != directory_)
        SetDirectory(path);
}

void DirectoryListBox::Fill()
{
    clear();
    // For /usr/share this collects /usr/share, /usr and /; walked backwards they get depths 0, 1
    // and 2, and the sub-folders depth 3.
    std::vector<std::string> ancestors{directory_};
    while (ancestors.back() != "/")
        ancestors.push_back(vl::FolderOfPath(ancestors.back()));
    int depth = 0;
    for (auto path = ancestors.rbegin(); path != ancestors.rend(); ++path) {
        const QString label = *path == "/" ? QDir::toNativeSeparators(QStringLiteral("/"))
                                           : vl::ReadableFileName(vl::NameOfPath(*path));
        AddEntry(*path, label, depth++);
    }
    // The last row is the current folder only until the sub-folders are added.
    setCurrentRow(count() - 1);
    for (const vl::ListedFile &folder : vl::ListSubFolders(directory_))
        AddEntry(vl::JoinPath(directory_, folder.name), folder.shownName, depth);
}

void DirectoryListBox::AddEntry(const std::string &path, const QString &label, int depth)
{
    auto *entry = new QListWidgetItem(QString(depth * 2, u' ') + label, this);
    entry->setData(kPathRole, QByteArray::fromStdString(path));
}
