#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class THETreeView;

// Completes the position index of a tree's outline while the window is idle, a few
// milliseconds at a time, after each command and each change that cuts it short: a find
// then reads every text at once instead of first walking the whole outline node by node.
class IndexKeeper : public QObject
{
    Q_OBJECT
public:
    // How long one idle step may hold the window.
    static constexpr int kStepMs = 4;

    // busy: whether a command runs; the index is left alone meanwhile.
    IndexKeeper(THETreeView &view, std::function<bool()> busy);

    // The tree has changed, or a command has ended: completes the index from the next idle
    // moment on.
    void Start();
    // Whether steps are still to come (the benchmark waits for them).
    bool Working() const { return step_.isActive(); }

private:
    void Step();

    THETreeView &view_;
    std::function<bool()> busy_;
    QTimer step_;
};
