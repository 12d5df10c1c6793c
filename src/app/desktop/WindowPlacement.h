#pragma once

#include <QRect>
#include <QString>

#include <optional>

class QWidget;

// Remembers where the window was and how large, between runs: window.ini in the program's
// own configuration folder, beside the Vantelle folder that stands in for the registry.
// Only the program's start and end use it; a window made anywhere else (tests, the geometry
// dump) stays as designed.
class WindowPlacement
{
public:
    explicit WindowPlacement(QString settingsPath = DefaultSettingsPath());

    // $XDG_CONFIG_HOME/vlanalyse/window.ini.
    static QString DefaultSettingsPath();
    // The stored bounds (outer position, inner size) moved and shrunk onto the screen area
    // they overlap most; none when they overlap no screen area or are empty.
    static std::optional<QRect> Fitting(const QRect &stored, const QList<QRect> &screenAreas);

    // Puts the window where it was, when that still fits a current screen; else leaves it.
    void Restore(QWidget &window) const;
    // Keeps the window's place; a maximized window keeps the place it had before.
    void Save(const QWidget &window) const;

private:
    QString settingsPath_;
};
