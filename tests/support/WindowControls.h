/*
 * Gives callers typed access to the window's child controls through one lookup, Control, and a
 * shorthand for each control. A call searches the form anew and needs both name and class to
 * match, so a renamed control ends the run with a message that names it. The form's object tree
 * owns the controls, so the pointers must not be deleted or kept beyond the form.
 */
#pragma once

// The window's controls, which TForm1 keeps to itself, found by the names the window
// description gives them (tst_mainwindow pins those names and classes).

#include "app/TForm1.h"
#include "app/controls/DirectoryListBox.h"
#include "app/controls/DriveComboBox.h"
#include "app/controls/FileListBox.h"
#include "app/controls/FilterComboBox.h"
#include "app/controls/HiddenTextList.h"
#include "app/controls/TwoPanelStatusBar.h"
#include "app/controls/tree/THETreeView.h"
#include "layout/TLayoutPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtGlobal>

namespace ui {

// The search covers nested children, so a control inside a panel is found too, and a class derived
// from T also matches. qFatal ends the program, which is why callers use the result without a null
// check. A const form still hands out a control that can be changed.
template <typename T> T *Control(const TForm1 &form, const char *name)
{
    T *control = form.findChild<T *>(QLatin1String(name));
    if (control == nullptr)
        qFatal("The window has no control %s of that class", name);
    return control;
}

// clang-format off
inline vl::layout::TLayoutPanel *LayoutPanel1(const TForm1 &f) { return Control<vl::layout::TLayoutPanel>(f, "LayoutPanel1"); }
inline vl::layout::TLayoutPanel *LayoutPanel2(const TForm1 &f) { return Control<vl::layout::TLayoutPanel>(f, "LayoutPanel2"); }
inline vl::layout::TLayoutPanel *LayoutPanel3(const TForm1 &f) { return Control<vl::layout::TLayoutPanel>(f, "LayoutPanel3"); }
inline DriveComboBox *DriveComboBox1(const TForm1 &f) { return Control<DriveComboBox>(f, "DriveComboBox1"); }
inline DirectoryListBox *DirectoryListBox1(const TForm1 &f) { return Control<DirectoryListBox>(f, "DirectoryListBox1"); }
inline FilterComboBox *FilterComboBox1(const TForm1 &f) { return Control<FilterComboBox>(f, "FilterComboBox1"); }
inline FileListBox *FileListBox1(const TForm1 &f) { return Control<FileListBox>(f, "FileListBox1"); }
inline QPushButton *Analyse(const TForm1 &f) { return Control<QPushButton>(f, "Analyse"); }
inline QPushButton *AddToTree(const TForm1 &f) { return Control<QPushButton>(f, "AddToTree"); }
inline QPushButton *Button1(const TForm1 &f) { return Control<QPushButton>(f, "Button1"); }
inline QPushButton *Exporttofile(const TForm1 &f) { return Control<QPushButton>(f, "Exporttofile"); }
inline QPushButton *AddTexttoID(const TForm1 &f) { return Control<QPushButton>(f, "AddTexttoID"); }
inline QPushButton *AddProperties(const TForm1 &f) { return Control<QPushButton>(f, "AddProperties"); }
inline HiddenTextList *ThemeList(const TForm1 &f) { return Control<HiddenTextList>(f, "ThemeList"); }
inline HiddenTextList *ObjectList(const TForm1 &f) { return Control<HiddenTextList>(f, "ObjectList"); }
inline HiddenTextList *CheckList(const TForm1 &f) { return Control<HiddenTextList>(f, "CheckList"); }
inline QScrollArea *ScrollBox1(const TForm1 &f) { return Control<QScrollArea>(f, "ScrollBox1"); }
inline QLabel *VLImage(const TForm1 &f) { return Control<QLabel>(f, "VLImage"); }
// This and ObjectProps share a class, so only the name string tells them apart: swapping the two
// strings would compile and pass the lookup.
inline THETreeView *TreeView1(const TForm1 &f) { return Control<THETreeView>(f, "TreeView1"); }
inline THETreeView *ObjectProps(const TForm1 &f) { return Control<THETreeView>(f, "ObjectProps"); }
inline TwoPanelStatusBar *StatusBar1(const TForm1 &f) { return Control<TwoPanelStatusBar>(f, "StatusBar1"); }
// clang-format on

} // namespace ui
