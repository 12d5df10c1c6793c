/*
 * Shows file types by label, with each mask kept as its item's data.
 */
#include "FilterComboBox.h"

FilterComboBox::FilterComboBox(QWidget *parent) : QComboBox(parent)
{
    addItem(QStringLiteral("INI Files"), QStringLiteral("*.INI"));
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit MaskChanged(Mask()); });
}

QString FilterComboBox::Mask() const
{
    return currentData().toString();
}
