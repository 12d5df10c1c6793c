#include "app/WindowDescription.h"

#include "layout/TLayoutPanel.h"
#include "layout/TypedValueList.h"
#include "layout/ValueListText.h"

#include <QFile>
#include <QMessageBox>
#include <QString>

#include <string>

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

void ShowLayoutFailure(TLayoutPanel *panel, const QString &message)
{
    QWidget *window = panel->window();
    QMessageBox::critical(window, window->windowTitle(), message);
}

} // namespace

QByteArray WindowDescriptionText()
{
    InitDescriptionResource();
    QFile file(QStringLiteral(":/layout/MainWindowDescription.txt"));
    if (!file.open(QIODevice::ReadOnly))
        throw EValueListError("The window description is missing from the program");
    return file.readAll();
}

QByteArray StoredChildMetricsText(const QByteArray &description, const QString &panelName)
{
    const QByteArray key = panelName.toLatin1() + ".ChildMetrics";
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

void ReadStoredLayout(TLayoutPanel &panel, const QString &panelName)
{
    const QByteArray text = StoredChildMetricsText(WindowDescriptionText(), panelName);
    TValueReader reader(DecodeValueListText(text));
    panel.ReadChildMetrics(reader);
    QObject::connect(
        &panel, &TLayoutPanel::LayoutFailed, &panel,
        [&panel](const QString &message) { ShowLayoutFailure(&panel, message); },
        Qt::QueuedConnection);
}
