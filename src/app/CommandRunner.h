#pragma once

#include <QObject>

#include <QString>

#include <functional>

class QWidget;

// Runs the window's commands one at a time. While a command runs, pending events are
// still processed (the window repaints), but the user's input to the window is ignored,
// so that no second command can start inside the first. An error that ends a command is
// caught here and shown in an error box; none crosses the event loop.
class CommandRunner : public QObject
{
    Q_OBJECT
public:
    explicit CommandRunner(QWidget &window);
    ~CommandRunner() override;

    // Runs command unless another one is running; returns whether it ran without error.
    bool Run(const std::function<void()> &command);
    bool IsRunning() const { return running_; }
    // The error that ended the last command, or the empty text when it ran without one.
    const QString &LastError() const { return lastError_; }
    // Where a command's error goes instead of the box; none (the default) for the box.
    using ErrorSink = std::function<void(const QString &error)>;
    void SetErrorSink(ErrorSink sink) { errorSink_ = std::move(sink); }

signals:
    void CommandStarted();
    void CommandEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool IsInputToWindow(QObject *watched, QEvent *event) const;
    void ShowError(const QString &text);

    QWidget &window_;
    bool running_ = false;
    ErrorSink errorSink_;
    QString lastError_;
};
