#pragma once

// For the window's tests (header only: the core's tests link no Qt Widgets).
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs act on the next popup menu (or, with popup false, modal dialog) that comes up, once:
// menus and dialogs run event loops of their own, so the test acts from inside them.
inline void WhenShown(const std::function<void(QWidget *)> &act, bool popup = true)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act, popup] {
        QWidget *shown =
            popup ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
        if (shown == nullptr)
            return;
        timer->stop();
        timer->deleteLater();
        act(shown);
    });
    timer->start();
}
