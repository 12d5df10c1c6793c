#pragma once

// For the stored-layout fuzz harness and the replay of what it found (they link the layout).
#include "layout/TLayoutPanel.h"

#include <QString>
#include <QWidget>

// Names the stored values of the main window use, so that fuzzed values can bind by name.
inline const char *const kStoredLayoutChildNames[] = {"CheckList", "ThemeList", "LayoutPanel2",
                                                      "StatusBar1"};

// Adds the first `count` of those children (at most four), each at bounds of its own.
inline void AddStoredLayoutChildren(vl::layout::TLayoutPanel &panel, int count)
{
    for (int i = 0; i < count; ++i) {
        auto *child = new QWidget(&panel);
        child->setObjectName(QString::fromLatin1(kStoredLayoutChildNames[i]));
        child->setGeometry(10 * i, 5 * i, 40 + i, 30 + i);
    }
}
