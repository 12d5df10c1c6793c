/*
 * Wraps each command in a running flag, a started and an ended signal, and a catch for whatever it
 * throws. The same flag drives an event filter on the whole application, which swallows input
 * aimed at the window for as long as it is set. Errors go to the sink if there is one, otherwise
 * to a modal box.
 */
#include "app/CommandRunner.h"

#include "core/text/FileNameText.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>

#include <exception>

CommandRunner::CommandRunner(QWidget &window) : QObject(&window), window_(window)
{
    qApp->installEventFilter(this);
}

CommandRunner::~CommandRunner()
{
    qApp->removeEventFilter(this);
}

bool CommandRunner::Run(const std::function<void()> &command)
{
    // A refused call emits no signals and leaves the last error as it was.
    if (running_)
        return false;
    running_ = true;
    emit CommandStarted();
    QString error;
    try {
        command();
    } catch (const std::exception &e) {
        // Error texts are 8-bit; paths in them are the system's own file names.
        error = vl::ReadableFileName(e.what());
    } catch (...) {
        error = QStringLiteral("Unexpected error");
    }
    // A null text, not merely an empty one, stands for success.
    lastError_ = error;
    if (!error.isNull())
        ShowError(error);
    // Cleared only after the error was shown: the box runs its own event loop, in which a second
    // command could otherwise start.
    running_ = false;
    emit CommandEnded();
    return error.isNull();
}

void CommandRunner::ShowError(const QString &text)
{
    if (errorSink_) {
        errorSink_(text);
        return;
    }
    QMessageBox::critical(&window_, window_.windowTitle(), text);
}

bool CommandRunner::eventFilter(QObject *watched, QEvent *event)
{
    if (running_ && IsInputToWindow(watched, event))
        return true;
    return QObject::eventFilter(watched, event);
}

bool CommandRunner::IsInputToWindow(QObject *watched, QEvent *event) const
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::InputMethod:
        break;
    default:
        return false;
    }
    // An application-wide filter also sees events for objects that are not widgets; those pass.
    if (!watched->isWidgetType())
        return false;
    // Message and error boxes are windows of their own and stay usable.
    return static_cast<QWidget *>(watched)->window() == &window_;
}
