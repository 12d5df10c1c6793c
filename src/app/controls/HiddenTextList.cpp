#include "app/controls/HiddenTextList.h"

HiddenTextList::HiddenTextList(vl::TextList &lines, QWidget *parent)
    : QWidget(parent), lines_(lines)
{
    hide();
}
