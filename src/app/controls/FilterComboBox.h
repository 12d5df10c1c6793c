#pragma once

#include <QComboBox>

// The file-type filter: one entry "INI Files" whose mask "*.INI" the file list takes.
class FilterComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit FilterComboBox(QWidget *parent = nullptr);

    QString Mask() const;

signals:
    void MaskChanged(const QString &mask);
};
