#pragma once

#include "core/text/TextList.h"

#include <QWidget>

// A hidden list control that stands for one of the window's working lists, so that the
// stored layout can bind to it by name. The lines themselves live in the workspace.
class HiddenTextList : public QWidget
{
    Q_OBJECT
public:
    HiddenTextList(vl::TextList &lines, QWidget *parent = nullptr);

    vl::TextList &Lines() const { return lines_; }

private:
    vl::TextList &lines_;
};
