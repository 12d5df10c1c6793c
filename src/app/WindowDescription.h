#pragma once

class TLayoutPanel;
class QString;

// Reads the stored ChildMetrics value of the named panel ("LayoutPanel1", "LayoutPanel2",
// "LayoutPanel3") from the window description compiled into the program, through the
// panel's own reading path. Called right after the panel is created, before its children.
void ReadStoredLayout(TLayoutPanel &panel, const QString &panelName);
