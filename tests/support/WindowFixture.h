#pragma once

// For tests of the window (they link the app; the support library itself does not).
#include "app/TForm1.h"
#include "app/controls/FileListBox.h"
#include "support/ShownFiles.h"
#include "support/WindowControls.h"

#include <QString>
#include <QTest>

// Points the window at a theme folder, then shows it off screen; true once it is exposed.
inline bool ShowOnThemeDir(TForm1 &form, const QString &themeDir)
{
    form.SetThemeDir(themeDir);
    form.show();
    return QTest::qWaitForWindowExposed(&form);
}

// Selects a file of the window's folder as a click in the file list would, which reads it.
inline bool SelectFile(TForm1 &form, const QString &fileName)
{
    return SelectFile(*ui::FileListBox1(form), fileName);
}

// Reads a theme file of the window's folder and analyses it; false when the file list does
// not show the file.
inline bool ReadAndAnalyse(TForm1 &form, const QString &fileName)
{
    if (!SelectFile(form, fileName))
        return false;
    form.AnalyseClick();
    return true;
}

// Makes the window the active one, as the author's click would: a box closed before may have
// left it inactive, and the window's shortcuts work only in the active window.
inline bool MakeActive(QWidget &window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// F5 as the author presses it; false when the window does not become active.
inline bool PressF5(TForm1 &form)
{
    if (!MakeActive(form))
        return false;
    QTest::keyClick(&form, Qt::Key_F5);
    return true;
}
