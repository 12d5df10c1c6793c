#include "app/WindowDescription.h"

#include "layout/TLayoutPanel.h"
#include "layout/TypedValueList.h"
#include "layout/ValueListText.h"

#include <QFile>
#include <QMessageBox>
#include <QRect>
#include <QString>

#include <string>

using namespace vl::layout;

// The resource lives in a static library: it must be registered by hand, outside any namespace.
static void InitDescriptionResource()
{
    Q_INIT_RESOURCE(layout);
}

namespace {

// Position of "<panel>.ChildMetrics" at the start of a line, or -1.
qsizetype FindValueKey(const QByteArray &description, const QByteArray &key)
{
    qsizetype at = description.indexOf(key);
    while (at >= 0) {
        const bool lineStart = at == 0 || description[at - 1] == '\n';
        const qsizetype after = at + key.size();
        const bool wholeName = after >= description.size() || description[after] == ' ' ||
                               description[after] == '=' || description[after] == '\t';
        if (lineStart && wholeName)
            return at;
        at = description.indexOf(key, at + 1);
    }
    return -1;
}

// Shows a panel's failed layout passes in the standard error box: one box for each distinct
// failure, not one for every resize step that meets the same failure again. The box comes up
// once the event that started the pass has been handled.
class LayoutFailureBox : public QObject
{
public:
    explicit LayoutFailureBox(TLayoutPanel &panel) : QObject(&panel), panel_(panel)
    {
        connect(&panel, &TLayoutPanel::LayoutFailed, this, &LayoutFailureBox::Failed);
        connect(&panel, &TLayoutPanel::LayoutRecovered, this, [this] { shown_.clear(); });
    }

private:
    void Failed(const QString &message)
    {
        if (message == shown_)
            return;
        shown_ = message;
        QMetaObject::invokeMethod(
            this, [this, message] { Show(message); }, Qt::QueuedConnection);
    }

    void Show(const QString &message)
    {
        QWidget *window = panel_.window();
        QMessageBox::critical(window, window->windowTitle(), message);
    }

    TLayoutPanel &panel_;
    QString shown_;
};

} // namespace

QByteArray WindowDescriptionText()
{
    // Read once: every control and every panel of every window looks its values up here.
    static const QByteArray text = [] {
        InitDescriptionResource();
        QFile file(QStringLiteral(":/layout/MainWindowDescription.txt"));
        if (!file.open(QIODevice::ReadOnly))
            throw EValueListError("The window description is missing from the program");
        return file.readAll();
    }();
    return text;
}

QByteArray StoredValueText(const QByteArray &description, const QByteArray &key)
{
    const qsizetype at = FindValueKey(description, key);
    if (at < 0)
        throw EValueListError("The window description holds no value " + key.toStdString());
    qsizetype pos = at + key.size();
    while (pos < description.size() && (description[pos] == ' ' || description[pos] == '\t'))
        ++pos;
    if (pos >= description.size() || description[pos] != '=')
        throw EValueListError("Expected '=' after " + key.toStdString() +
                              " in the window description");
    qsizetype end = 0;
    DecodeValueListText(description, pos + 1, &end); // checks the whole value
    return description.mid(pos + 1, end - pos - 1).trimmed();
}

QByteArray StoredChildMetricsText(const QByteArray &description, const QString &panelName)
{
    return StoredValueText(description, panelName.toLatin1() + ".ChildMetrics");
}

QRect DesignBounds(const QString &controlName)
{
    const QByteArray key = controlName.toLatin1() + ".Bounds";
    TValueReader reader(DecodeValueListText(StoredValueText(WindowDescriptionText(), key)));
    reader.ReadListBegin();
    const int left = reader.ReadInteger();
    const int top = reader.ReadInteger();
    const int width = reader.ReadInteger();
    const int height = reader.ReadInteger();
    reader.ReadListEnd();
    return QRect(left, top, width, height);
}

void ReadStoredLayout(TLayoutPanel &panel, const QString &panelName)
{
    const QByteArray text = StoredChildMetricsText(WindowDescriptionText(), panelName);
    TValueReader reader(DecodeValueListText(text));
    panel.ReadChildMetrics(reader);
    new LayoutFailureBox(panel); // owned by the panel
}
