#pragma once

#include <QComboBox>
#include <QHash>

#include <string>

// The drive selector: the mounted volumes where the system has drive letters, the root
// alone elsewhere. It remembers the last folder visited on each drive.
class DriveComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget *parent = nullptr);

    // Shows the drive that holds folder and remembers folder as its current one.
    void FollowDirectory(const std::string &folder);
    QString DriveOf(const QString &folder) const;

signals:
    // The user chose a drive: the folder to move to.
    void DriveChosen(const std::string &folder);

private:
    void FillDrives();
    void OnActivated(int index);

    QHash<QString, std::string> currentFolders_;
};
