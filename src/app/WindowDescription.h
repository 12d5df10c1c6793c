#pragma once

class QByteArray;
class QRect;
class QString;

namespace vl::layout {
class TLayoutPanel;
}

// Reads the stored ChildMetrics value of the named panel ("LayoutPanel1", "LayoutPanel2",
// "LayoutPanel3") from the window description compiled into the program, through the
// panel's own reading path. Called right after the panel is created, before its children.
// As for any panel of the window, a failed layout pass started by the window system is then
// shown in the standard error box (once the event that started it has been handled), one box
// for each distinct failure rather than one for every resize step that meets it again.
void ReadStoredLayout(vl::layout::TLayoutPanel &panel, const QString &panelName);

// The design bounds of a control of the main window (left, top, width, height, relative to
// the panel or window that holds it), from the window description; the layout panels move the
// controls from there. Raises EValueListError when the description holds no such value.
QRect DesignBounds(const QString &controlName);

// The text of the window description compiled into the program, read once.
QByteArray WindowDescriptionText();

// The value stored under `key` ("LayoutPanel1.ChildMetrics", "Analyse.Bounds"), in the text
// form of a typed value list. Raises EValueListError when the description holds no such value
// or a malformed one.
QByteArray StoredValueText(const QByteArray &description, const QByteArray &key);

// The stored ChildMetrics value of the named panel, in the text form of a typed value list.
// Raises EValueListError when the description holds no such value or a malformed one.
QByteArray StoredChildMetricsText(const QByteArray &description, const QString &panelName);
