/*
 * Holds just the address of a working list for StandsFor to compare, and hides itself.
 */
#include "app/controls/HiddenTextList.h"

HiddenTextList::HiddenTextList(const vl::TextList &lines, QWidget *parent)
    : QWidget(parent), list_(&lines)
{
    hide();
}

HiddenTextList::HiddenTextList(const vl::ParentLineList &lines, QWidget *parent)
    : QWidget(parent), list_(&lines)
{
    hide();
}
