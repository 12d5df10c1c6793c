#pragma once

#include <QIODevice>

namespace vl::lsp {

// A pipe or terminal by its file descriptor, as a sequential device whose read returns what
// has arrived, waiting only until something has (a QFile on a pipe waits until it has all it
// was asked for). Read returns 0 at the end of input. The descriptor stays open.
class FileDescriptorDevice : public QIODevice
{
public:
    explicit FileDescriptorDevice(int fd, QObject *parent = nullptr);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    int fd_;
};

} // namespace vl::lsp
