/*
 * Keeps a list of file names in step with a folder and a mask, refilling it whenever either is
 * set. A change of the current row is turned into FileClicked with the full path, while a refill
 * stays silent.
 */
#include "app/FileListBox.h"

#include <QDir>
#include <QSignalBlocker>

FileListBox::FileListBox(QWidget *parent) : QListWidget(parent), directory_(QDir::currentPath())
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    Fill();
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when no item is current.
        if (row >= 0)
            emit FileClicked(FileName());
    });
}

void FileListBox::SetDirectory(const QString &folder)
{
    directory_ = folder;
    Fill();
}

void FileListBox::SetMask(const QString &mask)
{
    mask_ = mask;
    Fill();
}

QString FileListBox::FileName() const
{
    const QListWidgetItem *current = currentItem();
    return current != nullptr ? QDir(directory_).filePath(current->text()) : QString();
}

bool FileListBox::SelectFile(const QString &name)
{
    const QList<QListWidgetItem *> found = findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    // Emits FileClicked through the row change, so selecting the file that is already current
    // emits nothing.
    setCurrentItem(found.first());
    return true;
}

void FileListBox::Fill()
{
    // Refilling is no choice of the user's: it clicks nothing.
    const QSignalBlocker blocker(this);
    clear();
    QDir folder(directory_);
    folder.setNameFilters({mask_});
    folder.setFilter(QDir::Files);
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    addItems(folder.entryList());
}
