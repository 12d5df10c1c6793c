/*
 * Stores a window's position, size and maximized state, and puts them back on a screen that is
 * present now. Restore reads the stored bounds, lets Fitting adjust them to one of the current
 * screen areas, and applies the result. Fitting works only on its arguments, so it needs no real
 * screens or settings.
 */
#include "app/desktop/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace {

const QString kPositionKey = QStringLiteral("Window/Position");
const QString kSizeKey = QStringLiteral("Window/Size");
const QString kMaximizedKey = QStringLiteral("Window/Maximized");

// Widened to 64 bits before multiplying. The empty check matters because two negative sides would
// give a positive product.
qint64 Area(const QRect &rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

QList<QRect> ScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace

WindowPlacement::WindowPlacement(QString settingsPath) : settingsPath_(std::move(settingsPath)) {}

QString WindowPlacement::DefaultSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/vlanalyse/window.ini");
}

std::optional<QRect> WindowPlacement::Fitting(const QRect &stored, const QList<QRect> &screenAreas)
{
    // Missing keys end here too: an absent size reads as invalid, which makes the rectangle empty.
    if (stored.isEmpty())
        return std::nullopt;
    const QRect *best = nullptr;
    for (const QRect &area : screenAreas) {
        // Strictly greater, starting from 0: an area without overlap is never chosen, and the
        // first one wins a tie.
        if (Area(area.intersected(stored)) > (best ? Area(best->intersected(stored)) : 0))
            best = &area;
    }
    if (best == nullptr)
        return std::nullopt;
    // The size is cut first, so that the upper bounds below cannot fall under the lower ones.
    QRect fitted(stored.topLeft(), stored.size().boundedTo(best->size()));
    // right() is left + width - 1, hence the + 1. On an area from 0 to 1919, a window 800 wide
    // stored at 1500 moves to 1919 - 800 + 1 = 1120.
    fitted.moveLeft(qBound(best->left(), fitted.left(), best->right() - fitted.width() + 1));
    fitted.moveTop(qBound(best->top(), fitted.top(), best->bottom() - fitted.height() + 1));
    return fitted;
}

void WindowPlacement::Restore(QWidget &window) const
{
    const QSettings settings(settingsPath_, QSettings::IniFormat);
    const QRect stored(settings.value(kPositionKey).toPoint(), settings.value(kSizeKey).toSize());
    const std::optional<QRect> fitted = Fitting(stored, ScreenAreas());
    if (!fitted)
        return;
    // The normal bounds go in before the maximized state, so the window has them to return to.
    window.resize(fitted->size());
    window.move(fitted->topLeft());
    if (settings.value(kMaximizedKey).toBool())
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void WindowPlacement::Save(const QWidget &window) const
{
    QSettings settings(settingsPath_, QSettings::IniFormat);
    const bool maximized = window.isMaximized();
    settings.setValue(kMaximizedKey, maximized);
    // While maximized, the file keeps the bounds from the last save made when the window was not.
    if (!maximized) {
        settings.setValue(kPositionKey, window.pos());
        settings.setValue(kSizeKey, window.size());
    }
}
