#pragma once

class QString;
class QTextStream;

// `--dump-geometry WIDTHxHEIGHT`: builds the main window without showing it on a screen, with
// a client area of that size, lets every layout pass run and prints one line per control,
// "NAME LEFT TOP WIDTH HEIGHT", bounds relative to the control's parent: LayoutPanel1 and
// every control of the window's stored layout, hidden ones included.
// Returns 0; 1 with the error text on `err` when a layout pass fails or a control is missing;
// 2 when the size is not of the form WIDTHxHEIGHT with both at least 1.
// Needs the application object to exist.
int DumpGeometry(const QString &sizeArgument, QTextStream &out, QTextStream &err);
