#pragma once

#include <QListWidget>

#include <string>
#include <vector>

// The file list: the ordinary files of a folder whose names match the mask (letter case
// ignored), sorted by name, one selected at a time. Every change of the current file,
// by mouse, keyboard or code, is its click. Each entry keeps the bytes of its file's name,
// so that a name that is not UTF-8 is shown readably and still opens its file.
class FileListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit FileListBox(QWidget *parent = nullptr);

    const std::string &Directory() const { return directory_; }
    void SetDirectory(const std::string &folder);
    QString Mask() const { return mask_; }
    void SetMask(const QString &mask);
    // The folder and the current file's name joined by one separator, as shown; empty
    // without one.
    QString FileName() const;
    // The same as the bytes that open the file.
    std::string FilePath() const;
    // The bytes of the current file's name; empty without one.
    std::string CurrentName() const;
    // Makes the file of that name's bytes current; false when the list does not hold it.
    bool SelectFileNamed(const std::string &name);
    bool HoldsFileNamed(const std::string &name) const;

signals:
    // The bytes of the clicked file's path.
    void FileClicked(const std::string &path);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void Fill();
    int RowOfName(const std::string &name) const;

    std::string directory_;
    QString mask_ = QStringLiteral("*");
    std::vector<std::string> names_; // by row
};
