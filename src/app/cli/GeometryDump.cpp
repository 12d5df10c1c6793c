/*
 * Builds the main window off screen at a requested client size and writes the resulting bounds of
 * a fixed list of controls. The size text is parsed first, so a malformed one returns 2 before any
 * window exists. Layout failures, a missing control and exceptions all collect in one list. Only
 * the first entry of that list is printed, with exit code 1.
 */
#include "app/cli/GeometryDump.h"

#include "app/TForm1.h"
#include "layout/TLayoutPanel.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <exception>
#include <optional>

using vl::layout::TLayoutPanel;

namespace {

// LayoutPanel1, then the children of the three panels in the order of the window's design.
const char *const DumpedControls[] = {
    "LayoutPanel1",   "CheckList",         "LayoutPanel2",    "LayoutPanel3", "StatusBar1",
    "DriveComboBox1", "DirectoryListBox1", "FilterComboBox1", "Analyse",      "AddToTree",
    "Button1",        "Exporttofile",      "FileListBox1",    "ObjectList",   "AddTexttoID",
    "AddProperties",  "ScrollBox1",        "ThemeList",       "TreeView1",    "ObjectProps"};

std::optional<QSize> ParseSize(const QString &argument)
{
    // At most eight digits a side keep toInt within an int. "664X482" gives 664 by 482; "0x5"
    // matches the pattern but is refused by the range test below, as is 99999999, which exceeds
    // QWIDGETSIZE_MAX.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,8})[xX]([0-9]{1,8})$"));
    const QRegularExpressionMatch match = pattern.match(argument.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    if (width < 1 || height < 1 || width > QWIDGETSIZE_MAX || height > QWIDGETSIZE_MAX)
        return std::nullopt;
    return QSize(width, height);
}

// Lets the window system deliver what showing and resizing the window queued, passes included.
void LetPassesRun()
{
    // Handling one event can post others, so several rounds run; the count is fixed, so layout
    // work queued after the tenth is not waited for.
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

int DumpGeometry(const QString &sizeArgument, QTextStream &out, QTextStream &err)
{
    const std::optional<QSize> size = ParseSize(sizeArgument);
    if (!size) {
        err << "Invalid size \"" << sizeArgument
            << "\": expected WIDTHxHEIGHT, for example 800x600\n";
        err.flush();
        return 2;
    }
    QStringList failures;
    try {
        TForm1 window;
        for (TLayoutPanel *panel : window.findChildren<TLayoutPanel *>()) {
            // Failures are printed here rather than shown in a box.
            QObject::disconnect(panel, &TLayoutPanel::LayoutFailed, nullptr, nullptr);
            // The list is captured by reference and declared outside the try block, so it outlives
            // the window and its panels.
            QObject::connect(panel, &TLayoutPanel::LayoutFailed,
                             [&failures](const QString &message) { failures << message; });
        }
        // Set before show(), so that the window gets its show and layout events without appearing.
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.setUpdatesEnabled(false); // nothing is drawn, whatever the size
        window.resize(*size);
        window.show();
        LetPassesRun();
        if (failures.isEmpty()) {
            for (const char *name : DumpedControls) {
                const QWidget *control = window.findChild<QWidget *>(QLatin1String(name));
                if (!control) {
                    failures << QStringLiteral("The window has no control %1").arg(name);
                    break;
                }
                const QRect bounds = control->geometry();
                out << name << ' ' << bounds.x() << ' ' << bounds.y() << ' ' << bounds.width()
                    << ' ' << bounds.height() << '\n';
            }
        }
        window.hide();
    } catch (const std::exception &error) {
        failures << QString::fromUtf8(error.what());
    }
    // Lines written before a missing control was met stay in the output and are flushed ahead of
    // the error text.
    out.flush();
    if (failures.isEmpty())
        return 0;
    err << failures.first() << '\n';
    err.flush();
    return 1;
}
