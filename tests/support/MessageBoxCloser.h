#pragma once

// Closes message boxes for the window's tests (header only: the core's tests link no Qt
// Widgets).
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

// Closes every message box as soon as it is shown and remembers its text and icon. The box
// is accepted from its own event loop, so the command that showed it goes on at once, and
// nothing waits for a timer.
class MessageBoxCloser : public QObject
{
public:
    // Runs while the box is up, before it is closed: a test may act on the window then.
    using Hook = std::function<void(QMessageBox &)>;

    MessageBoxCloser() { qApp->installEventFilter(this); }
    ~MessageBoxCloser() override { qApp->removeEventFilter(this); }
    MessageBoxCloser(const MessageBoxCloser &) = delete;
    MessageBoxCloser &operator=(const MessageBoxCloser &) = delete;

    void SetHook(Hook hook) { hook_ = std::move(hook); }
    void Clear()
    {
        texts.clear();
        icons.clear();
    }

    QStringList texts;
    QList<QMessageBox::Icon> icons;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                QPointer<QMessageBox> shown(box);
                QMetaObject::invokeMethod(
                    box, [this, shown] { Close(*shown); }, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Close(QMessageBox &box)
    {
        texts << box.text();
        icons << box.icon();
        if (hook_)
            hook_(box);
        box.accept();
    }

    Hook hook_;
};
