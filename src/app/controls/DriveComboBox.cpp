/*
 * Offers the available roots and keeps, for each root, the folder last followed there.
 * FollowDirectory records a folder and selects its drive; when the user picks a drive, OnActivated
 * looks up that record and sends the folder out through DriveChosen.
 */
#include "app/controls/DriveComboBox.h"

#include "core/text/FileNameText.h"

#include <QDir>
#include <QStorageInfo>

DriveComboBox::DriveComboBox(QWidget *parent) : QComboBox(parent)
{
    FillDrives();
    connect(this, &QComboBox::activated, this, &DriveComboBox::OnActivated);
}

void DriveComboBox::FillDrives()
{
#ifdef Q_OS_WIN
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid())
            addItem(QDir::toNativeSeparators(volume.rootPath()), volume.rootPath());
    }
#endif
    if (count() == 0)
        addItem(QDir::rootPath(), QDir::rootPath());
}

QString DriveComboBox::DriveOf(const QString &folder) const
{
    QString best;
    const QString cleaned = QDir::cleanPath(QDir(folder).absolutePath());
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        // The longest matching root wins, so a volume mounted inside another is preferred to its
        // host.
        if (cleaned.startsWith(root, Qt::CaseInsensitive) && root.size() > best.size())
            best = root;
    }
    return best;
}

void DriveComboBox::FollowDirectory(const std::string &folder)
{
    const QString drive = DriveOf(vl::LosslessFileNameText(folder));
    if (drive.isEmpty())
        return;
    currentFolders_.insert(drive, folder);
    // Changing the index from code does not raise activated, so following a folder never sends
    // DriveChosen back.
    setCurrentIndex(findData(drive));
}

void DriveComboBox::OnActivated(int index)
{
    const QString drive = itemData(index).toString();
    // A drive with no remembered folder opens at its root.
    emit DriveChosen(currentFolders_.value(drive, vl::FileNameBytes(drive)));
}
