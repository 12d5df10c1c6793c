#include "app/controls/DirectoryListBox.h"

#include "core/text/AnalysisErrors.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr int kPathRole = Qt::UserRole;
}

DirectoryListBox::DirectoryListBox(QWidget *parent)
    : QListWidget(parent), directory_(QDir::currentPath())
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    Fill();
}

void DirectoryListBox::SetDirectory(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir()) {
        throw vl::EFileError("Folder does not exist: " +
                             QDir::toNativeSeparators(folder).toLocal8Bit().toStdString());
    }
    directory_ = QDir::cleanPath(info.absoluteFilePath());
    Fill();
    emit DirectoryChanged(directory_);
}

void DirectoryListBox::OpenEntry(int row)
{
    const QListWidgetItem *entry = item(row);
    if (entry != nullptr && entry->data(kPathRole).toString() != directory_)
        SetDirectory(entry->data(kPathRole).toString());
}

void DirectoryListBox::Fill()
{
    clear();
    QStringList ancestors;
    QDir walker(directory_);
    do {
        ancestors.prepend(walker.absolutePath());
    } while (walker.cdUp());
    int depth = 0;
    for (const QString &path : ancestors) {
        const QString name = QFileInfo(path).fileName();
        AddEntry(path, name.isEmpty() ? QDir::toNativeSeparators(path) : name, depth++);
    }
    setCurrentRow(count() - 1);
    const QStringList subFolders =
        QDir(directory_)
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : subFolders)
        AddEntry(QDir(directory_).filePath(name), name, depth);
}

void DirectoryListBox::AddEntry(const QString &path, const QString &label, int depth)
{
    auto *entry = new QListWidgetItem(QString(depth * 2, u' ') + label, this);
    entry->setData(kPathRole, path);
}
