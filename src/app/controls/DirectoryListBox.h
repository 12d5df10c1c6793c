#pragma once

#include <QListWidget>

#include <string>

// The folder list: the current folder's ancestors from the root down, the current folder
// itself, then its sub-folders. Opening an entry changes the folder. Folders are the bytes
// of their names, shown readably, so that a folder whose name is not UTF-8 opens as well.
class DirectoryListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit DirectoryListBox(QWidget *parent = nullptr);

    const std::string &Directory() const { return directory_; }
    // Moves to folder; fails with EFileError when it does not exist.
    void SetDirectory(const std::string &folder);
    // Opens the entry at row, as a double click or Enter does.
    void OpenEntry(int row);

signals:
    void DirectoryChanged(const std::string &folder);

private:
    void Fill();
    void AddEntry(const std::string &path, const QString &label, int depth);

    std::string directory_;
};
