#include "app/controls/FilterComboBox.h"

FilterComboBox::FilterComboBox(QWidget *parent) : QComboBox(parent)
{
    // A combo box keeps a height of its own, whatever height its container asks for.
    setFixedHeight(21);
    addItem(QStringLiteral("INI Files"), QStringLiteral("*.INI"));
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit MaskChanged(Mask()); });
}

QString FilterComboBox::Mask() const
{
    return currentData().toString();
}
