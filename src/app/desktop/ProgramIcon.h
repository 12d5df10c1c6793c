#pragma once

#include <QIcon>

// The program's own icon for its windows: every PNG size the build draws from the SVG in
// data/ (the files it installs into the icon theme), embedded in the program under :/icons.
// A build without them (the fuzz harnesses) gets an icon without sizes.
QIcon ProgramIcon();
