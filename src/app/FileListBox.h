#pragma once

#include <QListWidget>

// The file list: the ordinary files of a folder whose names match the mask (letter case
// ignored), sorted by name, one selected at a time. Every change of the current file,
// by mouse, keyboard or code, is its click.
class FileListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit FileListBox(QWidget *parent = nullptr);

    QString Directory() const { return directory_; }
    void SetDirectory(const QString &folder);
    QString Mask() const { return mask_; }
    void SetMask(const QString &mask);
    // The folder and the current file's name joined by one separator; empty without one.
    QString FileName() const;
    // Makes the named file current; returns false when the list does not hold it.
    bool SelectFile(const QString &name);

signals:
    void FileClicked(const QString &path);

private:
    void Fill();

    QString directory_;
    QString mask_ = QStringLiteral("*");
};
