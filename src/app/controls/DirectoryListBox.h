#pragma once

#include <QListWidget>

// The folder list: the current folder's ancestors from the root down, the current folder
// itself, then its sub-folders. Opening an entry changes the folder.
class DirectoryListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit DirectoryListBox(QWidget *parent = nullptr);

    QString Directory() const { return directory_; }
    // Moves to folder; fails with EFileError when it does not exist.
    void SetDirectory(const QString &folder);
    // Opens the entry at row, as a double click or Enter does.
    void OpenEntry(int row);

signals:
    void DirectoryChanged(const QString &folder);

private:
    void Fill();
    void AddEntry(const QString &path, const QString &label, int depth);

    QString directory_;
};
