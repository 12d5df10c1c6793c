/*
 * Lists the files of one folder that pass a mask and reports the path of the file that becomes
 * current. Changing the folder or the mask rebuilds the rows through Fill without a report. The
 * rows show readable text while names_ holds the real bytes in the same order, so lookups and
 * paths go by row number into names_.
 */
#include "app/controls/FileListBox.h"

#include "core/text/BytePaths.h"
#include "core/text/FileNameText.h"
#include "core/text/FolderFiles.h"

#include <QSignalBlocker>

#include <algorithm>

FileListBox::FileListBox(QWidget *parent)
    : QListWidget(parent), directory_(vl::CleanPath(vl::AbsolutePath(".")))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    Fill();
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when no file is current, and then there is no path to send.
        if (row >= 0)
            emit FileClicked(FilePath());
    });
}

// The view makes its first row current when it gets the focus without one (by Tab, or back
// from a menu): that would read a theme nobody chose, in place of the outline shown.
void FileListBox::focusInEvent(QFocusEvent *event)
{
    if (currentRow() >= 0) {
        QListWidget::focusInEvent(event);
        return;
    }
    // With the selection model silenced, the row the base class makes current is not reported as a
    // click; it is cleared again before the blocker ends.
    const QSignalBlocker blocker(selectionModel());
    QListWidget::focusInEvent(event);
    selectionModel()->clearCurrentIndex();
}

void FileListBox::SetDirectory(const std::string &folder)
{
    // Stored as given: FilePath joins file names to exactly this text.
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
    return current != nullptr ? vl::ReadableFileName(FilePath()) : QString();
}

std::string FileListBox::FilePath() const
{
    const std::string name = CurrentName();
    return name.empty() ? name : vl::JoinPath(directory_, name);
}

std::string FileListBox::CurrentName() const
{
    const int row = currentRow();
    return row >= 0 && size_t(row) < names_.size() ? names_[size_t(row)] : std::string();
}

bool FileListBox::SelectFileNamed(const std::string &name)
{
    const int row = RowOfName(name);
    // Making another row current sends FileClicked, as a user's choice would. When the row is
    // already current nothing is sent, yet the result is still true.
    if (row >= 0)
        setCurrentRow(row);
    return row >= 0;
}

bool FileListBox::HoldsFileNamed(const std::string &name) const
{
    return RowOfName(name) >= 0;
}

int FileListBox::RowOfName(const std::string &name) const
{
    const auto found = std::find(names_.begin(), names_.end(), name);
    return found == names_.end() ? -1 : int(found - names_.begin());
}

void FileListBox::Fill()
{
    // Refilling is no choice of the user's: it clicks nothing.
    const QSignalBlocker blocker(this);
    clear();
    names_.clear();
    QStringList shown;
    // Labels and names are appended in the same pass, so that row n and names_[n] stay the same
    // file; sorting or filtering only one of them would open the wrong file.
    for (vl::ListedFile &file : vl::ListFolderFiles(directory_, mask_)) {
        shown << file.shownName;
        names_.push_back(std::move(file.name));
    }
    addItems(shown);
}
