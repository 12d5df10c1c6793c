#pragma once

#include "core/analysis/ParentLines.h"
#include "core/text/TextList.h"

#include <QWidget>

// A hidden list control that stands for one of the window's working lists, so that the
// stored layout can bind to it by name. The lines themselves live in the workspace.
class HiddenTextList : public QWidget
{
    Q_OBJECT
public:
    HiddenTextList(const vl::TextList &lines, QWidget *parent = nullptr);
    HiddenTextList(const vl::ParentLineList &lines, QWidget *parent = nullptr);

    // Whether it stands for the list at list.
    bool StandsFor(const void *list) const { return list_ == list; }

private:
    const void *list_;
};
